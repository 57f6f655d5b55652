/*
 * Tests TextButton sizing, frame drawing by state, content alignment and disabled appearance, plus
 * the sizing and font behaviour of DoubleTextButton and HaloButton. Painted renders a view onto a
 * white 16-bit canvas of the view's size so that single pixels can be compared with RGB565 values.
 * Each test fixture sets up the shared resource bundle before buttons read fonts from it.
 */
#include "views/controls/button/text_button.h"

#include <gtest/gtest.h>

#include "app/gfx/canvas.h"
#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "views/controls/button/double_text_button.h"
#include "views/controls/button/halo_button.h"
#include "views/controls/button/text_button_border.h"

namespace views {
namespace {

// RGB565 of the pure colours used below.
const uint16_t kRed565 = 0xF800;
const uint16_t kBlue565 = 0x001F;
const uint16_t kGreen565 = 0x07E0;

// Painting happens in the constructor, so each state to be checked needs a new Painted.
class Painted {
 public:
  explicit Painted(View* view) : canvas_(view->width(), view->height(), true) {
    // The white fill reads back as 0xFFFF, which marks pixels the view left untouched.
    canvas_.FillRectInt(0xFFFFFFFF, 0, 0, view->width(), view->height());
    view->Paint(&canvas_);
  }
  // The pixel is read as a 16-bit value, so comparisons use the RGB565 constants.
  uint16_t At(int x, int y) {
    return *canvas_.getTopPlatformDevice().accessBitmap(false).getAddr16(x, y);
  }
  // The leftmost column holding `color` in row `y`; -1 when none.
  int FirstInRow(uint16_t color, int y, int width) {
    for (int x = 0; x < width; ++x) {
      if (At(x, y) == color) return x;
    }
    return -1;
  }

