/*
 * Tests the text layer's fonts, measuring and drawing. It covers font creation and metrics, extent
 * queries, and DrawTextW's line breaking, ellipsis, prefix marks, alignment and clipping. It also
 * covers anti-aliased blending on a 565 surface, ExtTextOutW's opaque fill, fallback for
 * characters the configured face lacks, and a child process that saves a name list as a PNG.
 * TextTest tests draw into a 200x120 16-bit DIB section with transparent background mode. They
 * judge results by the ink bounds of non-zero pixels or by whole-buffer pixel comparisons. Before
 * each later draw they refill the surface with black, because drawn text only adds pixels.
 */
#include "platform/gdi/text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_surface.h"
#include "platform/display/screen.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "testing/child_process.h"

namespace {

// Copies at most LF_FACESIZE - 1 units so the zero-initialised lfFaceName keeps a terminating NUL.
// An empty face leaves the name empty. A negative height asks for the character (em) height.
HFONT MakeFont(int height, int weight = FW_NORMAL, const std::u16string& face = u"宋体") {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

// A memory DC over a black 565 section with a 16-pixel font selected.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct {
      BITMAPINFOHEADER h;
      DWORD masks[3];
    } info = {{40, kWidth, -kHeight, 1, 16, BI_BITFIELDS, 0, 1, 1, 0, 0}, {0xF800, 0x07E0, 0x001F}};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                               nullptr, 0);
    bits_ = static_cast<uint16_t*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    // The previous bitmap and font are kept so TearDown can select them back before the DC and the
    // objects are deleted.
    old_bitmap_ = SelectObject(dc_, bitmap_);
    font_ = MakeFont(-16);
    old_font_ = SelectObject(dc_, font_);
    // Transparent mode writes only glyph pixels, so the background stays as filled and Ink sees
    // just the text.
    SetBkMode(dc_, TRANSPARENT);
  }
  void TearDown() override {
    // Selects the original objects back first so neither the font nor the bitmap is still selected
    // when it is deleted.
    SelectObject(dc_, old_font_);
    SelectObject(dc_, old_bitmap_);
    DeleteDC(dc_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
  }

  // Measures with whatever font is selected at the time, so the bold check sees the bold face
  // while it is selected.
  int Width(const std::u16string& s) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, s.data(), static_cast<int>(s.size()), &size));
    return size.cx;
  }
  int LineHeight() {
    TEXTMETRICW tm;
    GetTextMetricsW(dc_, &tm);
    return tm.tmHeight;
  }
  // The rectangle starts at (10, 20) with zero height; DT_CALCRECT makes DrawTextW only measure
  // and grow right and bottom, so callers read the size as right - left and bottom - top.
  RECT CalcRect(const std::u16string& s, int width, UINT format) {
    RECT r{10, 20, 10 + width, 20};
    DrawTextW(dc_, s.data(), static_cast<int>(s.size()), &r, format | DT_CALCRECT);
    return r;
  }
  uint16_t At(int x, int y) const { return bits_[y * kWidth + x]; }
  // Bounds of the non-zero pixels.
  RECT Ink() const {
    // Starts inverted (left = kWidth, right = 0), so a surface with no ink gives a rectangle whose
    // left exceeds its right.
    RECT r{kWidth, kHeight, 0, 0};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (At(x, y)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  // The rectangle is taken by value, so DrawTextW's adjustments never reach the caller; the text
  // is drawn white.
  void Draw(const std::u16string& s, RECT r, UINT format) {
    SetTextColor(dc_, RGB(255, 255, 255));
    DrawTextW(dc_, s.data(), static_cast<int>(s.size()), &r, format);
  }

  static constexpr int kWidth = 200;
  static constexpr int kHeight = 120;
  HBITMAP bitmap_;
  uint16_t* bits_ = nullptr;
  HDC dc_;
  HGDIOBJ old_bitmap_;
  HFONT font_;
  HGDIOBJ old_font_;
};

}  // namespace

