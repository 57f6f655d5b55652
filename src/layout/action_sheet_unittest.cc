// The action sheet on a real page stack under the virtual clock; slides are
// stepped by hand.
#include "layout/action_sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/gfx/codec/png_codec.h"
#include "app/resource_bundle_test_util.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/navigation_view.h"
#include "layout/page_stack_test_window.h"
#include "layout/view_animation_group.h"
#include "layout/view_animator.h"
#include "platform/display/screen.h"
#include "platform/kernel/clock.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/input.h"
#include "testing/child_process.h"
#include "views/background.h"
#include "views/controls/button/text_button.h"
#include "views/controls/label.h"
#include "views/screen_metrics.h"

namespace layout {
namespace {

// A sheet that records its deletion.
class Sheet : public ActionSheet {
 public:
  // `deleted_` points at a flag the fixture owns, so it stays readable after the sheet is gone.
  Sheet(ActionSheetListener* listener, bool* deleted)
      : ActionSheet(u"分享", u"取消", listener), deleted_(deleted) {}
  ~Sheet() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

class Listener : public ActionSheetListener {
 public:
  void OnActionSheetItem(const std::u16string& id, bool* handled) override {
    ids.push_back(id);
    // Mirrors the handled path: the listener pops and deletes the sheet and sets `*handled`, after
    // which ButtonPressed must not touch the sheet.
    if (handle && sheet) {
      // As the contacts page does: it takes the sheet away itself.
      static_cast<NavigationView*>(sheet->GetParent())->PopView(sheet, false, true);
      *handled = true;
    }
  }
  std::vector<std::u16string> ids;
  bool handle = false;
  ActionSheet* sheet = nullptr;
};

class ActionSheetTest : public PageStackTest {
 protected:
  void SetUp() override {
    PageStackTest::SetUp();
    // A base page goes on first so that the sheet is pushed above it. The sheet then has sms, mail
    // and cancel, three rows.
    nav_->PushView(new views::View, false);
    sheet_ = new Sheet(&listener_, &deleted_);
    sheet_->AddItem(u"短信", u"sms");
    sheet_->AddItem(u"邮件", u"mail");
    listener_.sheet = sheet_;
  }
  void RunSlide() {
    // The clock moves 50 ms past the slide's length, so one step finishes the slide.
    // RunPendingWork then runs whatever the step queued, such as FinishClose.
    platform::AdvanceVirtualClock(ViewAnimator::kDurationMs + 50);
    ViewAnimator::Get()->StepNow();
    RunPendingWork(&loop_);
  }
  views::Button* ButtonAt(int index) {
    return static_cast<views::Button*>(sheet_->list()->GetChildViewAt(index));
  }
  void Press(int index) {
    // ButtonPressed ignores the event, so its type and position do not matter.
    views::MouseEvent event(views::Event::ET_MOUSE_RELEASED, 1, 1,
                            views::Event::EF_LEFT_BUTTON_DOWN);
    sheet_->ButtonPressed(ButtonAt(index), event);
  }
  gfx::Rect Resting() const {
    // Three rows (two choices and cancel) of 30 scaled units, along the bottom edge of the
    // navigation view.
    const int h = 3 * views::ScaleForScreen(30);
    return gfx::Rect(0, nav_->height() - h, nav_->width(), h);
  }

