/*
 * Tests each kind of Background by reading pixels back: a solid fill bounded by the clip,
 * nine-image frames blank without theme images, and a painter background that covers just the view
 * and deletes only an owned painter.
 */
#include "views/background.h"

#include "base/at_exit.h"
#include "gtest/gtest.h"
#include "views/canvas_pixels.h"
#include "views/painter.h"
#include "views/view.h"

namespace views {
namespace {

TEST(BackgroundTest, ASolidBackgroundFillsTheClipAndKeepsANativeBrush) {
  gfx::Canvas canvas(20, 20, true);
  canvas.FillRectInt(SK_ColorWHITE, 0, 0, 20, 20);
  View view;
  view.SetBounds(0, 0, 20, 20);
  view.SetBackground(Background::CreateSolidBackground(255, 0, 0));
  EXPECT_NE(nullptr, view.GetBackground()->GetNativeControlBrush());
  EXPECT_EQ(SkColorSetRGB(255, 0, 0), view.GetBackground()->get_color());
  // The clip covers pixels 5 to 9 on each axis, so (6,6) turns red while (2,2) and (12,12) stay
  // white.
  canvas.ClipRectInt(5, 5, 5, 5);
  view.GetBackground()->Paint(&canvas, &view);
  EXPECT_EQ(kRed565, PixelAt(canvas, 6, 6));
  EXPECT_EQ(kWhite565, PixelAt(canvas, 2, 2));
  EXPECT_EQ(kWhite565, PixelAt(canvas, 12, 12));
}

TEST(BackgroundTest, NineImageBackgroundsWithoutThemeImagesPaintNothing) {
  base::AtExitManager exit_manager;
  Background* (*factories[])() = {Background::CreateInputBoxBackground,
                                  Background::CreatePopBackground,
                                  Background::CreateSearchBoxBackground};
  for (auto factory : factories) {
    gfx::Canvas canvas(60, 60, true);
    canvas.FillRectInt(SK_ColorWHITE, 0, 0, 60, 60);
    View view;
    view.SetBounds(0, 0, 60, 60);
    view.SetBackground(factory());
    view.Paint(&canvas);
    // Samples every seventh pixel, 0 to 56 on each axis.
    for (int y = 0; y < 60; y += 7) {
      for (int x = 0; x < 60; x += 7) ASSERT_EQ(kWhite565, PixelAt(canvas, x, y)) << x << "," << y;
    }
  }
}

class RecordingPainter : public Painter {
 public:
  explicit RecordingPainter(int* deleted) : deleted_(deleted) {}
  // Counting destructions is how the test tells whether a background deleted its painter.
  ~RecordingPainter() override { ++*deleted_; }
  void Paint(int width, int height, gfx::Canvas* canvas) override {
    canvas->FillRectInt(SK_ColorBLUE, 0, 0, width, height);
  }

 private:
  int* deleted_;
};

TEST(BackgroundTest, APainterBackgroundCoversTheViewAndDeletesOnlyAnOwnedPainter) {
  int deleted = 0;
  RecordingPainter unowned(&deleted);
  {
    gfx::Canvas canvas(20, 20, true);
    View view;
    view.SetBounds(0, 0, 10, 10);
    view.SetBackground(Background::CreateBackgroundFromPainter(false, &unowned));
    view.Paint(&canvas);
    EXPECT_EQ(kBlue565, PixelAt(canvas, 9, 9));
    // (9,9) is the 10 by 10 view's last pixel; (10,10) lies just outside it.
    EXPECT_NE(kBlue565, PixelAt(canvas, 10, 10));
    view.SetBackground(Background::CreateBackgroundFromPainter(true, new RecordingPainter(&deleted)));
    EXPECT_EQ(0, deleted);
  }
  // Only the owned painter is counted, when the view and its background go at the end of the
  // scope.
  EXPECT_EQ(1, deleted);
}

}  // namespace
}  // namespace views
