// The page stack's screens on the headless screen of each size: a slide
// caught half-way, and the task overlay with its loading image over a page.
#include <gtest/gtest.h>

#include <string>

#include "app/resource_bundle_test_util.h"
#include "app/themed_images.h"
#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_canvas.h"
#include "layout/config_parser.h"
#include "layout/idle_message_loop.h"
#include "layout/loading_view.h"
#include "layout/page_stack_test_window.h"
#include "layout/screen_test_util.h"
#include "layout/task_progress_view.h"
#include "layout/view_animator.h"
#include "platform/display/screen.h"
#include "platform/kernel/clock.h"
#include "platform/storage/file_test_support.h"
#include "testing/child_process.h"
#include "views/screen_metrics.h"

namespace layout {
namespace {

const SkColor kPageAColour = 0xFFD8E4F8;
const SkColor kPageBColour = 0xFFF4F0E0;

const char16_t kPageA[] =
    u"<root layout=\"vertical\" background=\"#d8e4f8\">"
    u"<label layout_width=\"fill_parent\" layout_height=\"30\" font_size=\"16\" alignment=\"center\""
    u" background=\"#3080f0\" font_color=\"#ffffff\"><text>联系人 Contacts</text></label>"
    u"<label layout_width=\"fill_parent\" layout_height=\"40\" pad_left=\"8\"><text>张三</text></label>"
    u"<label layout_width=\"fill_parent\" layout_height=\"40\" pad_left=\"8\"><text>李四</text></label>"
    u"</root>";

const char16_t kPageB[] =
    u"<root layout=\"vertical\" background=\"#f4f0e0\">"
    u"<label layout_width=\"fill_parent\" layout_height=\"30\" font_size=\"16\" alignment=\"center\""
    u" background=\"#30a060\" font_color=\"#ffffff\"><text>详情 Details</text></label>"
    u"<label layout_width=\"fill_parent\" layout_height=\"40\" pad_left=\"8\"><text>13800000000</text></label>"
    u"</root>";

// Eight white bars round the centre, fading behind the leading one, as the
// theme's image draws them.
SkBitmap* SpinnerImage(const std::u16string& name) {
  static SkBitmap image;
  if (name != u"dynamic") return nullptr;
  if (image.empty()) {
    const int size = views::ScaleForScreen(32);
    image.setConfig(SkBitmap::kARGB_8888_Config, size, size);
    image.allocPixels();
    image.eraseColor(0);
    SkCanvas canvas(image);
    const SkScalar c = SkIntToScalar(size) / 2;
    const SkScalar s = SkIntToScalar(size) / 32;
    for (int i = 0; i < 8; ++i) {
      SkPaint paint;
      paint.setAntiAlias(true);
      paint.setColor(SkColorSetARGB(64 + i * 27, 255, 255, 255));
      canvas.save();
      canvas.translate(c, c);
      canvas.rotate(SkIntToScalar(i * 45));
      SkRect bar = SkRect::MakeLTRB(-1.5f * s, -14 * s, 1.5f * s, -6 * s);
      canvas.drawRoundRect(bar, 1.5f * s, 1.5f * s, paint);
      canvas.restore();
    }
  }
  return &image;
}

class Page : public views::View {};

views::View* BuildPage(const char16_t* layout) {
  auto* page = new Page;
  ConfigParser parser(page);
  parser.Parse(layout);
  return page;
}

class IdleTask : public base::Task {
 public:
  void Run() override {}
};

// Saves argv[1]/slide.png half-way through a page's slide in, and
// argv[1]/loading.png with the task overlay over the new page.
WUZO_CHILD_MAIN(page_stack_screens) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  app::SetThemedImageSource(&SpinnerImage);
  platform::UseVirtualClock(0, FILETIME{0, 0x01d00000});
  IdleMessageLoop loop;
  {
    PageStackTestWindow window;
    RunPendingWork(&loop);
    NavigationView* nav = window.navigation();
    nav->PushView(BuildPage(kPageA), false);
    views::View* b = BuildPage(kPageB);
    if (!nav->PushView(b, true)) return 3;
    platform::AdvanceVirtualClock(ViewAnimator::kDurationMs / 2);
    ViewAnimator::Get()->StepNow();
    RunPendingWork(&loop);
    if (!platform::SaveScreenPng(out + "/slide.png")) return 4;
    platform::AdvanceVirtualClock(ViewAnimator::kDurationMs);
    ViewAnimator::Get()->StepNow();

    TaskProgressView overlay(new IdleTask, b);
    overlay.SetParentOwned(false);
    nav->PushView(&overlay, false);
    RunPendingWork(&loop);
    // One tick of the loading image: it shows turned by 45 degrees.
    platform::AdvanceVirtualClock(LoadingView::kTickMs);
    RunPendingWork(&loop);
    if (!platform::SaveScreenPng(out + "/loading.png")) return 5;
    nav->DetachView(&overlay);
  }
  RunPendingWork(&loop);
  return 0;
}

// `over` with alpha `alpha` drawn on the opaque `under`.
SkColor Blend(SkColor over, int alpha, SkColor under) {
  SkColor out = 0xFF000000;
  for (int shift : {0, 8, 16}) {
    int o = (over >> shift) & 0xFF;
    int u = (under >> shift) & 0xFF;
    out |= static_cast<SkColor>((o * alpha + u * (255 - alpha)) / 255) << shift;
  }
  return out;
}

TEST(PageStackScreenTest, HalfWayThroughASlideAndTheTaskOverlay) {
  for (const ScreenCase& c : kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder folder;
    ASSERT_TRUE(folder.valid());
    ASSERT_EQ(0, wuzo_testing::RunChild("page_stack_screens", {folder.Native()},
                                        {{"WUZO_SCREEN", c.screen}}));
    const int w = c.width, h = c.height;
    SkBitmap slide;
    ASSERT_TRUE(ReadSavedScreen(folder, "slide.png", std::string("slide_") + c.screen + ".png", &slide));
    ASSERT_EQ(w, slide.width());
    ASSERT_EQ(h, slide.height());
    // The old page's right half on the left, the new page's left half on
    // the right.
    EXPECT_TRUE(NearColour(*slide.getAddr32(w / 4, h - 10), kPageAColour));
    EXPECT_TRUE(NearColour(*slide.getAddr32(3 * w / 4, h - 10), kPageBColour));

    SkBitmap loading;
    ASSERT_TRUE(
        ReadSavedScreen(folder, "loading.png", std::string("loading_") + c.screen + ".png", &loading));
    ASSERT_EQ(w, loading.width());
    // The grey veil over the whole page, the image's bars in the middle.
    EXPECT_TRUE(NearColour(*loading.getAddr32(2, h - 3), Blend(0xFF7F7F7F, 0x7F, kPageBColour)));
    int bright = 0;
    const int reach = 14 * c.scale;
    for (int y = h / 2 - reach; y <= h / 2 + reach; ++y) {
      for (int x = w / 2 - reach; x <= w / 2 + reach; ++x) {
        if ((*loading.getAddr32(x, y) & 0xFF) > 0xF0) ++bright;
      }
    }
    EXPECT_GT(bright, 20 * c.scale * c.scale);
  }
}

}  // namespace
}  // namespace layout