TEST(FontTest, FoundTheConfiguredFace) {
  // The path of the font file the layer chose must contain the configured face's name; the path is
  // printed on failure.
  EXPECT_NE(std::string::npos, platform::FontFilePath().find("wqy")) << platform::FontFilePath();
}

// Every height is tried with known, empty and unknown face names, and each must still give a font.
// Its metrics must follow the em. For -16, the internal leading is tmHeight - 16, and tmHeight
// lies from 16 to 24 (16 * 3 / 2).
TEST(FontTest, AnyDescriptionGivesAFontAndMetricsFollowTheHeight) {
  HDC dc = GetDC(nullptr);
  struct Case {
    LONG height;
    int em;
  } cases[] = {{-12, 12}, {-24, 24}, {-16, 16}};
  for (const Case& c : cases) {
    for (const char16_t* face : {u"宋体", u"Tahoma", u"MS Shell Dlg", u"", u"No Such Face"}) {
      HFONT font = MakeFont(c.height, FW_NORMAL, face);
      ASSERT_NE(nullptr, font);
      HGDIOBJ old = SelectObject(dc, font);
      TEXTMETRICW tm;
      ASSERT_TRUE(GetTextMetricsW(dc, &tm));
      EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
      EXPECT_EQ(tm.tmHeight - c.em, tm.tmInternalLeading);
      EXPECT_GE(tm.tmHeight, c.em);
      EXPECT_LE(tm.tmHeight, c.em * 3 / 2);
      EXPECT_GT(tm.tmAveCharWidth, 0);
      EXPECT_GE(tm.tmMaxCharWidth, c.em);
      EXPECT_EQ(FW_NORMAL, tm.tmWeight);
      SelectObject(dc, old);
      LOGFONTW lf;
      // GetObjectW returns the number of bytes written. The description read back keeps the
      // requested height, not the realised one.
      EXPECT_EQ(92, GetObjectW(font, sizeof(lf), &lf));
      EXPECT_EQ(c.height, lf.lfHeight);
      DeleteObject(font);
    }
  }
  // A positive height is the cell height.
  HFONT cell = MakeFont(20);
  HGDIOBJ old = SelectObject(dc, cell);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  // A positive height gives the cell height, allowed to be off by one pixel.
  EXPECT_NEAR(20, tm.tmHeight, 1);
  SelectObject(dc, old);
  DeleteObject(cell);
  ReleaseDC(nullptr, dc);
}

TEST(FontTest, StockSystemFontFollowsTheScreen) {
  LOGFONTW lf;
  ASSERT_EQ(92, GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(lf), &lf));
  // The stock system font's height depends on the screen: -24 on a high-resolution screen, -12
  // otherwise; it has an empty face name.
  EXPECT_EQ(platform::IsHighResolutionScreen() ? -24 : -12, lf.lfHeight);
  EXPECT_EQ(FW_NORMAL, lf.lfWeight);
  EXPECT_EQ(0, lf.lfFaceName[0]);
  // Deleting a stock object reports success, but the object stays usable, as the next line checks.
  EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));
  EXPECT_EQ(92, GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(lf), &lf));
}

TEST_F(TextTest, ExtentsAreSumsOfAdvancesWithFitAndPartialExtents) {
  std::u16string text = u"ab中文";
  int dx[4];
  int fit = -1;
  SIZE size;
  int limit = Width(u"ab中");
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), 4, limit, &fit, dx, &size));
  EXPECT_EQ(3, fit);
  // The partial extents are cumulative: each dx[i] is the width of the first i + 1 characters.
  EXPECT_EQ(Width(u"a"), dx[0]);
  EXPECT_EQ(Width(u"ab"), dx[1]);
  EXPECT_EQ(Width(text), dx[3]);
  EXPECT_EQ(dx[3], size.cx);
  EXPECT_EQ(LineHeight(), size.cy);
  // CJK characters share one advance, so two of them measure twice one.
  EXPECT_EQ(Width(u"中") * 2, Width(u"中文"));
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), 4, limit - 1, &fit, nullptr, &size));
  EXPECT_EQ(2, fit);
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), 0, 0, &fit, nullptr, &size));
  EXPECT_EQ(0, size.cx);
  // A negative count fails, while a zero count succeeds with zero width.
  EXPECT_FALSE(GetTextExtentExPointW(dc_, text.data(), -1, 0, &fit, nullptr, &size));
  // A bold face is at least as wide.
  HFONT bold = MakeFont(-16, FW_BOLD);
  SelectObject(dc_, bold);
  // dx[3] still holds the regular-weight width, so this compares bold against regular.
  EXPECT_GE(Width(text), dx[3]);
  SelectObject(dc_, font_);
  DeleteObject(bold);
}

