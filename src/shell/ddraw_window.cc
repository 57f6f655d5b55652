/*
 * Top-level shell window that places a status-bar frame around its content. The frame view is made
 * before the window exists, registers for notifications once the window is created, and stops them
 * before the window is torn down. In between, system-state messages reach the frame before the
 * base window. Activation chooses which phone bars to show. A size change that differs from the
 * last one stops any running view animation.
 */
#include "shell/ddraw_window.h"

#include "base/logging.h"
#include "layout/view_animator.h"
#include "platform/shell/shell.h"
#include "platform/user/window.h"
#include "page_kit/status_bar_frame_view.h"
#include "views/window/non_client_view.h"

namespace shell {

namespace {

constexpr DWORD kClipStyles = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

}  // namespace

DDrawWindow::DDrawWindow(views::WindowDelegate* delegate) : views::WindowWin(delegate) {}

DDrawWindow::~DDrawWindow() = default;

bool DDrawWindow::ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                       LRESULT& result, DWORD msg_map_id) {
  // When the status bar handles the message, `result` is already set and the base handler is
  // skipped.
  if (page_kit::HandleSystemStateMessage(status_bar_, message, l_param, &result))
    return true;
  return views::WindowWin::ProcessWindowMessage(window, message, w_param, l_param, result,
                                                msg_map_id);
}

void DDrawWindow::SetFullscreen(bool fullscreen) {
  // The bar is switched before the base call, so the layout after it sees the bar's new height.
  if (status_bar_) {
    if (fullscreen)
      status_bar_->ShowStatusBar();
    else
      status_bar_->HideStatusBar();
  }
  views::WindowWin::SetFullscreen(fullscreen);
  // The bar's height moved the client view: the whole window shows anew.
  if (GetNonClientView()) {
    GetNonClientView()->Layout();
  }
  InvalidateRect(hwnd(), nullptr, TRUE);
}

views::NonClientFrameView* DDrawWindow::CreateFrameViewForWindow() {
  status_bar_ = new page_kit::StatusBarFrameView(this);
  return status_bar_;
}

void DDrawWindow::OnActivate(UINT action, BOOL minimized, HWND window) {
  if (action != WA_INACTIVE) {
    LOG(INFO) << "active";
    RECT rect{};
    GetWindowRect(hwnd(), &rect);
    // For example, a window at (0,0)-(240,320) is probed at (120,160).
    POINT centre{rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
    HWND walk = WindowFromPoint(centre);
    // Walks up from the window found at that point. Reaching this window means it, or one of its
    // children, is on top there; running out of parents means something else covers it.
    while (walk && walk != hwnd())
      walk = GetParent(walk);
    const bool covered = walk == nullptr;
    if (covered)
      LOG(INFO) << "active window not visible";
    // The taskbar and start icon are hidden only when the window is fullscreen and visible at its
    // centre. The input-panel button is hidden in every case.
    if (IsFullscreen() && !covered) {
      SHFullScreen(hwnd(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    } else {
      SHFullScreen(hwnd(), SHFS_HIDESIPBUTTON);
      SHFullScreen(hwnd(), SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
    }
  } else {
    LOG(INFO) << "inactive";
  }
  views::WindowWin::OnActivate(action, minimized, window);
}

LRESULT DDrawWindow::OnCreate(CREATESTRUCTW* create_struct) {
  // A nonzero result from the base means creation failed, and it is passed back unchanged.
  LRESULT failed = views::WindowWin::OnCreate(create_struct);
  if (failed)
    return failed;
  // Registration needs the window handle, which exists only from here on.
  if (status_bar_)
    status_bar_->RegisterNotifications(hwnd());
  return 0;
}

void DDrawWindow::OnDestroy() {
  // Notifications are stopped before the base destroy, while the handle is still valid.
  if (status_bar_)
    status_bar_->StopNotifications();
  views::WindowWin::OnDestroy();
}

void DDrawWindow::OnSize(UINT param, const SIZE& size) {
  // Only a real change in size stops the animation. The first call is compared against 0 by 0.
  if (layout::IsViewAnimationRunning() && (size.cx != last_width_ || size.cy != last_height_)) {
    LOG(INFO) << "stop animation";
    layout::StopViewAnimation();
  }
  last_width_ = size.cx;
  last_height_ = size.cy;
  views::WindowWin::OnSize(param, size);
}

void InitShellWindow(DDrawWindow* window, const gfx::Rect& bounds) {
  // The frame must exist before Init, so that OnCreate finds `status_bar_` and registers it.
  window->GetNonClientView()->SetClientView(window->CreateFrameViewForWindow());
  window->set_window_style(kClipStyles);
  window->Init(nullptr, bounds);
}

}  // namespace shell
