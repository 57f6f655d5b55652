// The program's main window: hosts every screen in its page stack, receives
// the messages contact synchronisation and a second program instance send,
// and applies contact-change notices a few at a time once a synchronisation
// has ended. Its close box only minimises it.
#ifndef WUZO_SHELL_WUZO_WINDOW_H_
#define WUZO_SHELL_WUZO_WINDOW_H_

#include <cstdint>
#include <deque>

#include "layout/idle_message_loop.h"
#include "layout/navigation_host.h"
#include "page_kit/sync_observer.h"
#include "shell/ddraw_window.h"
#include "views/view.h"

namespace layout {
class NavigationView;
}

namespace shell {

// The main window's contents: the page stack, the main tab view at its
// bottom, filling the whole contents area. Every view of the window finds
// the stack through it (layout::FindNavigationView).
class MainContentsView : public views::View, public layout::NavigationHost {
 public:
  MainContentsView();
  ~MainContentsView() override;

  layout::NavigationView* navigation_view() const { return navigation_view_; }

  // layout::NavigationHost:
  layout::NavigationView* GetNavigationView() override { return navigation_view_; }

  // views::View:
  void Layout() override;

 private:
  layout::NavigationView* navigation_view_;
};

class WuzoWindow : public DDrawWindow,
                   public layout::IdleHandler,
                   public page_kit::SyncObserverHost {
 public:
  // At most this many queued contact notices are applied per idle pass.
  static constexpr size_t kNoticesPerIdlePass = 5;

  explicit WuzoWindow(views::WindowDelegate* delegate);
  ~WuzoWindow() override;

  page_kit::SyncObserver* sync_observer() const { return sync_observer_; }
  size_t queued_notice_count() const { return notices_.size(); }

  // DDrawWindow:
  bool ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                            LRESULT& result, DWORD msg_map_id) override;

  // layout::IdleHandler:
  bool OnIdle() override;

  // page_kit::SyncObserverHost:
  void set_sync_observer(page_kit::SyncObserver* observer) override { sync_observer_ = observer; }

 protected:
  LRESULT OnCreate(CREATESTRUCTW* create_struct) override;
  void OnDestroy() override;

 private:
  struct Notice {
    UINT message;
    WPARAM w_param;
    LPARAM l_param;
  };

  void AddIdleHandler();
  void RemoveIdleHandler();
  void BringToFront();

  page_kit::SyncObserver* sync_observer_ = nullptr;
  std::deque<Notice> notices_;
  // The loop the handler was added to, so it can be taken off the same one.
  bool idle_registered_ = false;
};

}  // namespace shell

#endif  // WUZO_SHELL_WUZO_WINDOW_H_