TEST_F(TextTest, CalcRectMeasuresLines) {
  int h = LineHeight();
  int cjk = Width(u"中");
  int rare = Width(u"\U00020BB7");
  struct Case {
    const char16_t* text;
    int width;
    UINT format;
    // Values -2, -3 and -4 are further codes, resolved by the switch below.
    int expect_width;  // -1: the width of the whole text
    int lines;
  } cases[] = {
      // Single line: the whole text, whatever the width and the ellipsis.
      {u"中文中文", 1, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, -1, 1},
      // Empty text: no width, one line.
      {u"", 0, DT_WORDBREAK, 0, 1},
      {u"", 50, DT_SINGLELINE, 0, 1},
      // CJK without spaces breaks between characters.
      {u"中文中文中", cjk * 2, DT_WORDBREAK, cjk * 2, 3},
      // Width 1 puts each CJK character on a line of its own.
      {u"中文中", 1, DT_WORDBREAK | DT_NOPREFIX, cjk, 3},
      // Closing punctuation never starts a line.
      {u"中文，中", cjk * 2, DT_WORDBREAK, cjk + Width(u"，"), 3},
      // Hard line breaks of every kind.
      {u"中\r\n中\n中\r中", 500, DT_WORDBREAK, cjk, 4},
      {u"中\n", 500, DT_WORDBREAK, cjk, 1},
      // A Latin word longer than the line stays whole without DT_EDITCONTROL...
      {u"abcdefghij kl", 10, DT_WORDBREAK, -2, 2},
      // ...and is broken with it.
      {u"abcdefghij", 3 * 8, DT_WORDBREAK | DT_EDITCONTROL, -3, -1},
      // Spaces at a break are dropped.
      {u"ab    cd", 1, DT_WORDBREAK, -4, 2},
      // Characters beyond the basic plane are never cut in half.
      {u"\U00020BB7\U00020BB7\U00020BB7", 1, DT_WORDBREAK | DT_EDITCONTROL, rare, 3},
  };
  // The first case shows how widths are traced. "中文中文中" at width cjk * 2 breaks into "中文", "中文"
  // and "中", giving three lines of width cjk * 2. In "中文，中" the comma cannot start a line, so it
  // stays with "文" and the widest line is cjk plus the comma's width.
  for (const Case& c : cases) {
    RECT r = CalcRect(c.text, c.width, c.format);
    std::u16string text = c.text;
    int expected;
    switch (c.expect_width) {
      case -1:
        expected = Width(text);
        break;
      case -2:
        expected = Width(u"abcdefghij");
        break;
      case -3:
        // Code -3 takes the measured width itself, so for that case only the bounds in the else
        // branch constrain the result.
        expected = r.right - r.left;
        break;
      case -4:
        // "ab    cd" at width 1 gives the lines "ab" and "cd" with the spaces dropped, so the
        // width is the wider of the two.
        expected = std::max(Width(u"ab"), Width(u"cd"));
        break;
      default:
        expected = c.expect_width;
    }
    // Measuring never moves the left or top edge.
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(expected, r.right - r.left) << c.format;
    // A zero or negative line count means the count is not fixed, and the bounds below are checked
    // instead.
    if (c.lines > 0) {
      EXPECT_EQ(c.lines * h, r.bottom - r.top) << c.format << " width " << c.width;
    } else {
      // Broken inside the word: every line is at most the given width.
      EXPECT_LE(r.right - r.left, c.width);
      EXPECT_GE(r.bottom - r.top, 3 * h);
    }
  }
}

