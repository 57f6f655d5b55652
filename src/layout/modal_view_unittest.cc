// Modal pages on a real nested run of the UI loop, and finding the page
// stack from a view.
#include "layout/modal_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/resource_bundle_test_util.h"
#include "base/test_tasks.h"
#include "layout/idle_message_loop.h"
#include "layout/page_stack_test_window.h"
#include "layout/view_animator.h"
#include "platform/kernel/clock.h"
#include "views/widget/test_widget.h"

namespace layout {
namespace {

class ModalViewTest : public PageStackTest {
 protected:
  void SetUp() override {
    PageStackTest::SetUp();
    bottom_ = new RecordingPage;
    nav_->PushView(bottom_, false);
  }

  // Runs `inside` as soon as the nested run has started, from a window
  // message, as a page's button handler would.
  void WhenRunning(std::function<void()> inside) { runner_.Post(std::move(inside)); }

  WindowMessageRunner runner_;
  RecordingPage* bottom_ = nullptr;
};

TEST_F(ModalViewTest, ReturnsTheRunsCodeAndLeavesTheViewDetachedAndAlive) {
  struct Case {
    const char* name;
    std::function<void()> quit;
    int result;
  } cases[] = {
      {"quit with 3", [] { base::MessageLoop::current()->QuitWithResult(3); }, 3},
      {"quit", [] { base::MessageLoop::current()->Quit(); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool deleted = false;
    auto* page = new RecordingPage(&deleted);
    bool was_top = false;
    WhenRunning([&] {
      was_top = nav_->GetTopView() == page;
      c.quit();
    });
    EXPECT_EQ(c.result, RunViewModal(nav_, page));
    EXPECT_TRUE(was_top);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(nullptr, page->GetParent());
    EXPECT_TRUE(page->IsParentOwned());
    EXPECT_EQ(bottom_, nav_->GetTopView());
    delete page;
  }
}

TEST_F(ModalViewTest, AModalPageThatLeftPagesAboveItselfIsStillDetached) {
  struct Case {
    const char* name;
    bool slide;
    int ms_before_quit;
  } cases[] = {
      {"pushed at once", false, 0},
      {"slid in", true, 300},
      {"quit mid-slide", true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool modal_deleted = false;
    auto* modal = new RecordingPage(&modal_deleted);
    auto* above = new RecordingPage;
    WhenRunning([&] {
      base::MessageLoop::current()->QuitWithResult(7);
      ASSERT_TRUE(nav_->PushView(above, c.slide));
      platform::AdvanceVirtualClock(c.ms_before_quit);
      ViewAnimator::Get()->StepNow();
    });
    EXPECT_EQ(7, RunViewModal(nav_, modal));
    EXPECT_FALSE(IsViewAnimationRunning());
    EXPECT_EQ(nullptr, modal->GetParent());
    // The page it pushed stays, now over the page below.
    EXPECT_EQ(above, nav_->GetTopView());
    EXPECT_EQ(2, nav_->GetChildViewCount());
    EXPECT_EQ(gfx::Rect(0, 0, nav_->width(), nav_->height()), above->GetBounds());
    delete modal;
    EXPECT_TRUE(modal_deleted);
    nav_->PopView(above, false, true);
    StopViewAnimation();
  }
}

TEST_F(ModalViewTest, ModalRunsNestAndEachEndsItsOwn) {
  auto* outer = new RecordingPage;
  auto* inner = new RecordingPage;
  int inner_result = 0;
  WhenRunning([&] {
    WhenRunning([] { base::MessageLoop::current()->QuitWithResult(2); });
    inner_result = RunViewModal(nav_, inner);
    EXPECT_EQ(outer, nav_->GetTopView());
    base::MessageLoop::current()->QuitWithResult(1);
  });
  EXPECT_EQ(1, RunViewModal(nav_, outer));
  EXPECT_EQ(2, inner_result);
  EXPECT_EQ(bottom_, nav_->GetTopView());
  delete inner;
  delete outer;
}

TEST_F(ModalViewTest, WithoutAPageStackNothingRuns) {
  RecordingPage page;
  EXPECT_EQ(-1, RunViewModal(nullptr, &page));
  EXPECT_EQ(-1, RunViewModal(nav_, nullptr));
  EXPECT_EQ(nullptr, page.GetParent());
  EXPECT_EQ(bottom_, nav_->GetTopView());
}

TEST_F(ModalViewTest, FindsThePageStackOnlyInAWindowThatHasOne) {
  // Any view of the window finds it.
  auto* deep = new views::View;
  bottom_->AddChildView(deep);
  EXPECT_EQ(nav_, FindNavigationView(deep));
  EXPECT_EQ(nav_, FindNavigationView(nav_));
  // A view in no window, and one in a window whose contents hold no stack.
  views::View loose;
  EXPECT_EQ(nullptr, FindNavigationView(&loose));
  EXPECT_EQ(nullptr, FindNavigationView(nullptr));
  views::TestWidget plain;
  auto* contents = new views::View;
  plain.SetContentsView(contents);
  auto* inside = new views::View;
  contents->AddChildView(inside);
  EXPECT_EQ(nullptr, FindNavigationView(inside));
  // A plain widget whose contents are a host counts too.
  views::TestWidget hosting;
  auto* host = new PageStackContents;
  hosting.SetContentsView(host);
  EXPECT_EQ(host->GetNavigationView(), FindNavigationView(host->GetNavigationView()));
}

}  // namespace
}  // namespace layout
