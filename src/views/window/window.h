// Window: a top-level window as screens and the application shell see it:
// bounds, showing, activation, full screen, closing, its delegate and its
// non-client view. WindowWin implements it.
#ifndef WUZO_VIEWS_WINDOW_WINDOW_H_
#define WUZO_VIEWS_WINDOW_WINDOW_H_

#include "base/gfx/rect.h"
#include "platform/win_types.h"

namespace views {

class ClientView;
class NonClientFrameView;
class NonClientView;
class WindowDelegate;

class Window {
 public:
  virtual ~Window() = default;

  // Including the frame, in screen coordinates.
  virtual gfx::Rect GetBounds() const = 0;
  // The rectangle saved on entering full screen; empty when not full screen.
  virtual gfx::Rect GetNormalBounds() const = 0;
  // Kept inside the parent's client area, or the nearest monitor's work area.
  virtual void SetBounds(const gfx::Rect& bounds, HWND other_window) = 0;
  virtual void Show() = 0;
  virtual void HideWindow() = 0;
  // Counted: the first push hides, the last pop shows.
  virtual void PushForceHidden() = 0;
  virtual void PopForceHidden() = 0;
  virtual void DisableInactiveRendering() = 0;
  virtual void Activate() = 0;
  virtual void Close() = 0;
  // No effect on the phone.
  virtual void Maximize() = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual bool IsActive() const = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsMaximized() const = 0;
  // True while the window is disabled: the platform has no minimised state.
  virtual bool IsMinimized() const = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool IsFullscreen() const = 0;
  virtual void RestoreFrameStyles(bool keep) = 0;
  virtual void EnableClose(bool enable) = 0;
  virtual void UpdateWindowTitle() = 0;
  virtual void UpdateWindowIcon() = 0;
  virtual void SetIsAlwaysOnTop(bool always_on_top) = 0;
  // A new frame view for this window; the caller owns it.
  virtual NonClientFrameView* CreateFrameViewForWindow() = 0;
  virtual void UpdateFrameAfterFrameChange() = 0;
  virtual WindowDelegate* GetDelegate() const = 0;
  virtual NonClientView* GetNonClientView() const = 0;
  virtual ClientView* GetClientView() const = 0;
  virtual HWND GetNativeWindow() const = 0;
  virtual bool ShouldUseNativeFrame() const = 0;
};

}  // namespace views

#endif  // WUZO_VIEWS_WINDOW_WINDOW_H_
