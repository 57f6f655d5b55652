#include "page_kit/message_box_window.h"

#include "base/logging.h"
#include "client/profile.h"
#include "platform/kernel/builtin_resource.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "page_kit/message_box.h"
#include "page_kit/status_bar_frame_view.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"
#include "views/window/non_client_view.h"
#include "views/window/window_delegate.h"

namespace page_kit {

MessageBoxWindow::MessageBoxWindow(views::WindowDelegate* delegate)
    : views::WindowWin(delegate) {}

MessageBoxWindow::~MessageBoxWindow() = default;

void MessageBoxWindow::Init(HWND parent, const gfx::Rect& /*bounds*/) {
  owner_ = parent;
  GetRootView();
}

// static
INT_PTR MessageBoxWindow::Run(MessageBoxWindow* window) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kMessageBoxTemplateId), RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* dialog_template = static_cast<LPCDLGTEMPLATEW>(LockResource(loaded));
  bool bound = false;
  window->bound_ = &bound;
  INT_PTR result = -1;
  if (dialog_template) {
    result = DialogBoxIndirectParamW(module, dialog_template, window->owner_, &DialogProc,
                                     reinterpret_cast<LPARAM>(window));
  } else {
    LOG(ERROR) << "no message box template";
  }
  // A dialog that never initialised left the window unbound: no final
  // message will delete it and its delegate, so they go here.
  if (!bound) {
    views::WindowDelegate* delegate = window->GetDelegate();
    delegate->release_window();
    delete window;
    delegate->DeleteDelegate();
  }
  return result;
}

// static
INT_PTR CALLBACK MessageBoxWindow::DialogProc(HWND dialog, UINT message, WPARAM w_param,
                                              LPARAM l_param) {
  if (message == WM_INITDIALOG) {
    auto* window = reinterpret_cast<MessageBoxWindow*>(l_param);
    CHECK(window);
    window->InitDialog(dialog);
  }
  return app::WindowImpl::WndProc(dialog, message, w_param, l_param);
}

void MessageBoxWindow::InitDialog(HWND dialog) {
  *bound_ = true;
  bound_ = nullptr;
  BindNativeWindow(dialog);
  SetUpNativeWindow();
  SetPropW(dialog, views::kWidgetKey, static_cast<views::Widget*>(this));
  GetNonClientView()->SetFrameView(CreateFrameViewForWindow());
  status_bar_->RegisterNotifications(dialog);
  if (Profile::IsFullScreen())
    status_bar_->ShowStatusBar();
  GetNonClientView()->set_client_view(GetDelegate()->CreateClientView(this));
  SetContentsView(GetNonClientView());
  if (owner_) {
    RECT rect{};
    GetWindowRect(owner_, &rect);
    ::MoveWindow(dialog, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 FALSE);
  }
  // The move sends no size when the size stays, and a dialog without an
  // owner is never moved: the views take the client area here.
  RECT client{};
  GetClientRect(dialog, &client);
  GetRootView()->SetBounds(0, 0, client.right - client.left, client.bottom - client.top);
  GetRootView()->Layout();
}

bool MessageBoxWindow::ProcessWindowMessage(HWND window, UINT message, WPARAM w_param,
                                            LPARAM l_param, LRESULT& result, DWORD msg_map_id) {
  if (HandleSystemStateMessage(status_bar_, message, l_param, &result))
    return true;
  return views::WindowWin::ProcessWindowMessage(window, message, w_param, l_param, result,
                                                msg_map_id);
}

views::NonClientFrameView* MessageBoxWindow::CreateFrameViewForWindow() {
  status_bar_ = new StatusBarFrameView(this);
  return status_bar_;
}

void MessageBoxWindow::OnDestroy() {
  if (status_bar_)
    status_bar_->StopNotifications();
  views::WindowWin::OnDestroy();
}

LRESULT MessageBoxWindow::OnNCActivate(BOOL active) {
  LRESULT result = views::WindowWin::OnNCActivate(active);
  // The toolkit brings the phone's bars back for a window that is not in
  // full screen; over a full-screen program the box keeps them hidden, as
  // its owner had them.
  if (active && status_bar_ && status_bar_->status_bar_height() > 0)
    SHFullScreen(hwnd(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  return result;
}

}  // namespace page_kit
