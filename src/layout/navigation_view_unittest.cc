// The page stack and the shared view animator, on a real window under the
// virtual clock; slides are stepped by hand.
#include "layout/navigation_view.h"

#include <gtest/gtest.h>

#include <string>

#include "app/resource_bundle_test_util.h"
#include "layout/page_stack_test_window.h"
#include "layout/view_animation_group.h"
#include "layout/view_animator.h"
#include "platform/kernel/clock.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "views/controls/button/text_button.h"

namespace layout {
namespace {

// Counts presses so a test can tell whether a tap reached the button.
class Clicks : public views::ButtonListener {
 public:
  void ButtonPressed(views::Button* /*sender*/, const views::Event& /*event*/) override {
    ++count;
  }
  int count = 0;
};

// Runs on PageStackTest's window and its page stack nav_; every expected page rectangle is built
// from w_ and h_, read once here.
class NavigationViewTest : public PageStackTest {
 protected:
  void SetUp() override {
    PageStackTest::SetUp();
    w_ = nav_->width();
    h_ = nav_->height();
    ASSERT_GT(w_, 0);
  }

  // Moves virtual time by `ms` and shows one frame of the running slide.
  void StepBy(int ms) {
    platform::AdvanceVirtualClock(ms);
    ViewAnimator::Get()->StepNow();
  }

  // A pen down and up at one screen point, then the pending loop work, so the press is handled
  // before the caller checks the count.
  void Tap(int x, int y) {
    POINT point{x, y};
    platform::InjectPen(platform::PenAction::kDown, point);
    platform::InjectPen(platform::PenAction::kUp, point);
    RunPendingWork(&loop_);
  }