TEST_F(TextTest, SingleLineEllipsisKeepsTheLongestPrefixThatFits) {
  std::u16string text = u"abcdefghijklmnop";
  // The rectangle is exactly as wide as "abcd...", so that is the longest prefix plus ellipsis
  // that fits.
  int width = Width(u"abcd...");
  Draw(text, RECT{0, 0, width, 40}, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  RECT ellipsized = Ink();
  EXPECT_LE(ellipsized.right, width);
  // Drawing the expected result gives the same pixels.
  std::vector<uint16_t> first(bits_, bits_ + kWidth * kHeight);
  RECT all{0, 0, kWidth, kHeight};
  // The surface is cleared to black because transparent drawing would otherwise lay the second
  // text over the first.
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Draw(u"abcd...", RECT{0, 0, width, 40}, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), bits_));
}

// A text that fits is drawn whole; one that does not keeps its longest
// prefix that fits with "...", aligned by the width of what is drawn.
TEST_F(TextTest, EllipsisOnlyWhenTheTextDoesNotFitAndAlignedByWhatIsDrawn) {
  const std::u16string text = u"abcdefgh";
  // Mirrors the expected elision: drops characters from the end until the rest plus "..." fits; if
  // nothing fits, the result is "..." alone.
  auto shortened_to = [&](int width) {
    std::u16string kept = text;
    while (!kept.empty() && Width(kept + u"...") > width) kept.pop_back();
    return kept + u"...";
  };
  const int whole = Width(text);
  const struct {
    int width;
    UINT align;
    std::u16string drawn;
  } cases[] = {
      {whole, DT_LEFT, text},
      {whole, DT_RIGHT, text},
      {whole - 1, DT_LEFT, shortened_to(whole - 1)},
      {whole - 1, DT_RIGHT, shortened_to(whole - 1)},
      {whole - 1, DT_CENTER, shortened_to(whole - 1)},
      {Width(u"ab..."), DT_RIGHT, u"ab..."},
  };
  RECT all{0, 0, kWidth, kHeight};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " align " << c.align);
    // The left edge is 10 rather than 0, so the left, right and centre placements land on
    // different pixels.
    const RECT rect{10, 0, 10 + c.width, 40};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Draw(text, rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | c.align);
    const std::vector<uint16_t> shortened(bits_, bits_ + kWidth * kHeight);
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Draw(c.drawn, rect, DT_SINGLELINE | DT_NOPREFIX | c.align);
    EXPECT_TRUE(std::equal(shortened.begin(), shortened.end(), bits_));
  }
}

