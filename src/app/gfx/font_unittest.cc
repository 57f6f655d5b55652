/*
 * Tests gfx::Font against real platform fonts: the base font's size, sharing of cached records,
 * the derive rule and its minimum, the purge of unused cache entries, uncached fonts from an
 * HFONT, width measuring and elision, and the UI-thread check. Each test reads the HFONT back
 * through GetObjectW, so it checks what the platform was actually asked for rather than the
 * record's own bookkeeping. The purge test counts GDI objects, so it relies on its anchor font to
 * clear out whatever earlier tests left unused in the shared cache.
 */
#include "app/gfx/font.h"

#include <thread>

#include "app/resource_bundle.h"
#include "app/resource_bundle_test_util.h"
#include "gtest/gtest.h"

namespace gfx {

namespace {

class FontTest : public testing::Test {
 protected:
  // Fonts read localized resources, the minimum size among them, so the bundle is set up once
  // before any font is made.
  static void SetUpTestSuite() { EnsureResourceBundleForTesting(); }

  static LOGFONTW Describe(const Font& font) {
    // Zeroed so that a failed GetObjectW yields an all-zero description rather than stack garbage.
    LOGFONTW lf = {};
    GetObjectW(font.hfont(), sizeof(lf), &lf);
    return lf;
  }
};

TEST_F(FontTest, BaseFontIsTheSystemFontTwoPixelsLarger) {
  LOGFONTW system = {};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(system), &system);
  // A negative lfHeight is the em height; the check below depends on this form.
  ASSERT_LT(system.lfHeight, 0);
  Font base;
  // Two pixels larger means a more negative height: for example, -12 becomes -14.
  EXPECT_EQ(system.lfHeight - 2, Describe(base).lfHeight);
  EXPECT_EQ(base.hfont(), Font().hfont());
  EXPECT_EQ(Font::NORMAL, base.GetStyle());
  EXPECT_GE(base.GetHeight(), -system.lfHeight + 2);
  EXPECT_GT(base.GetBaseline(), 0);
  EXPECT_LT(base.GetBaseline(), base.GetHeight());
}

TEST_F(FontTest, SameDescriptionSharesOneRecordAndOneHFONT) {
  Font first = Font::CreateFontWithStyle(u"宋体", 16, Font::BOLD);
  // The count is taken after the first font exists, so it shows the second request makes no GDI
  // object.
  int objects = platform::GdiObjectCount();
  Font second = Font::CreateFontWithStyle(u"宋体", 16, Font::BOLD);
  EXPECT_EQ(first.hfont(), second.hfont());
  EXPECT_EQ(objects, platform::GdiObjectCount());
  EXPECT_EQ(Font::BOLD, second.GetStyle());
  EXPECT_EQ(u"宋体", second.GetFontName());
  EXPECT_EQ(-16, Describe(second).lfHeight);
  EXPECT_EQ(FW_BOLD, Describe(second).lfWeight);
  // Another style is another font.
  EXPECT_NE(first.hfont(), Font::CreateFontWithStyle(u"宋体", 16, Font::ITALIC).hfont());
}

TEST_F(FontTest, DeriveGrowsTheMagnitudeAndKeepsTheMinimum) {
  struct Case {
    int size;  // CreateFont's size: the description's height is -size
    int delta;
    LONG height;
  } cases[] = {
      {12, 3, -15},
      {-12, 3, 15},
      {12, -10, -10},  // -2 raised to the minimum of 10
      {-8, -8, 10},    // 0 becomes +10
      {20, -5, -15},
  };
  for (const Case& c : cases) {
    // CreateFont stores -size as lfHeight, and DeriveFont moves that height away from zero by
    // delta, keeping its sign: -12 with +3 gives -15, and 12 with +3 gives 15.
    Font derived = Font::CreateFont(u"Tahoma", c.size).DeriveFontBySize(c.delta);
    EXPECT_EQ(c.height, Describe(derived).lfHeight) << c.size << " " << c.delta;
    EXPECT_EQ(u"Tahoma", derived.GetFontName());
  }
  // Delta 0 keeps the size, so only the style changes.
  Font styled = Font::CreateFont(u"Tahoma", 12).DeriveFont(0, Font::BOLD | Font::UNDERLINED);
  EXPECT_EQ(Font::BOLD | Font::UNDERLINED, styled.GetStyle());
  EXPECT_EQ(-12, Describe(styled).lfHeight);
}

TEST_F(FontTest, UnusedEntriesArePurgedOnlyWhenTheNextOneIsAdded) {
  // Adding this one purges what earlier cases left unused.
  Font anchor = Font::CreateFont(u"purge", 40);
  // The count is taken after the anchor's purge, so only this test's entries change it.
  int before = platform::GdiObjectCount();
  HFONT kept_alive;
  {
    // Destroyed at the end of the block, which leaves its record referenced only by the cache.
    Font unused = Font::CreateFont(u"purge", 41);
    kept_alive = unused.hfont();
  }
  // The cache still holds the record and its HFONT.
  EXPECT_EQ(before + 1, platform::GdiObjectCount());
  EXPECT_EQ(kept_alive, Font::CreateFont(u"purge", 41).hfont());
  Font next = Font::CreateFont(u"purge", 42);
  // The new font came in and the unused one went out.
  EXPECT_EQ(before + 1, platform::GdiObjectCount());
  // GetObjectW fails on a deleted HFONT, which shows the purge freed it.
  EXPECT_EQ(0, GetObjectW(kept_alive, 0, nullptr));
}

TEST_F(FontTest, FromHFONTCopiesTheDescriptionUncached) {
  LOGFONTW lf = {};
  lf.lfHeight = -19;
  lf.lfItalic = 1;
  // The test owns this HFONT and deletes it before using the fonts, which shows each font holds
  // its own HFONT.
  HFONT mine = CreateFontIndirectW(&lf);
  Font a = Font::CreateFontFromHFONT(mine);
  Font b = Font::CreateFontFromHFONT(mine);
  DeleteObject(mine);
  // Not cached: two fonts made from one HFONT get two HFONTs.
  EXPECT_NE(a.hfont(), b.hfont());
  EXPECT_EQ(-19, Describe(a).lfHeight);
  EXPECT_EQ(Font::ITALIC, a.GetStyle());
}

TEST_F(FontTest, SimSunFont) {
  Font simsun = CreateSimSunFont();
  LOGFONTW lf = Describe(simsun);
  // A height of 0 asks the platform for its default size.
  EXPECT_EQ(0, lf.lfHeight);
  EXPECT_EQ(FW_MEDIUM, lf.lfWeight);
  EXPECT_EQ(u"宋体", simsun.GetFontName());
}

TEST_F(FontTest, WidthsAndExpectedWidth) {
  Font font = Font::CreateFont(u"", 14);
  EXPECT_EQ(0, font.GetStringWidth(u""));
  int ab = font.GetStringWidth(u"ab");
  EXPECT_GT(ab, 0);
  EXPECT_EQ(ab + font.GetStringWidth(u"中文"), font.GetStringWidth(u"ab中文"));
  // Dividing the 52 letters' width by 26 gives twice the average letter width, and (x + 1) / 2
  // halves it with rounding: 364 px gives 14, then 7, so ten characters expect 70 unless
  // ave_char_width is smaller.
  int dlu = (font.GetStringWidth(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  EXPECT_EQ(10 * std::min(dlu, font.ave_char_width()), font.GetExpectedTextWidth(10));
}

TEST_F(FontTest, Elision) {
  Font font = Font::CreateFont(u"", 14);
  auto width = [&font](const char16_t* s) { return font.GetStringWidth(s); };
  // Each width is this font's own measure of the expected output, so the cases hold for whatever
  // face is used; one pixel short of the ellipsis alone must give empty.
  struct Case {
    std::u16string (*elide)(const std::u16string&, const Font&, int);
    const char16_t* text;
    int available;
    const char16_t* result;
  } cases[] = {
      {ElideTextWithTrailingEllipsis, u"abcdef", width(u"ab…"), u"ab…"},
      {ElideTextWithTrailingEllipsis, u"abcdef", width(u"abcdef"), u"abcdef"},
      {ElideTextWithTrailingEllipsis, u"abcdef", width(u"…") - 1, u""},
      {ElideTextWithTrailingEllipsis, u"", 0, u""},
      {ElideTextWithTrailingEllipsis, u"联系人列表", width(u"联系…") + 1, u"联系…"},
      {ElideTextWithLeadingEllipsis, u"abcdef", width(u"…ef"), u"…ef"},
      {ElideTextWithLeadingEllipsis, u"abcdef", width(u"…def"), u"…def"},
      {ElideTextWithLeadingEllipsis, u"abcdef", width(u"abcdef") + 5, u"abcdef"},
      {ElideTextWithLeadingEllipsis, u"abcdef", width(u"…") - 1, u""},
      {ElideTextWithLeadingEllipsis, u"联系人列表", width(u"…列表"), u"…列表"},
  };
  for (const Case& c : cases) {
    std::u16string result = c.elide(c.text, font, c.available);
    EXPECT_EQ(std::u16string(c.result), result) << c.available;
    // In every case the result must fit the width it was given.
    EXPECT_LE(font.GetStringWidth(result), c.available);
  }
}

TEST_F(FontTest, UseOnAnotherThreadStopsTheProcess) {
  Font font;
  // Copying the font on another thread is use off the UI thread, so the death must carry the "UI
  // thread only" message.
  EXPECT_DEATH(
      {
        std::thread other([&font] { Font copy(font); });
        other.join();
      },
      "UI thread only");
}

}  // namespace

}  // namespace gfx
