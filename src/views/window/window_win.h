// WindowWin: the toolkit's top-level window on the phone: a WidgetWin whose
// view tree is a NonClientView and whose policy comes from a WindowDelegate.
// It adds full screen through the shell (task bar, soft-keyboard button and
// start icon hidden), the shell's activation handling, modal ownership, the
// window title and the close sequence: WindowClosing at WM_DESTROY, then
// DeleteDelegate and the deletion of the window and its views.
//
// Creation: construct with the delegate, give the non-client view its frame
// view (CreateFrameViewForWindow), Init, optionally SetFullscreen, Show.
// UI thread only.
#ifndef WUZO_VIEWS_WINDOW_WINDOW_WIN_H_
#define WUZO_VIEWS_WINDOW_WINDOW_WIN_H_

#include "platform/shell/shell.h"
#include "views/widget/widget_win.h"
#include "views/window/window.h"

namespace views {

class NonClientView;
class WindowDelegate;

class WindowWin : public WidgetWin, public Window {
 public:
  // REQUIRES: `delegate` is not null. The delegate takes this window.
  explicit WindowWin(WindowDelegate* delegate);
  ~WindowWin() override;

  // Widget:
  void Init(HWND parent, const gfx::Rect& bounds) override;
  void Close() override;
  void Show() override;
  bool IsActive() const override { return is_active_; }
  Window* GetWindow() override { return this; }

  // Window:
  gfx::Rect GetBounds() const override;
  gfx::Rect GetNormalBounds() const override;
  void SetBounds(const gfx::Rect& bounds, HWND other_window) override;
  void HideWindow() override;
  void PushForceHidden() override;
  void PopForceHidden() override;
  void DisableInactiveRendering() override;
  void Activate() override;
  void Maximize() override {}
  void Minimize() override {}
  void Restore() override {}
  bool IsVisible() const override;
  bool IsMaximized() const override { return false; }
  bool IsMinimized() const override;
  void SetFullscreen(bool fullscreen) override;
  bool IsFullscreen() const override { return fullscreen_; }
  // Keeping the styles does nothing; nothing is saved to restore otherwise.
  void RestoreFrameStyles(bool /*keep*/) override {}
  void EnableClose(bool enable) override;
  void UpdateWindowTitle() override;
  void UpdateWindowIcon() override;
  void SetIsAlwaysOnTop(bool always_on_top) override;
  NonClientFrameView* CreateFrameViewForWindow() override;
  void UpdateFrameAfterFrameChange() override {}
  WindowDelegate* GetDelegate() const override { return window_delegate_; }
  NonClientView* GetNonClientView() const override { return non_client_view_; }
  ClientView* GetClientView() const override;
  HWND GetNativeWindow() const override { return hwnd(); }
  bool ShouldUseNativeFrame() const override;

  using WidgetWin::GetBounds;
  using WidgetWin::SetBounds;

 protected:
  virtual int GetShowState() const { return SW_SHOWNORMAL; }

  // WidgetWin:
  void OnActivate(UINT action, BOOL minimized, HWND window) override;
  LRESULT OnNCUAHDrawCaption(UINT message, WPARAM w_param, LPARAM l_param) override;
  LRESULT OnNCUAHDrawFrame(UINT message, WPARAM w_param, LPARAM l_param) override;
  void OnCommand(UINT notification_code, int command_id, HWND window) override;
  void OnDestroy() override;
  LRESULT OnNCActivate(BOOL active) override;
  LRESULT OnSetIcon(UINT size_type, HICON icon) override;
  LRESULT OnSetText(const WCHAR* text) override;
  void OnSettingChange(UINT flags, const WCHAR* section) override;
  void OnSize(UINT param, const SIZE& size) override;
  void OnFinalMessage(HWND window) override;
  SIZE GetClientAreaSize() const override;

 private:
  void RestoreEnabledIfNecessary();
  // Runs the default processing with WS_VISIBLE cleared, so that it cannot
  // draw a caption over the views.
  LRESULT DefWindowProcWithLockedUpdates(UINT message, WPARAM w_param, LPARAM l_param);
  void SaveWindowPosition();

  WindowDelegate* window_delegate_;
  NonClientView* non_client_view_;
  bool focus_on_creation_ = true;
  HWND owning_hwnd_ = nullptr;
  gfx::Size minimum_size_{100, 100};
  bool is_modal_ = false;
  bool restored_enabled_ = false;
  bool fullscreen_ = false;
  bool saved_maximized_ = false;
  LONG saved_style_ = 0;
  LONG saved_ex_style_ = 0;
  RECT saved_window_rect_{};
  bool window_closed_ = false;
  bool disable_inactive_rendering_ = false;
  bool is_active_ = false;
  bool lock_updates_ = false;
  LONG saved_window_style_ = 0;
  bool saved_maximized_state_ = false;
  int force_hidden_count_ = 0;
  SHACTIVATEINFO activate_info_{};
};

}  // namespace views

#endif  // WUZO_VIEWS_WINDOW_WINDOW_WIN_H_
