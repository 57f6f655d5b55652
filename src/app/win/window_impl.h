// WindowImpl: the base of every native window of the user interface. It makes
// the platform window, registers its window class on demand (one class per
// class style, named "Wuzo_WidgetWin_<n>", the first "Wuzo_WidgetWin_0"),
// binds the handle to the object through the window's user data, and routes
// every message to the derived class's message map.
//
// After the object has handled WM_DESTROY the window procedure sends it the
// final message kFinalMessage (0x7FFF); it is the last message the object
// receives and the object may delete itself there. UI thread only.
#ifndef WUZO_APP_WIN_WINDOW_IMPL_H_
#define WUZO_APP_WIN_WINDOW_IMPL_H_

#include <string>

#include "base/gfx/rect.h"
#include "platform/user/window.h"

namespace app {

const UINT kFinalMessage = 0x7FFF;

class WindowImpl {
 public:
  WindowImpl() = default;
  virtual ~WindowImpl() = default;

  WindowImpl(const WindowImpl&) = delete;
  WindowImpl& operator=(const WindowImpl&) = delete;

  // The derived class's message map: true when it handled the message.
  virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                    LRESULT& result, DWORD msg_map_id) = 0;

  // Creates the window. A style of 0 becomes WS_CHILD | WS_VISIBLE |
  // WS_CLIPCHILDREN | WS_CLIPSIBLINGS with a parent; a parent that is not a
  // window is dropped; an empty size gives the platform's default placement.
  // On failure hwnd() stays null.
  void Init(HWND parent, const gfx::Rect& bounds);

  // The icon of the window class; none here.
  virtual HICON GetDefaultWindowIcon() const { return nullptr; }

  HWND hwnd() const { return hwnd_; }

  // The window procedure of every window made here. A dialog procedure that
  // hosts a WindowImpl (bound with BindNativeWindow) passes its messages on
  // to it.
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param);

  void set_window_style(DWORD style) { window_style_ = style; }
  DWORD window_style() const { return window_style_; }
  void set_window_ex_style(DWORD style) { window_ex_style_ = style; }
  DWORD window_ex_style() const { return window_ex_style_; }
  void set_initial_class_style(UINT class_style) { class_style_ = class_style; }
  UINT initial_class_style() const { return class_style_; }

 protected:
  // Offers the message to the message map; unhandled ones go to
  // DefWindowProcW.
  virtual LRESULT OnWndProc(UINT message, WPARAM w_param, LPARAM l_param);

  // Binds `window`, made elsewhere (a modal dialog), to this object as Init
  // binds the windows it makes: the object in its user data, its handle in
  // hwnd().
  void BindNativeWindow(HWND window);

 private:

  // The class name for this window's class style, registering it if needed.
  std::u16string GetWindowClassName();

  DWORD window_style_ = 0;
  DWORD window_ex_style_ = 0;
  UINT class_style_ = CS_DBLCLKS;
  HWND hwnd_ = nullptr;
};

}  // namespace app

#endif  // WUZO_APP_WIN_WINDOW_IMPL_H_
