/*
 * Tests where ImageView puts its image under each alignment and fixed size, and what size it
 * prefers. It also tests ImageButton's fallback to the normal image and its cropping of images
 * wider than the button. PaintedBounds paints a view on white and measures the smallest rectangle
 * that holds every changed pixel, so placement is checked without reading each pixel.
 */
#include "views/controls/image_view.h"

#include <gtest/gtest.h>

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "views/controls/button/image_button.h"

namespace views {
namespace {

const uint16_t kWhite565 = 0xFFFF;

// Paints `view` on a white canvas of its size and answers the bounds of the
// pixels it changed.
gfx::Rect PaintedBounds(View* view) {
  gfx::Canvas canvas(view->width(), view->height(), true);
  canvas.FillRectInt(0xFFFFFFFF, 0, 0, view->width(), view->height());
  view->Paint(&canvas);
  const SkBitmap& pixels = canvas.getTopPlatformDevice().accessBitmap(false);
  // The bounds start inverted, with left at the full width and right at 0, so an untouched canvas
  // stays inverted and gives an empty rect.
  int left = view->width(), top = view->height(), right = 0, bottom = 0;
  for (int y = 0; y < view->height(); ++y) {
    for (int x = 0; x < view->width(); ++x) {
      if (*pixels.getAddr16(x, y) == kWhite565) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  return right > left ? gfx::Rect(left, top, right - left, bottom - top) : gfx::Rect();
}

TEST(ImageViewTest, AlignmentAndFixedSizePlaceTheImage) {
  // The view is 100 by 60 and the image 10 by 8 with zero insets. Centring gives (45, 26), and a
  // trailing vertical gives 60 - 8 = 52. A fixed 10 by 20 size stretches the image. FILL across is
  // drawn 60 high from y 26, so only 34 rows show.
  struct Case {
    const char* what;
    ImageView::Alignment horizontal;
    ImageView::Alignment vertical;
    gfx::Size fixed;  // empty: none
    gfx::Rect expected;
  } cases[] = {
      {"centred", ImageView::CENTER, ImageView::CENTER, gfx::Size(), gfx::Rect(45, 26, 10, 8)},
      {"leading and trailing", ImageView::LEADING, ImageView::TRAILING, gfx::Size(),
       gfx::Rect(0, 52, 10, 8)},
      {"fixed size of the image", ImageView::CENTER, ImageView::CENTER, gfx::Size(10, 8),
       gfx::Rect(45, 26, 10, 8)},
      {"fixed size taller", ImageView::LEADING, ImageView::LEADING, gfx::Size(10, 20),
       gfx::Rect(0, 0, 10, 20)},
      {"filled across, centred down", ImageView::FILL, ImageView::CENTER, gfx::Size(),
       gfx::Rect(0, 26, 100, 34)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageView view;
    view.SetBounds(0, 0, 100, 60);
    view.SetImage(SolidBitmap(10, 8, 0xFFFF0000));
    view.SetHorizontalAlignment(c.horizontal);
    view.SetVerticalAlignment(c.vertical);
    // An empty size in the table means no fixed size, so SetImageSize is not called.
    if (!c.fixed.IsEmpty()) view.SetImageSize(c.fixed);
    EXPECT_EQ(c.expected, PaintedBounds(&view));
  }
}

TEST(ImageViewTest, PreferredSizeIsTheFixedOrImageSize) {
  ImageView view;
  view.SetImage(SolidBitmap(10, 8, 0xFFFF0000));
  // Both calls return the 10 by 8 bitmap size, or the fixed size once set, because the view has no
  // insets.
  EXPECT_EQ(gfx::Size(10, 8), view.GetPreferredSize());
  gfx::Size size;
  EXPECT_FALSE(view.GetImageSize(&size));
  view.SetImageSize(gfx::Size(30, 20));
  EXPECT_TRUE(view.GetImageSize(&size));
  EXPECT_EQ(gfx::Size(30, 20), view.GetPreferredSize());
}

TEST(ImageButtonTest, StateImagesFallBackToTheNormalOne) {
  ImageButton button(nullptr);
  // The test expects a 16 by 14 preferred size before any image is set.
  EXPECT_EQ(gfx::Size(16, 14), button.GetPreferredSize());
  SkBitmap normal = SolidBitmap(12, 10, 0xFFFF0000);
  SkBitmap pushed = SolidBitmap(12, 10, 0xFF0000FF);
  button.SetImage(StateButton::STATE_NORMAL, &normal);
  button.SetImage(StateButton::STATE_PUSHED, &pushed);
  EXPECT_EQ(gfx::Size(12, 10), button.GetPreferredSize());
  button.SetState(StateButton::STATE_PUSHED);
  EXPECT_EQ(0xFF0000FFu, *button.GetImageToPaint().getAddr32(0, 0));
  button.SetState(StateButton::STATE_DISABLED);
  EXPECT_EQ(0xFFFF0000u, *button.GetImageToPaint().getAddr32(0, 0));
  // The test expects clearing the pushed image with null to bring back the normal image in the
  // pushed state, just as the disabled state fell back to it.
  button.SetImage(StateButton::STATE_PUSHED, nullptr);
  button.SetState(StateButton::STATE_PUSHED);
  EXPECT_EQ(0xFFFF0000u, *button.GetImageToPaint().getAddr32(0, 0));
}

TEST(ImageButtonTest, CentredImageWiderThanTheButtonIsCutOnBothSides) {
  ImageButton button(nullptr);
  SkBitmap normal = SolidBitmap(40, 10, 0xFFFF0000);
  button.SetImage(StateButton::STATE_NORMAL, &normal);
  button.SetImageAlignment(ImageButton::CENTER, ImageButton::TRAILING);
  button.SetBounds(0, 0, 20, 30);
  // The 40-wide image is centred in a 20-wide button, so both sides are cut. A trailing vertical
  // puts its 10 rows at 20 to 29 of 30.
  EXPECT_EQ(gfx::Rect(0, 20, 20, 10), PaintedBounds(&button));
  button.SetImageAlignment(ImageButton::FILL, ImageButton::LEADING);
  EXPECT_EQ(gfx::Rect(0, 0, 20, 10), PaintedBounds(&button));
}

}  // namespace
}  // namespace views
