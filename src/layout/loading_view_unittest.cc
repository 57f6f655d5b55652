// The loading view: its size, the turn of its image at each paint and the
// repaint timer that runs while it is shown.
#include "layout/loading_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/gfx/canvas.h"
#include "app/themed_images.h"
#include "base/test_tasks.h"
#include "gfx_kit/sk_bitmap.h"
#include "platform/kernel/clock.h"
#include "views/background.h"
#include "views/screen_metrics.h"

namespace layout {
namespace {

const SkColor kLeft = 0xFFFF0000;
const SkColor kRight = 0xFF0000FF;
// The same colours on the RGB565 device.
const uint16_t kLeft565 = 0xF800;
const uint16_t kRight565 = 0x001F;

// 16 x 16: the left half red, the right half blue.
SkBitmap* HalvesImage(const std::u16string& name) {
  static SkBitmap image;
  if (name != u"dynamic") return nullptr;
  if (image.empty()) {
    image.setConfig(SkBitmap::kARGB_8888_Config, 16, 16);
    image.allocPixels();
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) *image.getAddr32(x, y) = x < 8 ? kLeft : kRight;
    }
  }
  return &image;
}

SkBitmap* NoImage(const std::u16string& /*name*/) { return nullptr; }

// Counts the repaints its timer asks for.
class CountingLoadingView : public LoadingView {
 public:
  void SchedulePaintAll() override { ++repaints; }
  int repaints = 0;
};

class LoadingViewTest : public testing::Test {
 protected:
  void SetUp() override { platform::UseVirtualClock(0, FILETIME{0, 0x01d00000}); }
  void TearDown() override {
    app::SetThemedImageSource(nullptr);
    platform::UseRealClock();
  }

  void RunFor(int ms) {
    loop_.PostDelayedTask(FROM_HERE, new base::QuitTask, ms);
    loop_.Run();
  }

  base::MessageLoopForUI loop_;
};

TEST_F(LoadingViewTest, PrefersFortyEightPixelsScaledForTheScreen) {
  LoadingView view;
  int size = views::ScaleForScreen(48);
  EXPECT_EQ(gfx::Size(size, size), view.GetPreferredSize());
}

TEST_F(LoadingViewTest, EachPaintTurnsTheImageByFortyFiveDegreesAboutTheViewsCentre) {
  app::SetThemedImageSource(&HalvesImage);
  LoadingView view;
  view.SetBounds(0, 0, 48, 48);
  // Which colour lies 5 pixels left of and above the centre at each paint
  // (0: not checked).
  struct Paint {
    int angle;
    uint16_t left_of_centre;
    uint16_t above_centre;
  } paints[] = {
      {0, kLeft565, 0},  {45, 0, 0},          {90, 0, kLeft565}, {135, 0, 0}, {180, kRight565, 0},
      {225, 0, 0},       {270, 0, kRight565}, {315, 0, 0},       {0, kLeft565, 0},
  };
  for (const Paint& p : paints) {
    SCOPED_TRACE(p.angle);
    ASSERT_EQ(p.angle, view.angle());
    gfx::Canvas canvas(48, 48, false);
    canvas.drawColor(0, SkXfermode::kSrc_Mode);
    view.Paint(&canvas);
    const SkBitmap& pixels = canvas.getDevice()->accessBitmap(false);
    ASSERT_EQ(SkBitmap::kRGB_565_Config, pixels.config());
    if (p.left_of_centre) {
      EXPECT_EQ(p.left_of_centre, *pixels.getAddr16(24 - 5, 24));
    }
    if (p.above_centre) {
      EXPECT_EQ(p.above_centre, *pixels.getAddr16(24, 24 - 5));
    }
    // Nothing outside the image.
    EXPECT_EQ(0u, *pixels.getAddr16(2, 2));
  }
}

// A background given to the view (the sync overlay's dark plate) lies
// behind the image, with or without it.
TEST_F(LoadingViewTest, PaintsItsBackgroundBehindTheImage) {
  const uint16_t kPlate565 = 0x07E0;  // green
  for (bool with_image : {true, false}) {
    SCOPED_TRACE(with_image);
    app::SetThemedImageSource(with_image ? &HalvesImage : &NoImage);
    LoadingView view;
    view.SetBackground(views::Background::CreateSolidBackground(0xFF00FF00));
    view.SetBounds(0, 0, 48, 48);
    gfx::Canvas canvas(48, 48, false);
    canvas.drawColor(0, SkXfermode::kSrc_Mode);
    view.Paint(&canvas);
    const SkBitmap& pixels = canvas.getDevice()->accessBitmap(false);
    EXPECT_EQ(kPlate565, *pixels.getAddr16(2, 2));
    EXPECT_EQ(kPlate565, *pixels.getAddr16(45, 45));
    EXPECT_EQ(with_image ? kLeft565 : kPlate565, *pixels.getAddr16(24 - 5, 24));
  }
}

TEST_F(LoadingViewTest, WithoutTheImageNothingIsDrawnAndTheTimerGoesOn) {
  app::SetThemedImageSource(&NoImage);
  CountingLoadingView view;
  view.SetBounds(0, 0, 48, 48);
  gfx::Canvas canvas(48, 48, false);
  canvas.drawColor(0, SkXfermode::kSrc_Mode);
  view.Paint(&canvas);
  EXPECT_EQ(0u, *canvas.getDevice()->accessBitmap(false).getAddr16(24, 24));
  EXPECT_EQ(0, view.angle());
  RunFor(1000);
  EXPECT_EQ(2, view.repaints);
}

TEST_F(LoadingViewTest, RepaintsEveryHalfSecondWhileShown) {
  views::View parent;
  auto* view = new CountingLoadingView;
  parent.AddChildView(view);
  // Showing and hiding the view repaint it once each besides the ticks.
  struct Step {
    const char* what;
    std::function<void()> change;
    int run_ms;
    int repaints;
    bool ticking;
  } steps[] = {
      {"from construction", [] {}, 1600, 3, true},
      {"hidden", [&] { view->SetVisible(false); }, 2000, 4, false},
      {"shown again: a fresh half second", [&] { view->SetVisible(true); }, 499, 5, true},
      {"its first tick", [] {}, 1, 6, true},
      // A hidden parent is a change that did not start at the view.
      {"parent hidden", [&] { parent.SetVisible(false); }, 500, 7, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    RunFor(s.run_ms);
    EXPECT_EQ(s.repaints, view->repaints);
    EXPECT_EQ(s.ticking, view->IsTicking());
  }
}

}  // namespace
}  // namespace layout
