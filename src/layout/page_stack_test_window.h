// A top-level window with a page stack, for tests of what runs on the main
// window's navigation view: its contents view is a NavigationHost whose
// NavigationView fills it, and it is the application's current top-level
// window while it lives.
#ifndef WUZO_LAYOUT_PAGE_STACK_TEST_WINDOW_H_
#define WUZO_LAYOUT_PAGE_STACK_TEST_WINDOW_H_

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "layout/idle_message_loop.h"
#include "layout/navigation_host.h"
#include "layout/navigation_view.h"
#include "layout/view_animator.h"
#include "platform/kernel/clock.h"
#include "views/fill_layout.h"
#include "views/screen_metrics.h"
#include "views/window/non_client_view.h"
#include "views/window/window_delegate.h"
#include "views/window/window_win.h"

namespace layout {

// A page that records its deletion.
class RecordingPage : public views::View {
 public:
  explicit RecordingPage(bool* deleted = nullptr) : deleted_(deleted) {}
  ~RecordingPage() override {
    if (deleted_) *deleted_ = true;
  }

 private:
  bool* deleted_;
};

class PageStackContents : public views::View, public NavigationHost {
 public:
  PageStackContents() : navigation_(new NavigationView) {
    SetLayoutManager(new views::FillLayout);
    AddChildView(navigation_);
  }
  NavigationView* GetNavigationView() override { return navigation_; }

  void ViewHierarchyChanged(bool is_add, views::View* parent, views::View* child) override {
    if (is_add && parent == navigation_ && on_page_added) on_page_added(child);
  }

  // Told of every page the stack gains, once it is a child.
  std::function<void(views::View*)> on_page_added;

 private:
  NavigationView* navigation_;
};

class PageStackTestWindow : public views::WindowDelegate {
 public:
  // A full-screen window, shown, as the application shows its stages.
  PageStackTestWindow() : contents_(new PageStackContents) {
    window_ = new views::WindowWin(this);
    window_->GetNonClientView()->SetFrameView(window_->CreateFrameViewForWindow());
    window_->Init(nullptr, gfx::Rect(0, 0, 100, 100));
    window_->SetFullscreen(true);
    window_->Show();
    views::SetCurrentTopWindow(window_);
  }
  ~PageStackTestWindow() override {
    if (views::GetCurrentTopWindow() == window_) views::SetCurrentTopWindow(nullptr);
    if (window_) window_->CloseNow();
  }

  views::View* GetContentsView() override { return contents_; }
  void DeleteDelegate() override { window_ = nullptr; }

  views::WindowWin* window() const { return window_; }
  HWND hwnd() const { return window_->GetNativeWindow(); }
  PageStackContents* contents() const { return contents_; }
  NavigationView* navigation() const { return contents_->GetNavigationView(); }

 private:
  PageStackContents* contents_;
  views::WindowWin* window_ = nullptr;
};

// Runs code from a window message, as a button handler runs: unlike a task,
// it may run a nested loop that runs tasks. Posted to a hidden window of the
// UI thread; whichever run is innermost then dispatches it.
class WindowMessageRunner {
 public:
  WindowMessageRunner() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &WndProc;
      wc.lpszClassName = u"WuzoLayoutTestRunner";
      RegisterClassW(&wc);
      registered = true;
    }
    hwnd_ = CreateWindowW(u"WuzoLayoutTestRunner", nullptr, WS_POPUP, 0, 0, 0, 0, nullptr,
                          nullptr, nullptr, nullptr);
  }
  ~WindowMessageRunner() { DestroyWindow(hwnd_); }
  WindowMessageRunner(const WindowMessageRunner&) = delete;
  WindowMessageRunner& operator=(const WindowMessageRunner&) = delete;

  void Post(std::function<void()> code) {
    PostMessageW(hwnd_, kRun, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(code))));
  }

 private:
  static constexpr UINT kRun = WM_APP + 77;

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kRun) return DefWindowProcW(hwnd, message, wparam, lparam);
    std::unique_ptr<std::function<void()>> code(reinterpret_cast<std::function<void()>*>(lparam));
    (*code)();
    return 0;
  }

  HWND hwnd_;
};

// Runs `loop` until the tasks and messages that are due now are done.
inline void RunPendingWork(base::MessageLoop* loop) {
  loop->PostTask(FROM_HERE, new base::QuitTask);
  loop->Run();
}

// A fixture with the page stack window on the UI thread's idle loop, under
// the virtual clock.
class PageStackTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureResourceBundleForTesting();
    platform::UseVirtualClock(0, FILETIME{0, 0x01d00000});
    window_ = std::make_unique<PageStackTestWindow>();
    RunPendingWork(&loop_);
    nav_ = window_->navigation();
  }
  void TearDown() override {
    // The animator outlives every test: no run may reach into the next one.
    StopViewAnimation();
    window_.reset();
    RunPendingWork(&loop_);
    platform::UseRealClock();
  }

  IdleMessageLoop loop_;
  std::unique_ptr<PageStackTestWindow> window_;
  NavigationView* nav_ = nullptr;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_PAGE_STACK_TEST_WINDOW_H_
