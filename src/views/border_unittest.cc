/*
 * Checks how borders inset, paint and shape a view: a sided border paints each side in its own
 * colour but insets only its visible sides, an empty border's default path is the view minus its
 * insets, and rounded borders round the background and clip children. Pixels are read back from
 * the canvas with PixelAt and compared with the RGB565 colour constants.
 */
#include "views/border.h"

#include "gfx_kit/sk_path.h"
#include "gtest/gtest.h"
#include "views/background.h"
#include "views/canvas_pixels.h"
#include "views/view.h"

namespace views {
namespace {

TEST(BorderTest, ASidedBorderInsetsOnlyItsVisibleSidesButDrawsAllFour) {
  // The left colour makes that side invisible, so only top, bottom and right get a one-pixel inset
  // and the left stays 0.
  std::unique_ptr<Border> border(
      Border::CreateSidedBorder(SK_ColorRED, 0x0000FF00, SK_ColorBLUE, SK_ColorRED));
  gfx::Insets insets;
  border->GetInsets(&insets);
  EXPECT_EQ(gfx::Insets(1, 0, 1, 1), insets);

  gfx::Canvas canvas(10, 10, true);
  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 10, 10);
  View view;
  view.SetBounds(0, 0, 10, 10);
  // This border has a visible green left side, so each of the four sides shows its own colour.
  view.SetBorder(Border::CreateSidedBorder(SK_ColorRED, SK_ColorGREEN, SK_ColorBLUE, SK_ColorRED));
  view.Paint(&canvas);
  EXPECT_EQ(kRed565, PixelAt(canvas, 5, 0));
  EXPECT_EQ(kGreen565, PixelAt(canvas, 0, 5));
  EXPECT_EQ(kBlue565, PixelAt(canvas, 5, 9));
  EXPECT_EQ(kRed565, PixelAt(canvas, 9, 5));
  EXPECT_EQ(kWhite565, PixelAt(canvas, 5, 5));
  // Without the border the local bounds shrink by one pixel per side: 10x10 at (0, 0) becomes 8x8
  // at (1, 1).
  EXPECT_EQ(gfx::Rect(1, 1, 8, 8), view.GetLocalBounds(false));
  EXPECT_EQ(gfx::Rect(0, 0, 10, 10), view.GetLocalBounds(true));
}

TEST(BorderTest, TheDefaultPathIsTheRectangleInsideTheInsets) {
  std::unique_ptr<Border> border(Border::CreateEmptyBorder(1, 2, 3, 4));
  View view;
  view.SetBounds(0, 0, 20, 30);
  SkPath path;
  border->GetPath(&path, view);
  SkRect bounds = path.getBounds();
  // Insets are top 1, left 2, bottom 3, right 4, so in a 20x30 view the path runs from (2, 1) to
  // (20 - 4, 30 - 3) = (16, 27).
  EXPECT_EQ(SkRect::MakeLTRB(2, 1, 16, 27), bounds);
}

// The children's colour, to see where they were painted.
class Filled : public View {
 public:
  explicit Filled(SkColor color) { SetBackground(Background::CreateSolidBackground(color)); }
};

TEST(BorderTest, ARoundedBorderRoundsTheBackgroundAndClipsTheChildren) {
  gfx::Canvas canvas(40, 40, true);
  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 40, 40);
  View parent;
  parent.SetBounds(0, 0, 40, 40);
  parent.SetBorder(Border::CreateRoundedBorder());
  parent.SetBackground(Background::CreateSolidBackground(SK_ColorBLUE));
  Filled* child = new Filled(SK_ColorRED);
  child->SetBounds(0, 0, 40, 40);
  parent.AddChildView(child);
  EXPECT_EQ(gfx::Insets(1, 1, 1, 1), parent.GetInsets());

  parent.ProcessPaint(&canvas);
  EXPECT_EQ(kWhite565, PixelAt(canvas, 0, 0));  // Outside the rounded corner.
  // The child covers the whole view, yet the bottom-right corner is clipped away by the rounded
  // shape.
  EXPECT_NE(kRed565, PixelAt(canvas, 39, 39));
  EXPECT_EQ(kRed565, PixelAt(canvas, 20, 20));
  EXPECT_EQ(kRed565, PixelAt(canvas, 5, 1));

  // Without a border the child covers the corners.
  View plain;
  plain.SetBounds(0, 0, 40, 40);
  Filled* corner_child = new Filled(SK_ColorGREEN);
  corner_child->SetBounds(0, 0, 40, 40);
  plain.AddChildView(corner_child);
  // Painting over the same canvas, the unclipped green child replaces the white corner left by the
  // rounded parent.
  plain.ProcessPaint(&canvas);
  EXPECT_EQ(kGreen565, PixelAt(canvas, 0, 0));
}

TEST(BorderTest, ARoundedClipBorderDrawsNoOutline) {
  gfx::Canvas canvas(40, 40, true);
  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 40, 40);
  View view;
  view.SetBounds(0, 0, 40, 40);
  view.SetBorder(Border::CreateRoundedClipBorder());
  view.ProcessPaint(&canvas);
  // The view has no background and the border adds no outline, so the middle row and column stay
  // entirely white.
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(kWhite565, PixelAt(canvas, i, 20));
    ASSERT_EQ(kWhite565, PixelAt(canvas, 20, i));
  }
}

}  // namespace
}  // namespace views