// A prefix mark that ends the counted text marks nothing, whatever follows
// the count.
TEST_F(TextTest, APrefixMarkAtTheEndOfTheCountMarksNothing) {
  RECT r{10, 20, 110, 20};
  // The count of 2 covers "a&" only, so the mark ends the counted text. The second '&' beyond the
  // count must not turn it into a doubled ampersand, and the width is that of "a".
  DrawTextW(dc_, u"a&&", 2, &r, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(Width(u"a"), r.right - r.left);
}

TEST_F(TextTest, VerticalCentringOnlyForSingleLines) {
  int h = LineHeight();
  Draw(u"中", RECT{0, 0, 100, 100}, DT_SINGLELINE | DT_VCENTER);
  RECT centred = Ink();
  // With DT_SINGLELINE the ink lies within one line height centred in the 100-pixel rectangle.
  EXPECT_GT(centred.top, (100 - h) / 2 - 1);
  EXPECT_LT(centred.bottom, (100 + h) / 2 + 1);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Draw(u"中", RECT{0, 0, 100, 100}, DT_WORDBREAK | DT_VCENTER);
  // Without DT_SINGLELINE, DT_VCENTER has no effect and the ink stays within the first line.
  EXPECT_LT(Ink().bottom, h + 1);
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Draw(u"中", RECT{0, 0, 100, 100}, DT_SINGLELINE | DT_BOTTOM);
  // DT_BOTTOM with a single line puts all ink within the last line height of the rectangle.
  EXPECT_GT(Ink().top, 100 - h - 1);
}

TEST_F(TextTest, TextIsClippedToTheRectangleAndAligned) {
  // The text is wider than the 20-pixel rectangle, so its ink must be clipped to columns 10 to 29.
  Draw(u"中文中文", RECT{10, 10, 30, 30}, DT_SINGLELINE | DT_NOPREFIX);
  RECT ink = Ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 30);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Draw(u"中", RECT{0, 0, 100, 30}, DT_SINGLELINE | DT_RIGHT);
  ink = Ink();
  EXPECT_LE(ink.right, 100);
  // Right alignment puts the glyph's ink within one advance of the right edge; centring puts it
  // within one advance of x = 50.
  EXPECT_GT(ink.left, 100 - Width(u"中") - 1);
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Draw(u"中", RECT{0, 0, 100, 30}, DT_SINGLELINE | DT_CENTER);
  ink = Ink();
  EXPECT_GT(ink.left, 50 - Width(u"中"));
  EXPECT_LT(ink.right, 50 + Width(u"中"));
}

TEST_F(TextTest, EditControlHidesAPartlyVisibleLastLine) {
  int h = LineHeight();
  int cjk = Width(u"中");
  // The rectangle is one character wide, so the three characters take three lines; at 2.5 line
  // heights the third line is only partly visible.
  Draw(u"中中中", RECT{0, 0, cjk, h * 2 + h / 2}, DT_WORDBREAK | DT_EDITCONTROL);
  EXPECT_LE(Ink().bottom, 2 * h);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Draw(u"中中中", RECT{0, 0, cjk, h * 2 + h / 2}, DT_WORDBREAK);
  // Without DT_EDITCONTROL the partial third line is drawn and its ink reaches below 2 * h.
  EXPECT_GT(Ink().bottom, 2 * h);
}

// A last line that fits its rectangle exactly is whole, so it shows.
TEST_F(TextTest, EditControlShowsEveryLineThatFitsExactly) {
  const int h = LineHeight();
  const int cjk = Width(u"中");
  const struct {
    int height;
    int lines;
  } cases[] = {{2 * h, 2}, {2 * h - 1, 1}, {3 * h, 3}, {3 * h - 1, 2}, {h, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Draw(u"中中中", RECT{0, 0, cjk, c.height}, DT_WORDBREAK | DT_EDITCONTROL);
    const RECT ink = Ink();
    EXPECT_GT(ink.bottom, (c.lines - 1) * h);
    EXPECT_LE(ink.bottom, c.lines * h);
  }
}

TEST_F(TextTest, PrefixUnderlinesAndDoubledAmpersandPrints) {
  // A single '&' is a prefix mark and takes no width; "&&" prints one ampersand; DT_NOPREFIX keeps
  // every character.
  EXPECT_EQ(Width(u"ab"), CalcRect(u"&ab", 100, DT_SINGLELINE).right - 10);
  EXPECT_EQ(Width(u"a&b"), CalcRect(u"a&&b", 100, DT_SINGLELINE).right - 10);
  EXPECT_EQ(Width(u"a&&b"), CalcRect(u"a&&b", 100, DT_SINGLELINE | DT_NOPREFIX).right - 10);
  Draw(u"&ab", RECT{0, 0, 100, 40}, DT_SINGLELINE);
  RECT with_underline = Ink();
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Draw(u"ab", RECT{0, 0, 100, 40}, DT_SINGLELINE);
  RECT plain = Ink();
  // The underline under 'a' reaches below the glyphs, so the ink with the mark ends lower than the
  // plain text's.
  EXPECT_GT(with_underline.bottom, plain.bottom);
}

TEST_F(TextTest, GlyphsAreAntiAliasedInTheTextColour) {
  SetTextColor(dc_, RGB(255, 0, 0));
  RECT r{0, 0, 100, 40};
  DrawTextW(dc_, u"中文", 2, &r, DT_SINGLELINE);
  int full = 0, partial = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    // 0xF800 is full red in 565. Blended over black, every partly covered pixel may carry only red
    // bits, so masking out red with 0x07FF must leave zero.
    if (bits_[i] == 0xF800)
      ++full;
    else if (bits_[i]) {
      ++partial;
      EXPECT_EQ(0, bits_[i] & 0x07FF) << "only red";
    }
  }
  // More than ten pixels of each kind shows that the glyphs are both solid and anti-aliased.
  EXPECT_GT(full, 10);
  EXPECT_GT(partial, 10);
}

