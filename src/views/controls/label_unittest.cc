/*
 * Checks label geometry against the font's measurements: centred clamping, the placement of the
 * odd pixel, how shadows and insets add to the preferred size, wrapping with and without character
 * breaks, and the switch between system colours on enabling and disabling. It also checks the
 * tooltip fallback.
 */
#include "views/controls/label.h"

#include <gtest/gtest.h>

#include "app/gfx/skia_utils.h"
#include "app/resource_bundle_test_util.h"
#include "platform/gdi/gdi_brush.h"
#include "views/border.h"

namespace views {
namespace {

class LabelTest : public testing::Test {
 protected:
  // Label::Init fetches the base font from the shared resource bundle, so one must exist before
  // any label is built.
  void SetUp() override { EnsureResourceBundleForTesting(); }
};

TEST_F(LabelTest, CentredTextThatDoesNotFitStartsAtTheInsetAndIsTheTooltip) {
  Label label(u"A rather long label text that cannot fit");
  // The 60-pixel width minus 3 + 3 of border leaves 54. The long text is clamped to 54, and
  // centring gives 3 + (0 + 1) / 2 = 3.
  label.SetBorder(Border::CreateEmptyBorder(2, 3, 2, 3));
  label.SetBounds(0, 0, 60, 30);
  gfx::Rect bounds = label.GetTextBounds();
  EXPECT_EQ(3, bounds.x());
  EXPECT_EQ(54, bounds.width());
  std::u16string tooltip;
  ASSERT_TRUE(label.GetTooltipText(0, 0, &tooltip));
  EXPECT_EQ(label.GetText(), tooltip);

  label.SetText(u"ab");
  // "ab" fits within 60 pixels, so there is no fallback tooltip.
  EXPECT_FALSE(label.GetTooltipText(0, 0, &tooltip));
  label.SetTooltipText(u"explicit");
  ASSERT_TRUE(label.GetTooltipText(0, 0, &tooltip));
  EXPECT_EQ(u"explicit", tooltip);
}

TEST_F(LabelTest, AlignmentPlacesTheTextWithTheOddPixelOnTheLeft) {
  Label label(u"abc");
  int text_width = label.GetTextSize().width();
  // A free width of 11 pixels.
  label.SetBounds(0, 0, text_width + 11, 20);
  struct Case {
    Label::Alignment alignment;
    int x;
  } cases[] = {{Label::ALIGN_LEFT, 0}, {Label::ALIGN_CENTER, 6}, {Label::ALIGN_RIGHT, 11}};
  for (const Case& c : cases) {
    label.SetHorizontalAlignment(c.alignment);
    EXPECT_EQ(c.x, label.GetTextBounds().x()) << c.alignment;
  }
}

TEST_F(LabelTest, EnablingUsesTheSystemColours) {
  Label label(u"x");
  const SkColor enabled = gfx::GetSysSkColor(COLOR_WINDOWTEXT) | 0xFF000000;
  const SkColor disabled = gfx::GetSysSkColor(COLOR_GRAYTEXT) | 0xFF000000;
  EXPECT_EQ(enabled, label.GetColor());
  label.SetColor(0xFF123456);
  // The custom colour set just before is replaced on disable, and the enabled colour comes back on
  // enable.
  label.SetEnabled(false);
  EXPECT_EQ(disabled, label.GetColor());
  label.SetEnabled(true);
  EXPECT_EQ(enabled, label.GetColor());
}

TEST_F(LabelTest, PreferredHeightIsTheFontHeightPlusShadowAndInsets) {
  Label label(u"");
  const int font_height = label.GetFont().GetHeight();
  label.SetBorder(Border::CreateEmptyBorder(1, 2, 3, 4));
  // The empty border's top 1 plus bottom 3 add 4 to the font height, even for empty text.
  EXPECT_EQ(font_height + 4, label.GetPreferredSize().height());
  label.SetText(u"Some text");
  EXPECT_EQ(font_height + 4, label.GetPreferredSize().height());
  const int width = label.GetPreferredSize().width();
  label.SetHasShadow(true);
  EXPECT_EQ(font_height + 5, label.GetPreferredSize().height());
  EXPECT_EQ(width + 1, label.GetPreferredSize().width());
  // Room for the focus rectangle.
  label.SetFocusable(true);
  gfx::Insets insets = label.GetInsets();
  // Focusable adds 1 on each side to the border's (1, 2, 3, 4).
  EXPECT_EQ(gfx::Insets(2, 3, 4, 5), insets);
  EXPECT_EQ(font_height + 5 + 2, label.GetPreferredSize().height());
}

TEST_F(LabelTest, MultiLineTextGrowsWithNarrowerWidths) {
  Label label(u"one two three four five six seven eight nine ten");
  label.SetMultiLine(true);
  const int line = label.GetFont().GetHeight();
  EXPECT_EQ(line, label.GetHeightForWidth(2000));
  // A 60-pixel width forces the ten words onto more than two lines.
  EXPECT_GT(label.GetHeightForWidth(60), 2 * line);
  EXPECT_STREQ("views/Label", label.GetClassName());
}

TEST_F(LabelTest, AWordWiderThanAMultiLineLabelIsCutOnlyWhenAllowed) {
  Label label(u"Averylongnamewithoutanyspaceinit wraps");
  label.SetMultiLine(true);
  const int line = label.GetFont().GetHeight();
  label.SetBounds(0, 0, 60, 10 * line);
  // The word stays whole on one line, wider than the label.
  EXPECT_EQ(2 * line, label.GetHeightForWidth(60));
  EXPECT_GT(label.GetPreferredSize().width(), 60);
  label.SetAllowCharacterBreak(true);
  EXPECT_GT(label.GetHeightForWidth(60), 3 * line);
  EXPECT_LE(label.GetPreferredSize().width(), 60);
  // Words that fit break between words as before.
  label.SetText(u"one two three four");
  // Just wider than the longest word, so whole words always fit and character breaking changes
  // nothing.
  const int width = label.GetFont().GetStringWidth(u"three") + 2;
  label.SetAllowCharacterBreak(false);
  const int whole_words = label.GetHeightForWidth(width);
  EXPECT_GT(whole_words, line);
  label.SetAllowCharacterBreak(true);
  EXPECT_EQ(whole_words, label.GetHeightForWidth(width));
}

}  // namespace
}  // namespace views