  // The page stack's size: the whole screen.
  int w_ = 0;
  int h_ = 0;
};

TEST_F(NavigationViewTest, PushAndPopWithoutSlideAreImmediate) {
  // Every mix of the unused animate_wish and delete_view; with no slide either way, delete_view
  // alone decides the deletion, and an undeleted page must come back detached for the test to
  // delete.
  struct Case {
    bool animate_wish;
    bool delete_view;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  auto* bottom = new RecordingPage;
  ASSERT_TRUE(nav_->PushView(bottom, false));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.animate_wish << c.delete_view);
    bool deleted = false;
    auto* page = new RecordingPage(&deleted);
    ASSERT_TRUE(nav_->PushView(page, false));
    EXPECT_EQ(page, nav_->GetTopView());
    EXPECT_EQ(gfx::Rect(0, 0, w_, h_), page->GetBounds());
    EXPECT_FALSE(IsViewAnimationRunning());
    nav_->PopView(page, c.animate_wish, c.delete_view);
    EXPECT_FALSE(IsViewAnimationRunning());
    EXPECT_EQ(bottom, nav_->GetTopView());
    EXPECT_EQ(c.delete_view, deleted);
    if (!deleted) {
      EXPECT_EQ(nullptr, page->GetParent());
      delete page;
    }
  }
}

TEST_F(NavigationViewTest, SlideInAndOutMoveBothPagesAndBlockInputMeanwhile) {
  auto* bottom = new RecordingPage;
  nav_->PushView(bottom, false);
  Clicks clicks;
  bool deleted = false;
  auto* page = new RecordingPage(&deleted);
  auto* button = new views::TextButton(&clicks, u"OK");
  button->SetBounds(0, 0, w_, 40);
  page->AddChildView(button);

  ASSERT_TRUE(nav_->PushView(page, true));
  EXPECT_EQ(page, nav_->GetTopView());
  // The slide takes 300 ms: after 150 ms each page has moved half a width, e.g. with w_ = 240 the
  // new page is at 120 and the old at -120; at 300 ms both reach their ends and the animation
  // stops.
  struct Frame {
    int ms;
    int page_x;
    int bottom_x;
    bool running;
  } slide_in[] = {{0, w_, 0, true}, {150, w_ / 2, -w_ / 2, true}, {150, 0, -w_, false}};
  for (const Frame& f : slide_in) {
    SCOPED_TRACE(f.page_x);
    if (f.ms) StepBy(f.ms);
    EXPECT_EQ(gfx::Rect(f.page_x, 0, w_, h_), page->GetBounds());
    EXPECT_EQ(gfx::Rect(f.bottom_x, 0, w_, h_), bottom->GetBounds());
    EXPECT_EQ(f.running, IsViewAnimationRunning());
    // The window is disabled exactly while the animation runs, which is what refuses the tap
    // mid-slide.
    EXPECT_EQ(!f.running, IsWindowEnabled(window_->hwnd()) != FALSE);
    // Mid-slide the button is half on screen; a tap on it is refused.
    if (f.page_x == w_ / 2) {
      Tap(w_ / 2 + 10, 10);
      EXPECT_EQ(0, clicks.count);
    }
  }
  gfx::Point on_button(10, 10);
  // The page now sits at x 0, so a point on the button is converted to screen coordinates for the
  // tap.
  views::View::ConvertPointToScreen(button, &on_button);
  Tap(on_button.x(), on_button.y());
  EXPECT_EQ(1, clicks.count);

  // Out again, whatever the pop asks for; the page is deleted at the end.
  nav_->PopView(page, false, false);
  // The pop starts its slide at once and disables the window again; the page stays attached until
  // the completion deletes it at 300 ms.
  EXPECT_FALSE(IsWindowEnabled(window_->hwnd()));
  StepBy(150);
  EXPECT_EQ(gfx::Rect(w_ / 2, 0, w_, h_), page->GetBounds());
  EXPECT_EQ(gfx::Rect(-w_ / 2, 0, w_, h_), bottom->GetBounds());
  EXPECT_FALSE(deleted);
  StepBy(150);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(bottom, nav_->GetTopView());
  EXPECT_EQ(gfx::Rect(0, 0, w_, h_), bottom->GetBounds());
  EXPECT_TRUE(IsWindowEnabled(window_->hwnd()));
}

TEST_F(NavigationViewTest, ASlideDuringASlideIsRefusedAndLeavesTheStackAlone) {
  auto* bottom = new RecordingPage;
  nav_->PushView(bottom, false);
  auto* sliding = new RecordingPage;
  ASSERT_TRUE(nav_->PushView(sliding, true));
  bool deleted = false;
  auto* refused = new RecordingPage(&deleted);
  // The caller keeps a refused page.
  EXPECT_FALSE(nav_->PushView(refused, true));
  // The second Create is refused while the first group runs, so PushView returns before adding the
  // page.
  EXPECT_FALSE(deleted);
  EXPECT_EQ(nullptr, refused->GetParent());
  EXPECT_EQ(2, nav_->GetChildViewCount());
  delete refused;
  // A pop during the slide leaves the page and its way out as they were.
  nav_->PopView(sliding, false, true);
  // The pop's group was refused, so the page stays on top with its slide mark kept.
  EXPECT_EQ(sliding, nav_->GetTopView());
  StepBy(300);
  EXPECT_FALSE(IsViewAnimationRunning());
  bool sliding_deleted = false;
  // Now it leaves, still with the slide its push recorded.
  auto* probe = new RecordingPage(&sliding_deleted);
  // The probe is owned by the sliding page, so its flag reports that page's deletion.
  sliding->AddChildView(probe);
  nav_->PopView(sliding, false, false);
  EXPECT_TRUE(IsViewAnimationRunning());
  StepBy(300);
  EXPECT_TRUE(sliding_deleted);
  EXPECT_EQ(bottom, nav_->GetTopView());
}

TEST_F(NavigationViewTest, ASlideWithoutANeighbourPageFallsBackToAnImmediateChange) {
  // Nothing to cover: the first page comes at once.
  bool deleted = false;
  auto* only = new RecordingPage(&deleted);
  ASSERT_TRUE(nav_->PushView(only, true));
  EXPECT_FALSE(IsViewAnimationRunning());
  EXPECT_EQ(gfx::Rect(0, 0, w_, h_), only->GetBounds());
  // A page pushed with the slide whose page below went away leaves at once.
  auto* top = new RecordingPage;
  ASSERT_TRUE(nav_->PushView(top, true));
  StepBy(300);
  // Detaching the page below leaves top, marked as slid in, alone; its pop then has nothing to
  // uncover and deletes it at once.
  nav_->DetachView(only);
  delete only;
  EXPECT_TRUE(deleted);
  bool top_deleted = false;
  top->AddChildView(new RecordingPage(&top_deleted));
  nav_->PopView(top, true, true);
  EXPECT_FALSE(IsViewAnimationRunning());
  EXPECT_TRUE(top_deleted);
  EXPECT_EQ(0, nav_->GetChildViewCount());
}

TEST_F(NavigationViewTest, APlainChildPopsAtOnceAndPopOfANonTopPageDoesNothing) {
  // The main window adds its first page as a plain child, without a push.
  auto* first = new RecordingPage;
  nav_->AddChildView(first);
  auto* second = new RecordingPage;
  nav_->PushView(second, true);
  StepBy(300);
  // first is not the top page here, so this pop is ignored.
  nav_->PopView(first, false, true);
  EXPECT_EQ(2, nav_->GetChildViewCount());
  nav_->PopView(second, false, false);
  StepBy(300);
  EXPECT_EQ(first, nav_->GetTopView());
  // first never carried a slide mark, so it leaves at once despite animate_wish, and delete_view
  // false leaves it for the test to delete.
  nav_->PopView(first, true, false);
  EXPECT_FALSE(IsViewAnimationRunning());
  EXPECT_EQ(0, nav_->GetChildViewCount());
  delete first;
}

TEST_F(NavigationViewTest, LayoutBringsBackUncoveredPagesAndKeepsSlidOutOnesAside) {
  auto* a = new RecordingPage;
  auto* b = new RecordingPage;
  auto* c = new RecordingPage;
  nav_->PushView(a, false);
  nav_->PushView(b, true);
  StepBy(300);
  // c comes at once; Layout keeps a at -w_, where b's slide left it, because a is not the top page
  // and lies left of 0.
  nav_->PushView(c, false);
  EXPECT_EQ(gfx::Rect(-w_, 0, w_, h_), a->GetBounds());
  EXPECT_EQ(gfx::Rect(0, 0, w_, h_), b->GetBounds());
  // b leaves at once; a, slid out to the left, is the top page again.
  nav_->PopView(c, false, true);
  nav_->DetachView(b);
  delete b;
  // With a on top again, Layout puts it back at 0 although its x was negative.
  EXPECT_EQ(gfx::Rect(0, 0, w_, h_), a->GetBounds());
}

TEST_F(NavigationViewTest, StoppingASlideSnapsToTheEndAndRunsTheCompletion) {
  auto* bottom = new RecordingPage;
  nav_->PushView(bottom, false);
  auto* page = new RecordingPage;
  nav_->PushView(page, true);
  StepBy(300);
  bool deleted = false;
  page->AddChildView(new RecordingPage(&deleted));
  nav_->PopView(page, false, false);
  // Only a third of the 300 ms slide has passed, so the completion has not run.
  StepBy(100);
  EXPECT_FALSE(deleted);
  // Stopping snaps the pages to their end bounds, runs the completion that deletes the page and
  // its probe, and enables the window again.
  StopViewAnimation();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(gfx::Rect(0, 0, w_, h_), bottom->GetBounds());
  EXPECT_TRUE(IsWindowEnabled(window_->hwnd()));
}

// A completion that records what it was given.
void RecordCompletion(void* context, void* argument) {
  *static_cast<std::string*>(argument) += static_cast<const char*>(context);
}

TEST_F(NavigationViewTest, AnEmptyGroupDisablesTheWindowForItsWholeRun) {
  std::string log;
  static const char kContext[] = "done";
  ViewAnimationGroup* group = ViewAnimationGroup::Create(const_cast<char*>(kContext));
  ASSERT_NE(nullptr, group);
  // The completion receives the context given to Create and the argument given here, so the log
  // becomes the context text.
  group->SetCompletion(&RecordCompletion, &log);
  group->Start();
  // Only one group exists at a time: a second Create returns null while this one runs.
  EXPECT_EQ(nullptr, ViewAnimationGroup::Create(nullptr));
  // A group without animations still runs the full 300 ms: one millisecond short, the window is
  // still disabled and the completion has not run.
  StepBy(299);
  EXPECT_FALSE(IsWindowEnabled(window_->hwnd()));
  EXPECT_EQ("", log);
  StepBy(1);
  EXPECT_TRUE(IsWindowEnabled(window_->hwnd()));
  EXPECT_EQ("done", log);
}

TEST_F(NavigationViewTest, TheWindowDisabledAtTheStartIsTheOneEnabledAtTheEnd) {
  // Each case sets which window is top when the group starts, whether another becomes top
  // meanwhile, and whether the window was disabled already.
  struct Case {
    const char* name;
    bool top_at_start;
    bool other_top_meanwhile;
    bool disabled_before;
  } cases[] = {
      {"top window changes", true, true, false},
      {"no top window", false, false, false},
      {"already disabled", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageStackTestWindow other;
    views::SetCurrentTopWindow(c.top_at_start ? window_->window() : nullptr);
    if (c.disabled_before) EnableWindow(window_->hwnd(), FALSE);
    ViewAnimationGroup::Create(nullptr)->Start();
    if (c.other_top_meanwhile) views::SetCurrentTopWindow(other.window());
    // After Start the window is disabled when it was top at the start or was disabled beforehand.
    EXPECT_EQ(c.top_at_start || c.disabled_before, IsWindowEnabled(window_->hwnd()) == FALSE);
    StepBy(300);
    // At the end only a window the start disabled is enabled again: one disabled beforehand stays
    // disabled, and the window that became top meanwhile stays enabled.
    EXPECT_EQ(c.disabled_before, IsWindowEnabled(window_->hwnd()) == FALSE);
    EXPECT_TRUE(IsWindowEnabled(other.hwnd()));
    // Enabled by hand so the next case starts from an enabled window.
    EnableWindow(window_->hwnd(), TRUE);
  }
  // Leaves the test window as the top window again.
  views::SetCurrentTopWindow(window_->window());
}

}  // namespace
}  // namespace layout