// Text on a 565 surface gives the pixels of blending each glyph pixel on
// its own: the same text drawn on a 32-bit surface (which blends one pixel at
// a time, in the same 8-bit arithmetic) holding the same colours, narrowed
// to 565. Several text colours over plain fills, stripes and noise, cut at
// every edge of the surface, each drawn twice (glyphs kept over a fill are
// used the second time).
TEST_F(TextTest, TextGivesThePixelsOfBlendingEachPixelOverAnyBackground) {
  struct {
    BITMAPINFOHEADER h;
  } info = {{40, kWidth, -kHeight, 1, 32, BI_RGB, 0, 1, 1, 0, 0}};
  void* wide_bits = nullptr;
  HBITMAP wide = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                  &wide_bits, nullptr, 0);
  ASSERT_TRUE(wide);
  HDC wide_dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old_wide = SelectObject(wide_dc, wide);
  // One font is selected into both DCs, so both surfaces render the same glyphs.
  HFONT font = MakeFont(-26);
  HGDIOBJ old_font = SelectObject(dc_, font);
  HGDIOBJ old_wide_font = SelectObject(wide_dc, font);
  SetBkMode(wide_dc, TRANSPARENT);
  uint32_t* wide_pixels = static_cast<uint32_t*>(wide_bits);

  const std::u16string text = u"张伟：明天下午三点开会 Wuzo 13800138000 别忘了带资料。";
  const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x33, 0x33, 0x33),
                             RGB(200, 17, 90)};
  // Backgrounds: four plain fills, stripes 5 pixels wide, noise.
  const uint16_t plain[] = {0xFFFF, 0x0000, 0x8410, 0x1234};
  auto background = [&](int kind, int x, int y) -> uint16_t {
    if (kind < 4) return plain[kind];
    // Stripes alternate every 5 columns: x 0 to 4 give 0x07E0, x 5 to 9 give 0xFFFF, and so on.
    // Kind 5 hashes the coordinates into noise.
    if (kind == 4) return (x / 5) % 2 ? 0xFFFF : 0x07E0;
    return static_cast<uint16_t>((x * 7919 + y * 104729) * 2654435761u >> 16);
  };
  int mismatches = 0;
  for (COLORREF color : colors) {
    SetTextColor(dc_, color);
    SetTextColor(wide_dc, color);
    for (int kind = 0; kind < 6; ++kind) {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          unsigned r, g, b;
          platform::UnpackRgb565(background(kind, x, y), &r, &g, &b);
          // The 32-bit surface stores each background as 0x00RRGGBB unpacked from the same 565
          // value. Narrowing it back therefore gives the starting 565 pixel wherever no glyph
          // lands.
          wide_pixels[y * kWidth + x] = (r << 16) | (g << 8) | b;
        }
      // Lines cut by the left, top, right and bottom edges.
      RECT wide_rect{-9, -11, kWidth + 30, kHeight + 30};
      // The 32-bit reference is drawn once per colour and background. The 565 surface is refilled
      // and drawn twice, and both passes are compared against that reference.
      DrawTextW(wide_dc, text.data(), static_cast<int>(text.size()), &wide_rect, DT_WORDBREAK);
      for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) bits_[y * kWidth + x] = background(kind, x, y);
        RECT rect{-9, -11, kWidth + 30, kHeight + 30};
        DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &rect, DT_WORDBREAK);
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = wide_pixels[y * kWidth + x];
            const uint16_t want = platform::PackRgb565(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            // Every mismatch is counted, but only the first five are reported to keep the log
            // short.
            if (At(x, y) != want && ++mismatches <= 5)
              ADD_FAILURE() << "colour 0x" << std::hex << color << " background " << std::dec
                            << kind << " pass " << pass << " at " << x << "," << y << ": 0x"
                            << std::hex << At(x, y) << " instead of 0x" << want;
          }
      }
    }
  }
  EXPECT_EQ(0, mismatches);
  SelectObject(dc_, old_font);
  SelectObject(wide_dc, old_wide_font);
  SelectObject(wide_dc, old_wide);
  DeleteDC(wide_dc);
  DeleteObject(wide);
  DeleteObject(font);
}

