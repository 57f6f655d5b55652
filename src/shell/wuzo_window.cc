/*
 * Builds the main window's contents, a page stack with the main view at its bottom, and handles
 * the window's own messages. Synchronisation progress, results and endings go to whatever sync
 * observer is set, while contact-change notices are only queued. The idle handler that drains that
 * queue is added when a synchronisation finishes and taken off when one starts or reports progress
 * 0. So notices are applied between synchronisations, a few per idle pass. Closing or cancelling
 * only minimises the window.
 */
#include "shell/wuzo_window.h"

#include <cstring>

#include "base/logging.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/sync_messages.h"
#include "layout/navigation_view.h"
#include "platform/shell/shell.h"
#include "platform/user/message_box_headless.h"
#include "platform/user/window.h"
#include "shell/main_view.h"
#include "shell/main_window_messages.h"

namespace shell {

MainContentsView::MainContentsView() : navigation_view_(new layout::NavigationView) {
  // Added before any other page, so it is the bottom of the stack later pages are pushed onto.
  navigation_view_->AddChildView(new MainView);
  AddChildView(navigation_view_);
}

MainContentsView::~MainContentsView() = default;

void MainContentsView::Layout() {
  navigation_view_->SetBounds(0, 0, width(), height());
  navigation_view_->Layout();
}

WuzoWindow::WuzoWindow(views::WindowDelegate* delegate) : DDrawWindow(delegate) {}

WuzoWindow::~WuzoWindow() {
  // Also taken off here, so the loop never calls OnIdle on a destroyed window.
  RemoveIdleHandler();
}

bool WuzoWindow::ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                      LRESULT& result, DWORD msg_map_id) {
  switch (message) {
    case contact::kMsgSyncProgress:
      if (sync_observer_)
        sync_observer_->OnSyncProgress(w_param, l_param);
      // Progress 0 marks a synchronisation starting, so queued notices wait until it finishes.
      if (w_param == 0)
        RemoveIdleHandler();
      break;
    case WM_COPYDATA: {
      // Only a block of exactly the result's size is a result: anything else
      // from another process is ignored rather than read past its end.
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l_param);
      if (data && data->cbData == kSyncResultSize && data->lpData) {
        uint8_t copy[kSyncResultSize];
        std::memcpy(copy, data->lpData, sizeof(copy));
        if (sync_observer_)
          sync_observer_->OnSyncResult(copy);
      } else {
        LOG(INFO) << "ignored a copied block of " << (data ? data->cbData : 0) << " bytes";
      }
      break;
    }
    case contact::kMsgSyncFinished:
      AddIdleHandler();
      if (sync_observer_)
        sync_observer_->OnSyncFinished(l_param);
      break;
    case kMsgLocalSyncStarted:
      RemoveIdleHandler();
      break;
    case kMsgLocalSyncFinished:
      AddIdleHandler();
      break;
    case kMsgContactAdded:
    case kMsgContactUpdated:
    case kMsgContactDeleted:
      // Only queued here; OnIdle applies them once the idle handler is registered.
      notices_.push_back(Notice{message, w_param, l_param});
      break;
    case kMsgBringToFront:
      BringToFront();
      break;
    case WM_CLOSE:
      // Minimising and marking the message handled keeps the base class from closing the window.
      ShowWindow(hwnd(), SW_MINIMIZE);
      break;
    case WM_COMMAND:
      if (LOWORD(w_param) != IDCANCEL)
        return DDrawWindow::ProcessWindowMessage(window, message, w_param, l_param, result,
                                                 msg_map_id);
      ShowWindow(hwnd(), SW_MINIMIZE);
      break;
    default:
      return DDrawWindow::ProcessWindowMessage(window, message, w_param, l_param, result,
                                               msg_map_id);
  }
  // Every case that breaks out of the switch counts as handled and never reaches DDrawWindow.
  result = 0;
  return true;
}

bool WuzoWindow::OnIdle() {
  // With nothing queued the handler removes itself, and idle passes stop until the next finish
  // adds it again.
  if (notices_.empty()) {
    RemoveIdleHandler();
    return false;
  }
  // For example, nine queued notices take a pass of 5, then one of 4, then an empty pass that
  // removes the handler.
  for (size_t taken = 0; taken < kNoticesPerIdlePass && !notices_.empty(); ++taken) {
    const Notice notice = notices_.front();
    notices_.pop_front();
    // Widened through uint32_t so no sign is carried over: a w_param of 0xFFFFFFFF gives
    // 4294967295, not -1.
    const int64_t id = static_cast<int64_t>(static_cast<uint32_t>(notice.w_param));
    switch (notice.message) {
      case kMsgContactAdded:
        // Additions are taken off the queue but send no notification.
        break;
      case kMsgContactUpdated:
        contact::ContactManagerSqlite::NotifyContactUpdated(id);
        break;
      case kMsgContactDeleted:
        contact::ContactManagerSqlite::NotifyContactDeleted(id);
        break;
      default:
        NOTREACHED() << "unexpected queued notice " << notice.message;
        break;
    }
  }
  return true;
}

LRESULT WuzoWindow::OnCreate(CREATESTRUCTW* create_struct) {
  LRESULT failed = DDrawWindow::OnCreate(create_struct);
  if (failed)
    return failed;
  return 0;
}

void WuzoWindow::OnDestroy() {
  RemoveIdleHandler();
  DDrawWindow::OnDestroy();
}

void WuzoWindow::AddIdleHandler() {
  layout::IdleMessageLoop* loop = layout::IdleMessageLoop::current();
  // The flag keeps a second finish message from registering the handler twice.
  if (!loop || idle_registered_)
    return;
  loop->AddIdleHandler(this);
  idle_registered_ = true;
}

void WuzoWindow::RemoveIdleHandler() {
  layout::IdleMessageLoop* loop = layout::IdleMessageLoop::current();
  if (loop)
    loop->RemoveIdleHandler(this);
  idle_registered_ = false;
}

void WuzoWindow::BringToFront() {
  // Only a full-screen window hides the phone's bars and spreads over the monitor.
  if (!IsFullscreen())
    return;
  SHFullScreen(hwnd(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &info);
  const RECT& r = info.rcMonitor;
  SetWindowPos(HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

}  // namespace shell
