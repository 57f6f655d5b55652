// WindowDelegate: the policy a window's owner supplies: title, resize rules,
// modality, the contents view, and what happens when the window closes and
// who deletes the delegate. The defaults below are those of a plain window.
#ifndef WUZO_VIEWS_WINDOW_WINDOW_DELEGATE_H_
#define WUZO_VIEWS_WINDOW_WINDOW_DELEGATE_H_

#include <memory>
#include <string>

#include "base/gfx/rect.h"
#include "gfx_kit/sk_bitmap.h"

namespace views {

class ClientView;
class DialogDelegate;
class View;
class Window;

class WindowDelegate {
 public:
  WindowDelegate();
  // Forgets the window without deleting it.
  virtual ~WindowDelegate();

  WindowDelegate(const WindowDelegate&) = delete;
  WindowDelegate& operator=(const WindowDelegate&) = delete;

  virtual DialogDelegate* AsDialogDelegate() { return nullptr; }
  virtual bool CanResize() const { return false; }
  virtual bool CanMaximize() const { return false; }
  virtual bool IsModal() const { return false; }
  virtual std::u16string GetWindowTitle() const { return std::u16string(); }
  virtual View* GetInitiallyFocusedView() { return nullptr; }
  virtual bool ShouldShowWindowTitle() const { return true; }
  virtual SkBitmap GetWindowIcon() { return SkBitmap(); }
  virtual bool ShouldShowWindowIcon() const { return false; }
  // True lets the command go on to the default processing.
  virtual bool ExecuteWindowsCommand(int /*command_id*/) { return false; }
  virtual std::u16string GetWindowName() const { return std::u16string(); }
  // No placement store exists: nothing is saved or read back.
  virtual void SaveWindowPlacement(const gfx::Rect& /*bounds*/, bool /*maximized*/) {}
  virtual bool GetSavedWindowBounds(gfx::Rect* /*bounds*/) const { return false; }
  virtual bool GetSavedMaximizedState(bool* /*maximized*/) const { return false; }
  // Called at WM_DESTROY.
  virtual void WindowClosing() {}
  // Called after the window is destroyed; delegates that own themselves
  // delete themselves here.
  virtual void DeleteDelegate() {}
  virtual View* GetContentsView() { return nullptr; }
  // A new ClientView of `window` around GetContentsView().
  virtual ClientView* CreateClientView(Window* window);

  Window* window() const { return window_.get(); }
  // Takes the window, deleting one held before.
  void set_window(Window* window);
  // Forgets the window without deleting it (the window deletes itself).
  void release_window() { window_.release(); }

 private:
  std::unique_ptr<Window> window_;
};

}  // namespace views

#endif  // WUZO_VIEWS_WINDOW_WINDOW_DELEGATE_H_