TEST_F(TextTest, ExtTextOutDrawsAtTheCellTopLeftAndFillsOpaque) {
  SetBkColor(dc_, RGB(0, 0, 255));
  SetTextColor(dc_, RGB(255, 255, 255));
  RECT cell{5, 5, 60, 40};
  // The reference point (10, 10) is the top-left of the text cell, and ETO_OPAQUE fills the whole
  // clip rectangle with the blue background.
  ASSERT_TRUE(ExtTextOutW(dc_, 10, 10, ETO_OPAQUE | ETO_CLIPPED, &cell, u"Ab中", 3, nullptr));
  EXPECT_EQ(0x001F, At(5, 5));
  // The rectangle's right and bottom are exclusive: (59, 39) is filled and (60, 40) is not.
  EXPECT_EQ(0x001F, At(59, 39));
  EXPECT_EQ(0, At(60, 40));
  RECT ink{kWidth, kHeight, 0, 0};
  // Pixels of the opaque blue fill are skipped, so only glyph ink sets the bounds.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (At(x, y) && At(x, y) != 0x001F) {
        ink.left = std::min<LONG>(ink.left, x);
        ink.top = std::min<LONG>(ink.top, y);
      }
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 10);
  EXPECT_LT(ink.top, 10 + LineHeight());
}

namespace {

// Rare ideographs beyond the basic plane that WenQuanYi Micro Hei lacks
// (U+20BB7 is a common surname variant).
const std::u16string kExtensionB[] = {u"\U00020BB7", u"\U00020000", u"\U0002A6A5"};
// A code point no font has: it draws as the face's box.
const std::u16string kNoFontHasIt = u"\U0002FFFE";

}  // namespace

TEST_F(TextTest, CharactersTheFaceLacksComeFromAnotherFont) {
  RECT all{0, 0, kWidth, kHeight};
  auto drawn = [&](const std::u16string& s) {
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Draw(s, RECT{0, 0, kWidth, 40}, DT_SINGLELINE | DT_NOPREFIX);
    return std::vector<uint16_t>(bits_, bits_ + kWidth * kHeight);
  };
  // The rendering of a code point no font has serves as the box that each rare character must not
  // match.
  const std::vector<uint16_t> box = drawn(kNoFontHasIt);
  std::vector<std::vector<uint16_t>> glyphs;
  for (const std::u16string& c : kExtensionB) {
    // The trace shows the first UTF-16 unit, the high surrogate of the character.
    SCOPED_TRACE(static_cast<int>(c[0]));
    glyphs.push_back(drawn(c));
    EXPECT_NE(box, glyphs.back()) << "drawn as a box";
    // Measured with the font that draws it: a full-width ideograph whose ink
    // lies within its advance, so a name with it neither overlaps nor gaps.
    const int width = Width(c);
    // The range 15 to 17 is roughly one em of the 16-pixel font, a full-width advance.
    EXPECT_GE(width, 15);
    EXPECT_LE(width, 17);
    RECT ink = Ink();
    EXPECT_GE(ink.left, 0);
    EXPECT_LE(ink.right, width + 1);
    // Widths must add up inside a name, so the fallback glyph's advance is used consistently in
    // measuring.
    EXPECT_EQ(Width(u"王" + c + u"野"), Width(u"王") + width + Width(u"野"));
  }
  EXPECT_NE(glyphs[0], glyphs[1]);
  EXPECT_NE(glyphs[1], glyphs[2]);
  // A name with such a character wraps and elides by the same widths.
  const std::u16string name = u"\U00020BB7野家";
  // Single-line measuring of a name with a rare character gives the same width as the extent
  // query.
  EXPECT_EQ(Width(name), CalcRect(name, 200, DT_SINGLELINE).right - 10);
}