 private:
  gfx::Canvas canvas_;
};

class TextButtonTest : public testing::Test {
 protected:
  void SetUp() override { EnsureResourceBundleForTesting(); }
  // The hover animation runs on the loop's timers.
  base::MessageLoopForUI loop_;
};

// Without a border the button falls back to insets 5, 6, 5, 6, which add 12 to the width and 10 to
// the height.
TEST_F(TextButtonTest, PreferredSizeKeepsTheLongestTextAndDefaultInsets) {
  TextButton button(nullptr, u"A long caption");
  EXPECT_EQ(gfx::Insets(5, 6, 5, 6), button.GetInsets());
  gfx::Size long_size = button.GetPreferredSize();
  const gfx::Font font = ResourceBundle::GetSharedInstance().GetFont(ResourceBundle::BaseFont);
  EXPECT_EQ(font.GetStringWidth(u"A long caption") + 12, long_size.width());
  EXPECT_EQ(font.GetHeight() + 10, long_size.height());
  // The shorter text must not shrink the preferred size.
  button.SetText(u"Hi");
  EXPECT_EQ(long_size, button.GetPreferredSize());
  button.SetIcon(SolidBitmap(20, 10, 0xFF00FF00));
  // A 20-wide icon plus 5 spacing between icon and text adds 25.
  EXPECT_EQ(long_size.width() + 25, button.GetPreferredSize().width());
  button.set_max_width(50);
  // A positive maximum width caps the width at 50.
  EXPECT_EQ(50, button.GetPreferredSize().width());
}

TEST_F(TextButtonTest, FrameIsDrawnOnlyWhenHotOrPushed) {
  SkBitmap images[18];
  // Images 0 to 8, the hot set, are red and images 9 to 17, the pushed set, are blue, so the
  // colour shows which frame was drawn.
  for (int i = 0; i < 18; ++i) images[i] = SolidBitmap(4, 4, i < 9 ? 0xFFFF0000 : 0xFF0000FF);
  TextButton button(nullptr, u"");
  button.SetBorder(TextButtonBorder::TextButtonBorderWithImages(images));
  button.SetBounds(0, 0, 40, 20);
  struct Case {
    StateButton::ButtonState state;
    bool normal_has_border;
    uint16_t corner;
  } cases[] = {
      {StateButton::STATE_NORMAL, false, 0xFFFF},
      {StateButton::STATE_NORMAL, true, kRed565},
      {StateButton::STATE_HOT, false, kRed565},
      {StateButton::STATE_PUSHED, false, kBlue565},
  };
  // For each state, the two opposite corners and the centre are checked, so every part of the
  // nine-image frame is covered. A normal button without the flag must stay white.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    button.SetNormalHasBorder(c.normal_has_border);
    button.SetState(c.state);
    Painted painted(&button);
    EXPECT_EQ(c.corner, painted.At(0, 0));
    EXPECT_EQ(c.corner, painted.At(39, 19));
    EXPECT_EQ(c.corner, painted.At(20, 10));
  }
}

TEST_F(TextButtonTest, AlignmentPlacesTheContent) {
  TextButton button(nullptr, u"");
  button.SetIcon(SolidBitmap(10, 10, 0xFF00FF00));
  button.SetBounds(0, 0, 100, 30);
  // The icon is 10 by 10 and the text is empty, so no spacing is added. The available width is 100
  // - 12 = 88, and the expected starts are 6 for left, 6 + 39 = 45 for centre and 88 - 10 = 78 for
  // right.
  struct Case {
    TextButton::TextAlignment alignment;
    int x;
  } cases[] = {{TextButton::ALIGN_LEFT, 6}, {TextButton::ALIGN_CENTER, 45},
               {TextButton::ALIGN_RIGHT, 78}};
  for (const Case& c : cases) {
    button.set_alignment(c.alignment);
    Painted painted(&button);
    // Row 15 crosses the icon, which is drawn at rows 10 to 19 in a 30-high button.
    EXPECT_EQ(c.x, painted.FirstInRow(kGreen565, 15, 100)) << c.alignment;
  }
}

TEST_F(TextButtonTest, DisablingSwitchesColourAndIcon) {
  TextButton button(nullptr, u"");
  button.SetIcon(SolidBitmap(10, 10, 0xFF00FF00));
  button.SetDisabledIcon(SolidBitmap(10, 10, 0xFFFF0000));
  button.SetBounds(0, 0, 40, 30);
  button.SetEnabled(false);
  EXPECT_EQ(StateButton::STATE_DISABLED, button.GetState());
  // Pixel (10, 15) lies inside the icon at columns 6 to 15 and rows 10 to 19. It is red while
  // disabled and green again after enabling.
  EXPECT_EQ(kRed565, Painted(&button).At(10, 15));
  button.SetEnabled(true);
  EXPECT_EQ(kGreen565, Painted(&button).At(10, 15));
}

TEST_F(TextButtonTest, DoubleTextButtonPrefersBothTextsSideBySide) {
  DoubleTextButton button(nullptr, u"Master", u"slave");
  const gfx::Font font = ResourceBundle::GetSharedInstance().GetFont(ResourceBundle::BaseFont);
  // The test expects both texts' widths side by side, plus the same 12 and 10 of default insets.
  EXPECT_EQ(gfx::Size(font.GetStringWidth(u"Master") + font.GetStringWidth(u"slave") + 12,
                      font.GetHeight() + 10),
            button.GetPreferredSize());
}

TEST_F(TextButtonTest, HaloButtonFallsBackToTheBaseFontAndReturns) {
  ResourceBundle& bundle = ResourceBundle::GetSharedInstance();
  const gfx::Font large = bundle.GetFont(ResourceBundle::LargeFont);
  const gfx::Font base = bundle.GetFont(ResourceBundle::BaseFont);
  // The two fonts must differ in height, or the checks below could not tell them apart.
  ASSERT_NE(large.GetHeight(), base.GetHeight());
  HaloButton button(nullptr, u"");
  button.SetBounds(0, 0, 80, 40);
  button.SetText(u"Go");
  EXPECT_EQ(large.GetHeight(), button.font().GetHeight());
  // The test expects a caption too wide for the 80-wide bounds to drop to the base font, and short
  // text to bring the large font back.
  button.SetText(u"A caption much too wide for the large font");
  EXPECT_EQ(base.GetHeight(), button.font().GetHeight());
  button.SetText(u"Go");
  EXPECT_EQ(large.GetHeight(), button.font().GetHeight());
}

TEST_F(TextButtonTest, DisabledHaloButtonDrawsNoIcon) {
  HaloButton button(nullptr, u"");
  button.SetIcon(SolidBitmap(10, 10, 0xFF00FF00));
  button.SetBounds(0, 0, 60, 30);
  // The test expects the icon at the left inset while enabled, and no green at all in that row
  // once disabled.
  EXPECT_EQ(6, Painted(&button).FirstInRow(kGreen565, 15, 60));
  button.SetEnabled(false);
  EXPECT_EQ(-1, Painted(&button).FirstInRow(kGreen565, 15, 60));
}

}  // namespace
}  // namespace views
