/*
 * Builds the phone's top-level window on WidgetWin and asks its WindowDelegate for policy at Init
 * and at each event. Init picks styles when none were set, disables a modal window's owner chain,
 * creates the HWND, makes the non-client view the root view's contents, then applies saved or
 * given bounds. Full screen saves the styles and rectangle on entry and puts them back on leaving.
 * The owner chain is re-enabled at most once, by Close or OnDestroy, and OnFinalMessage detaches
 * the window from its delegate before DeleteDelegate.
 */
#include "views/window/window_win.h"

#include "app/l10n_util.h"
#include "app/theme_provider.h"
#include "app/win/win_util.h"
#include "base/logging.h"
#include "base/win_util.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "views/shell_calls.h"
#include "views/widget/root_view.h"
#include "views/window/client_view.h"
#include "views/window/custom_frame_view.h"
#include "views/window/non_client_view.h"
#include "views/window/window_delegate.h"

namespace views {

namespace {

const DWORD kDefaultStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
// Styles the platform header does not carry.
const DWORD kDialogModalFrame = 0x80;    // DS_MODALFRAME
const DWORD kExDialogModalFrame = 0x1;   // WS_EX_DLGMODALFRAME
const DWORD kExStaticEdge = 0x20000;     // WS_EX_STATICEDGE
const int kShowRestore = 13;
// What full screen strips.
const DWORD kFullscreenStyleMask = WS_CAPTION | WS_THICKFRAME;
// Cleared from the extended style saved on entering full screen; leaving puts the saved value back
// whole.
const DWORD kFullscreenExStyleMask =
    kExDialogModalFrame | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | kExStaticEdge;
// Keeps a window inside its parent or work area.
const int kMonitorEdgePadding = 10;
const UINT kSetWorkArea = 47;  // SPI_SETWORKAREA

// EnableWindow(enable) on `window` and each of its ancestors.
void EnableOwnerChain(HWND window, bool enable) {
  // A null window leaves the loop at once, so an unowned window touches nothing.
  for (HWND w = window; w; w = GetParent(w)) EnableWindow(w, enable);
}

}  // namespace

// The non-client view is created here and stays owned by the window until Init hands it to the
// root view; the delegate takes this window into its unique_ptr.
WindowWin::WindowWin(WindowDelegate* delegate)
    : window_delegate_(delegate), non_client_view_(new NonClientView(this)) {
  DCHECK(window_delegate_);
  is_window_ = true;
  window_delegate_->set_window(this);
}

WindowWin::~WindowWin() {
  // The root view, which the widget part deletes, owns the non-client view
  // once Init ran; before that it is ours.
  if (!non_client_view_->GetParent()) delete non_client_view_;
}

// The owner is disabled before the HWND exists. owning_hwnd_ is kept for Close, which hands the
// foreground back, and for re-enabling the chain.
void WindowWin::Init(HWND parent, const gfx::Rect& bounds) {
  owning_hwnd_ = parent;
  is_modal_ = window_delegate_->IsModal();
  if (is_modal_) {
    DCHECK(owning_hwnd_) << "Can't create a modal dialog without an owner";
    EnableOwnerChain(owning_hwnd_, false);
  }
  if (window_style() == 0) {
    DWORD style = kDefaultStyle;
    // Delegates that are resizable but not maximizable get a thick frame; dialog delegates also
    // get the modal frame style.
    if (!window_delegate_->CanMaximize() && window_delegate_->CanResize()) style |= WS_THICKFRAME;
    if (window_delegate_->AsDialogDelegate()) style |= kDialogModalFrame;
    set_window_style(style);
  }
  if (window_ex_style() == 0 && window_delegate_->AsDialogDelegate())
    set_window_ex_style(kExDialogModalFrame);

  WidgetWin::Init(parent, bounds);
  // Runs after WidgetWin::Init because the HWND must exist; it stores this, as app::WindowImpl*,
  // as the window's user data.
  win_util::SetWindowUserData(hwnd(), static_cast<app::WindowImpl*>(this));

  // The client view must be set before SetContentsView, after which the root view owns the
  // non-client view, as the destructor expects.
  non_client_view_->set_client_view(window_delegate_->CreateClientView(this));
  SetContentsView(non_client_view_);
  UpdateWindowTitle();

  window_delegate_->GetSavedMaximizedState(&saved_maximized_state_);
  gfx::Rect saved_bounds;
  // Saved bounds win over the argument and are widened to minimum_size_, so a saved 80x300 becomes
  // 100x300; an empty argument keeps the size that WidgetWin::Init gave.
  if (window_delegate_->GetSavedWindowBounds(&saved_bounds)) {
    saved_bounds.set_width(std::max(saved_bounds.width(), minimum_size_.width()));
    saved_bounds.set_height(std::max(saved_bounds.height(), minimum_size_.height()));
    ::SetWindowPos(hwnd(), nullptr, saved_bounds.x(), saved_bounds.y(), saved_bounds.width(),
                   saved_bounds.height(), 0);
  } else if (!bounds.IsEmpty()) {
    SetBounds(bounds, nullptr);
  }
}

gfx::Rect WindowWin::GetBounds() const {
  gfx::Rect bounds;
  WidgetWin::GetBounds(&bounds, true);
  return bounds;
}

gfx::Rect WindowWin::GetNormalBounds() const {
  return fullscreen_ ? gfx::Rect(saved_window_rect_) : gfx::Rect();
}

void WindowWin::SetBounds(const gfx::Rect& bounds, HWND other_window) {
  app::SetChildBounds(hwnd(), GetParent(hwnd()), other_window, bounds, kMonitorEdgePadding, 0);
}

void WindowWin::Show() {
  // A saved maximized state overrides GetShowState, which subclasses may change. A state of
  // SW_HIDE is followed by SW_SHOWNORMAL, and only normal or maximized shows activate.
  int show_state = saved_maximized_state_ ? SW_SHOWMAXIMIZED : GetShowState();
  ShowWindow(hwnd(), show_state);
  if (show_state == SW_HIDE) ShowWindow(hwnd(), SW_SHOWNORMAL);
  if (show_state == SW_SHOWNORMAL || show_state == SW_SHOWMAXIMIZED) Activate();
  if (!focus_on_creation_) return;
  if (View* focused = window_delegate_->GetInitiallyFocusedView()) {
    focused->RequestFocus();
  } else {
    SetFocus(hwnd());
  }
}

void WindowWin::HideWindow() { Hide(); }

void WindowWin::PushForceHidden() {
  // The post-increment hides only on the first push: two pushes leave the count at 2 and hide
  // once.
  if (force_hidden_count_++ == 0) Hide();
}

void WindowWin::PopForceHidden() {
  // Shows once the count reaches 0 and clamps it there, so a surplus pop still shows and leaves 0;
  // with a count of 2, one pop stays hidden and the second shows.
  if (--force_hidden_count_ <= 0) {
    force_hidden_count_ = 0;
    ShowWindow(hwnd(), SW_SHOW);
  }
}

void WindowWin::DisableInactiveRendering() {
  disable_inactive_rendering_ = true;
  // The flag is consumed by the next OnNCActivate, which then passes TRUE once to the default
  // processing.
  non_client_view_->DisableInactiveRendering(true);
}

void WindowWin::Activate() {
  if (IsMinimized()) ShowWindow(hwnd(), kShowRestore);
  ::SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  SetForegroundWindow(hwnd());
}

void WindowWin::Close() {
  // window_closed_ ends repeat calls; a CanClose veto returns before it is set, so a later Close
  // can try again.
  if (window_closed_) return;
  if (!non_client_view_->CanClose()) return;
  SaveWindowPosition();
  RestoreEnabledIfNecessary();
  WidgetWin::Close();
  // The foreground goes back to the owner only if this window still holds it and the owner is
  // visible.
  if (owning_hwnd_ && GetForegroundWindow() == hwnd() && ::IsWindowVisible(owning_hwnd_))
    SetForegroundWindow(owning_hwnd_);
  window_closed_ = true;
}

bool WindowWin::IsVisible() const { return ::IsWindowVisible(hwnd()) != FALSE; }

bool WindowWin::IsMinimized() const { return !IsWindowEnabled(hwnd()); }

void WindowWin::SetFullscreen(bool fullscreen) {
  if (fullscreen_ == fullscreen) return;
  if (!fullscreen_) {
    saved_maximized_ = IsMaximized();
    saved_style_ = static_cast<LONG>(GetWindowLongW(hwnd(), GWL_STYLE));
    saved_ex_style_ = static_cast<LONG>(GetWindowLongW(hwnd(), GWL_EXSTYLE));
    GetWindowRect(hwnd(), &saved_window_rect_);
  }
  // Set before the calls below, because OnNCActivate reads it to choose the shell bars.
  fullscreen_ = fullscreen;
  if (fullscreen_) {
    ShellFullScreen(hwnd(), kShellBarsFullScreen);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &info);
    // Styles are stripped from the saved values, not the current ones, and the window covers the
    // nearest monitor: a monitor of {0,0,480,800} gives position 0,0 and size 480x800.
    SetWindowLongW(hwnd(), GWL_STYLE, saved_style_ & ~static_cast<LONG>(kFullscreenStyleMask));
    SetWindowLongW(hwnd(), GWL_EXSTYLE,
                   saved_ex_style_ & ~static_cast<LONG>(kFullscreenExStyleMask));
    const RECT& r = info.rcMonitor;
    ::SetWindowPos(hwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  } else {
    ShellFullScreen(hwnd(), kShellBarsNormal);
    SetWindowLongW(hwnd(), GWL_STYLE, saved_style_);
    SetWindowLongW(hwnd(), GWL_EXSTYLE, saved_ex_style_);
    const RECT& r = saved_window_rect_;
    ::SetWindowPos(hwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  }
}

// SWP_FRAMECHANGED, with every move, size, z-order and activation change suppressed, only makes
// the frame be recomputed.
void WindowWin::EnableClose(bool enable) {
  non_client_view_->EnableClose(enable);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER |
                     SWP_NOMOVE | SWP_NOSIZE);
}

void WindowWin::UpdateWindowTitle() {
  non_client_view_->Layout();
  std::u16string title = window_delegate_->GetWindowTitle();
  std::u16string localized;
  if (l10n_util::AdjustStringForLocaleDirection(title, &localized)) title = localized;
  SetWindowTextW(hwnd(), title.c_str());
}

void WindowWin::UpdateWindowIcon() { non_client_view_->SchedulePaintAll(); }

void WindowWin::SetIsAlwaysOnTop(bool always_on_top) {
  ::SetWindowPos(hwnd(), always_on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
}

NonClientFrameView* WindowWin::CreateFrameViewForWindow() {
  if (ShouldUseNativeFrame()) return new NativeFrameView(this);
  return new CustomFrameView(this);
}

ClientView* WindowWin::GetClientView() const { return non_client_view_->client_view(); }

bool WindowWin::ShouldUseNativeFrame() const {
  ThemeProvider* provider = const_cast<WindowWin*>(this)->GetThemeProvider();
  return !provider || provider->ShouldUseNativeFrame();
}

void WindowWin::OnActivate(UINT action, BOOL minimized, HWND window) {
  // Left unhandled so the message goes on to default processing; activate_info_ keeps the shell's
  // activation state across calls.
  SetMsgHandled(false);
  is_active_ = action != WA_INACTIVE;
  if (!is_active_) SaveWindowPosition();
  ShellHandleActivate(hwnd(), MAKEWPARAM(action, minimized), reinterpret_cast<LPARAM>(window),
                      &activate_info_);
}

LRESULT WindowWin::OnNCUAHDrawCaption(UINT /*message*/, WPARAM /*w_param*/, LPARAM /*l_param*/) {
  // With the native frame the message goes on to default processing; with the custom frame it is
  // swallowed with 0.
  if (non_client_view_->UseNativeFrame()) SetMsgHandled(false);
  return 0;
}

LRESULT WindowWin::OnNCUAHDrawFrame(UINT message, WPARAM w_param, LPARAM l_param) {
  return OnNCUAHDrawCaption(message, w_param, l_param);
}

// Notification codes above 1 are left unhandled at once; for 0 or 1, a delegate returning false
// ends the command here.
void WindowWin::OnCommand(UINT notification_code, int command_id, HWND /*window*/) {
  // Menu and accelerator commands go to the delegate first.
  if (notification_code > 1 || window_delegate_->ExecuteWindowsCommand(command_id))
    SetMsgHandled(false);
}

void WindowWin::OnDestroy() {
  // The non-client view hears of closing first; re-enabling the owner is skipped if Close already
  // did it.
  non_client_view_->WindowClosing();
  RestoreEnabledIfNecessary();
  WidgetWin::OnDestroy();
}

LRESULT WindowWin::OnNCActivate(BOOL active) {
  is_active_ = active != FALSE;
  // Only activation sets the shell bars: full screen keeps them hidden, and otherwise the keyboard
  // button is hidden before the normal bars are set.
  if (is_active_) {
    if (fullscreen_) {
      ShellFullScreen(hwnd(), kShellBarsFullScreen);
    } else {
      ShellFullScreen(hwnd(), SHFS_HIDESIPBUTTON);
      ShellFullScreen(hwnd(), kShellBarsNormal);
    }
  }
  // A visible custom frame is repainted at once here rather than waiting for a later paint.
  if (!non_client_view_->UseNativeFrame() && ::IsWindowVisible(hwnd())) {
    non_client_view_->SchedulePaintAll();
    PaintNow(GetRootView()->GetScheduledPaintRect());
  }
  if (IsActive()) non_client_view_->DisableInactiveRendering(false);
  WPARAM w_param = active;
  // One-shot: the first activation message after DisableInactiveRendering is passed on as active.
  if (disable_inactive_rendering_) {
    disable_inactive_rendering_ = false;
    w_param = TRUE;
  }
  return DefWindowProcWithLockedUpdates(WM_NCACTIVATE, w_param, 0);
}

LRESULT WindowWin::OnSetIcon(UINT size_type, HICON icon) {
  return DefWindowProcWithLockedUpdates(WM_SETICON, size_type, reinterpret_cast<LPARAM>(icon));
}

LRESULT WindowWin::OnSetText(const WCHAR* text) {
  return DefWindowProcWithLockedUpdates(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void WindowWin::OnSettingChange(UINT flags, const WCHAR* /*section*/) {
  // A work-area change on a top-level window is handled here with a SetWindowPos that neither
  // moves, sizes, reorders nor activates; every other change is left unhandled.
  if (!GetParent(hwnd()) && flags == kSetWorkArea) {
    ::SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  SetMsgHandled(false);
}

void WindowWin::OnSize(UINT param, const SIZE& size) {
  // The widget resizes the views first; then the whole window, children included, is invalidated
  // for redraw.
  SaveWindowPosition();
  WidgetWin::OnSize(param, size);
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void WindowWin::OnFinalMessage(HWND window) {
  // The delegate must not keep a window that is about to be deleted: setting
  // its next window would delete this one again.
  window_delegate_->release_window();
  // window_delegate_ is cleared because DeleteDelegate may have deleted it.
  window_delegate_->DeleteDelegate();
  window_delegate_ = nullptr;
  WidgetWin::OnFinalMessage(window);
}

SIZE WindowWin::GetClientAreaSize() const {
  // With the custom frame the client area is the whole window: a rectangle from 10,20 to 160,180
  // gives 150x160.
  if (non_client_view_->UseNativeFrame()) return WidgetWin::GetClientAreaSize();
  RECT rect;
  GetWindowRect(hwnd(), &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void WindowWin::RestoreEnabledIfNecessary() {
  if (!is_modal_ || restored_enabled_) return;
  restored_enabled_ = true;
  EnableOwnerChain(owning_hwnd_, true);
}

LRESULT WindowWin::DefWindowProcWithLockedUpdates(UINT message, WPARAM w_param, LPARAM l_param) {
  // The style is restored from saved_window_style_, so any style change made during the default
  // processing is overwritten.
  lock_updates_ = true;
  saved_window_style_ = static_cast<LONG>(GetWindowLongW(hwnd(), GWL_STYLE));
  SetWindowLongW(hwnd(), GWL_STYLE, saved_window_style_ & ~static_cast<LONG>(WS_VISIBLE));
  LRESULT result = DefWindowProcW(hwnd(), message, w_param, l_param);
  SetWindowLongW(hwnd(), GWL_STYLE, saved_window_style_);
  lock_updates_ = false;
  return result;
}

void WindowWin::SaveWindowPosition() {
  // The platform reports no restored placement.
  window_delegate_->SaveWindowPlacement(gfx::Rect(), false);
}

}  // namespace views