// A contact list of names with such characters on the whole screen, saved
// as a PNG in argv[1]: at the font size each screen size calls for, every
// name is drawn, with a rule under it as wide as it measures.
WUZO_CHILD_MAIN(rare_names_screen) {
  // Exit codes: 2 without an output path, 3 if the window cannot be created, 4 if saving fails, 0
  // on success.
  if (argc < 2) return 2;
  platform::InitScreen();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"WuzoRareNames";
  RegisterClassW(&wc);
  const RECT work = platform::WorkArea();
  const int width = work.right - work.left, height = work.bottom - work.top;
  HWND hwnd = CreateWindowExW(0, u"WuzoRareNames", u"", WS_POPUP | WS_VISIBLE, work.left,
                              work.top, width, height, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 3;
  // Sizes double on a high-resolution screen: font height -28, rows 64 pixels.
  const int scale = platform::IsHighResolutionScreen() ? 2 : 1;
  const std::u16string names[] = {u"\U00020BB7野家 Yoshinoya", u"\U00020BB7田 美咲",
                                  u"王\U0002A6A5 13800138000", u"张伟", u"\U00020000 李娜"};
  HDC dc = GetDC(hwnd);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = MakeFont(-14 * scale);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0x33, 0x33, 0x33));
  const int row = 32 * scale;
  for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
    const std::u16string& name = names[i];
    SIZE size{};
    GetTextExtentPoint32W(dc, name.data(), static_cast<int>(name.size()), &size);
    // Row i starts at i * row + 8 * scale. At scale 1, row 2 spans y 72 to 100, and its one-pixel
    // rule sits at y 100.
    const int top = static_cast<int>(i) * row + 8 * scale;
    RECT r{8 * scale, top, width - 8 * scale, top + row - 4 * scale};
    DrawTextW(dc, name.data(), static_cast<int>(name.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The rule is as wide as the measured extent, so the screenshot shows whether drawing and
    // measuring agree.
    RECT rule{r.left, r.bottom, r.left + size.cx, r.bottom + 1};
    FillRect(dc, &rule, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(hwnd, dc);
  // Pending work is run before the screen is saved, and again after the window is destroyed.
  platform::RunUntilIdle();
  const bool saved = platform::SaveScreenPng(argv[1]);
  DestroyWindow(hwnd);
  platform::RunUntilIdle();
  return saved ? 0 : 4;
}

TEST(TextScreenTest, RareNamesShowOnEveryScreenSize) {
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  // Each size is passed to the child through WUZO_SCREEN, and the child is run once per size.
  for (const char* screen : {"240x320", "480x800"}) {
    const std::string png = folder.Native(std::string("names_") + screen + ".png");
    ASSERT_EQ(0, wuzo_testing::RunChild("rare_names_screen", {png}, {{"WUZO_SCREEN", screen}}))
        << screen;
    struct stat info = {};
    ASSERT_EQ(0, stat(png.c_str(), &info)) << screen;
    // A PNG above 1000 bytes shows that more than a blank image was written.
    EXPECT_GT(info.st_size, 1000) << screen;
  }
}