  Listener listener_;
  Sheet* sheet_ = nullptr;
  bool deleted_ = false;
};

TEST_F(ActionSheetTest, ChoicesStackAboveCancelAndSlideUpIntoPlace) {
  EXPECT_EQ(3 * views::ScaleForScreen(30), sheet_->sheet_height());
  sheet_->Show(nav_);
  EXPECT_EQ(sheet_, nav_->GetTopView());
  EXPECT_EQ(sheet_->GetBounds(), nav_->GetLocalBounds(true));
  gfx::Rect start = Resting();
  // 100 is the sheet's slide distance: the list starts that far above its resting place.
  start.Offset(0, -100);
  EXPECT_EQ(start, sheet_->list()->GetBounds());
  RunSlide();
  EXPECT_EQ(Resting(), sheet_->list()->GetBounds());
  const std::u16string ids[] = {u"sms", u"mail", u"cancel"};
  ASSERT_EQ(3, sheet_->list()->GetChildViewCount());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ids[i], ButtonAt(i)->GetStringId());
}

TEST_F(ActionSheetTest, AnUnhandledChoiceSlidesTheSheetAwayAndDeletesIt) {
  sheet_->Show(nav_);
  RunSlide();
  Press(2);
  EXPECT_EQ(std::vector<std::u16string>{u"cancel"}, listener_.ids);
  EXPECT_FALSE(deleted_);
  // Half the slide's length: the list has moved down but the sheet is not yet deleted.
  platform::AdvanceVirtualClock(ViewAnimator::kDurationMs / 2);
  ViewAnimator::Get()->StepNow();
  EXPECT_GT(sheet_->list()->y(), Resting().y());
  RunSlide();
  EXPECT_TRUE(deleted_);
  EXPECT_NE(static_cast<views::View*>(sheet_), nav_->GetTopView());
}

TEST_F(ActionSheetTest, AHandledChoiceLeavesTheSheetToTheListener) {
  sheet_->Show(nav_);
  RunSlide();
  listener_.handle = true;
  Press(0);
  EXPECT_EQ(std::vector<std::u16string>{u"sms"}, listener_.ids);
  EXPECT_TRUE(deleted_);
  // No slide was started for the deleted sheet.
  ViewAnimationGroup* group = ViewAnimationGroup::Create(nullptr);
  EXPECT_NE(nullptr, group);
  delete group;
}

TEST_F(ActionSheetTest, AChoiceDuringAnotherSlideKeepsTheSheetOpen) {
  sheet_->Show(nav_);
  RunSlide();
  ViewAnimationGroup* other = ViewAnimationGroup::Create(nullptr);
  ASSERT_NE(nullptr, other);
  // Keeps a slide running, so the sheet's own Create returns null during the press below.
  other->Start();
  Press(1);
  // The list was placed at rest instead of sliding, and the sheet stays open.
  EXPECT_EQ(Resting(), sheet_->list()->GetBounds());
  // Lets the other group run out, so the second press can start the closing slide.
  RunSlide();
  EXPECT_FALSE(deleted_);
  Press(1);
  RunSlide();
  EXPECT_TRUE(deleted_);
  // The listener heard both presses, including the one that did not close the sheet.
  EXPECT_EQ((std::vector<std::u16string>{u"mail", u"mail"}), listener_.ids);
}

TEST_F(ActionSheetTest, ShownDuringAnotherSlideTheListIsPlacedAtOnce) {
  ViewAnimationGroup* other = ViewAnimationGroup::Create(nullptr);
  ASSERT_NE(nullptr, other);
  other->Start();
  sheet_->Show(nav_);
  // With another group running, Show places the list at rest at once instead of sliding it in.
  EXPECT_EQ(Resting(), sheet_->list()->GetBounds());
  RunSlide();
}

// A page under a shown sheet, saved as argv[1]/sheet.png.
WUZO_CHILD_MAIN(action_sheet_screen) {
  // Each failure gets its own exit code (2 for a missing folder, 5 for a failed save), so the
  // parent's check shows which step failed.
  if (argc < 2) return 2;
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  platform::UseVirtualClock(0, FILETIME{0, 0x01d00000});
  base::MessageLoopForUI loop;
  auto window = std::make_unique<PageStackTestWindow>();
  RunPendingWork(&loop);
  auto* page = new views::Label(u"联系人 Contacts");
  page->SetBackground(views::Background::CreateSolidBackground(0xFFFFFFFF));
  window->navigation()->PushView(page, false);
  Listener listener;
  auto* sheet = new ActionSheet(u"分享", u"取消 Cancel", &listener);
  sheet->AddItem(u"短信 SMS", u"sms");
  sheet->AddItem(u"邮件 Mail", u"mail");
  sheet->Show(window->navigation());
  platform::AdvanceVirtualClock(ViewAnimator::kDurationMs + 50);
  ViewAnimator::Get()->StepNow();
  RunPendingWork(&loop);
  // Pending platform work is run out before the screen is saved.
  platform::RunUntilIdle();
  bool saved = platform::SaveScreenPng(std::string(argv[1]) + "/sheet.png");
  // The window is destroyed and its remaining work run before the child returns.
  window.reset();
  RunPendingWork(&loop);
  return saved ? 0 : 5;
}

TEST(ActionSheetScreenTest, TheSheetDimsThePageAndRestsAtTheBottom) {
  for (const char* size : {"240x320", "480x800"}) {
    SCOPED_TRACE(size);
    platform::ScopedTestFolder folder;
    ASSERT_TRUE(folder.valid());
    ASSERT_EQ(0, wuzo_testing::RunChild("action_sheet_screen", {folder.Native()},
                                        {{"WUZO_SCREEN", size}}));
    std::string png = folder.Read("sheet.png");
    SkBitmap screen;
    ASSERT_TRUE(gfx::PNGCodec::Decode(reinterpret_cast<const unsigned char*>(png.data()),
                                      png.size(), &screen));
    // Screens 480 or more wide are taken as scale 2, matching the 90 * scale list height below.
    const int scale = screen.width() >= 480 ? 2 : 1;
    // The white page shows through grey; the list is black behind its buttons.
    uint32_t dimmed = *screen.getAddr32(2, 2) & 0xFFFFFF;
    EXPECT_LT(dimmed & 0xFF, 0xF0u);
    EXPECT_GT(dimmed & 0xFF, 0x80u);
    // Two pixels inside the top of the list: 90 * scale is its three 30-unit rows. At 240x320 this
    // reads y 232.
    uint32_t list = *screen.getAddr32(2, screen.height() - 90 * scale + 2) & 0xFFFFFF;
    EXPECT_EQ(0u, list);
    if (const char* keep = std::getenv("WUZO_KEEP_SCREEN_PNG")) {
      // Copies of the screenshots are kept only when WUZO_KEEP_SCREEN_PNG names a folder.
      std::ofstream(std::string(keep) + "/action_sheet_" + size + ".png", std::ios::binary) << png;
    }
  }
}

}  // namespace
}  // namespace layout
