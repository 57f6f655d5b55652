// The task overlay with real worker threads on a real window: the task runs
// once on its own thread, the overlay is a modal page meanwhile, and the
// overlay's run ends when the worker ends, whichever run is innermost then.
#include "layout/task_progress_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "app/resource_bundle_test_util.h"
#include "base/waitable_event.h"
#include "layout/loading_view.h"
#include "layout/modal_view.h"
#include "layout/page_stack_test_window.h"
#include "platform/kernel/module.h"
#include "platform/kernel/thread.h"
#include "platform/user/dialog.h"
#include "views/widget/test_widget.h"

namespace layout {
namespace {

const base::TimeDelta kPatience = base::TimeDelta::FromSeconds(20);

// Waits for `go` (when given), writes its result, signals `done`. Its
// deletion is recorded on the thread that deletes it.
class ResultTask : public base::Task {
 public:
  ResultTask(int* result, bool* deleted) : result_(result), deleted_(deleted) {}
  ~ResultTask() override { *deleted_ = true; }
  void Run() override {
    ran_on = GetCurrentThreadId();
    if (go && !go->TimedWait(kPatience)) return;
    *result_ = 42;
    done.Signal();
  }

  base::WaitableEvent* go = nullptr;
  base::WaitableEvent done{true, false};
  std::atomic<DWORD> ran_on{0};

 private:
  int* result_;
  bool* deleted_;
};

class TaskProgressViewTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureResourceBundleForTesting();
    window_ = std::make_unique<PageStackTestWindow>();
    RunPendingWork(&loop_);
    nav_ = window_->navigation();
    host_ = new views::View;
    nav_->PushView(host_, false);
  }
  void TearDown() override {
    window_.reset();
    RunPendingWork(&loop_);
  }

  // A task that writes result_ and records its deletion in deleted_; with
  // `wait_for_go` it first waits for go_.
  ResultTask* NewTask(bool wait_for_go) {
    result_ = 0;
    deleted_ = false;
    auto* task = new ResultTask(&result_, &deleted_);
    if (wait_for_go) task->go = &go_;
    return task;
  }

  IdleMessageLoop loop_;
  WindowMessageRunner runner_;
  std::unique_ptr<PageStackTestWindow> window_;
  NavigationView* nav_ = nullptr;
  views::View* host_ = nullptr;
  int result_ = 0;
  bool deleted_ = false;
  base::WaitableEvent go_{true, false};
};

TEST_F(TaskProgressViewTest, RunsTheTaskOnItsOwnThreadBehindTheOverlay) {
  ResultTask* task = NewTask(true);
  TaskProgressView overlay(task, host_);
  // The overlay is parsed from its layout: a loading view in the middle.
  ASSERT_EQ(1, overlay.GetChildViewCount());
  EXPECT_NE(nullptr, dynamic_cast<LoadingView*>(overlay.GetChildViewAt(0)));
  bool overlay_on_top = false;
  DWORD task_thread = 0;
  runner_.Post([&] {
    overlay_on_top = nav_->GetTopView() == &overlay;
    task_thread = task->ran_on.load();
    EXPECT_EQ(gfx::Rect(0, 0, nav_->width(), nav_->height()), overlay.GetBounds());
    go_.Signal();
  });
  EXPECT_TRUE(overlay.Run());
  EXPECT_TRUE(overlay_on_top);
  EXPECT_EQ(42, result_);
  EXPECT_NE(GetCurrentThreadId(), static_cast<DWORD>(task_thread));
  // Joined and deleted before Run returned.
  EXPECT_TRUE(deleted_);
  EXPECT_EQ(nullptr, overlay.GetParent());
  EXPECT_EQ(host_, nav_->GetTopView());
}

TEST_F(TaskProgressViewTest, ATaskThatEndsBeforeTheOverlaysRunStillEndsIt) {
  ResultTask* task = NewTask(false);
  TaskProgressView overlay(task, host_);
  // Pushing the overlay comes after the thread's start and before the run:
  // the task is over by the time the run begins.
  bool finished_first = false;
  window_->contents()->on_page_added = [&](views::View* page) {
    if (page == &overlay) finished_first = task->done.TimedWait(kPatience);
  };
  EXPECT_TRUE(overlay.Run());
  window_->contents()->on_page_added = nullptr;
  EXPECT_TRUE(finished_first);
  EXPECT_EQ(42, result_);
  EXPECT_TRUE(deleted_);
}

TEST_F(TaskProgressViewTest, AWorkerEndingUnderAModalPageEndsTheOverlayOnlyAfterIt) {
  ResultTask* task = NewTask(true);
  TaskProgressView overlay(task, host_);
  // A page opened over the overlay (as from a timer or a window message)
  // waits until the worker has ended and been joined, then quits with 5.
  class QuitWhenJoined : public IdleHandler {
   public:
    explicit QuitWhenJoined(bool* joined) : joined_(joined) {}
    bool OnIdle() override {
      if (armed && *joined_) {
        armed = false;
        base::MessageLoop::current()->QuitWithResult(5);
      }
      return false;
    }
    bool armed = false;

   private:
    bool* joined_;
  } quit_when_joined(&deleted_);
  loop_.AddIdleHandler(&quit_when_joined);
  int page_result = 0;
  runner_.Post([&] {
    views::View page;
    runner_.Post([&] {
      quit_when_joined.armed = true;
      go_.Signal();
    });
    page_result = RunViewModal(nav_, &page);
  });
  EXPECT_TRUE(overlay.Run());
  loop_.RemoveIdleHandler(&quit_when_joined);
  // The page's run ended with its own code, not with the worker's quit.
  EXPECT_EQ(5, page_result);
  EXPECT_EQ(42, result_);
  EXPECT_TRUE(deleted_);
  EXPECT_EQ(host_, nav_->GetTopView());
}

// Ends the platform dialog once the worker's task is done.
base::WaitableEvent* g_go = nullptr;
base::WaitableEvent* g_done = nullptr;

INT_PTR CALLBACK WaitingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  g_go->Signal();
  EndDialog(dialog, g_done->TimedWait(kPatience) ? 1 : 2);
  return 0;
}

TEST_F(TaskProgressViewTest, AWorkerEndingUnderAPlatformDialogEndsTheOverlayAfterIt) {
  ResultTask* task = NewTask(true);
  g_go = &go_;
  g_done = &task->done;
  TaskProgressView overlay(task, host_);
  INT_PTR dialog_result = 0;
  runner_.Post([&] {
    dialog_result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129),
                                    window_->hwnd(), &WaitingDialogProc, 0);
  });
  EXPECT_TRUE(overlay.Run());
  EXPECT_EQ(1, dialog_result);
  EXPECT_EQ(42, result_);
  EXPECT_TRUE(deleted_);
}

TEST_F(TaskProgressViewTest, WithoutAHostOrAPageStackTheTaskNeverRuns) {
  views::TestWidget plain;
  auto* outside = new views::View;
  plain.SetContentsView(outside);
  struct Case {
    const char* name;
    views::View* host;
  } cases[] = {{"no host", nullptr}, {"window without a page stack", outside}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultTask* task = NewTask(false);
    {
      TaskProgressView overlay(task, c.host);
      EXPECT_FALSE(overlay.Run());
      EXPECT_EQ(0u, static_cast<DWORD>(task->ran_on));
      EXPECT_FALSE(deleted_);
      EXPECT_EQ(host_, nav_->GetTopView());
    }
    EXPECT_TRUE(deleted_);
    EXPECT_EQ(0, result_);
  }
}

}  // namespace
}  // namespace layout
