// The window of one message box or modal dialog. Unlike the other windows of
// the toolkit it makes no native window of its own: the platform's modal
// dialog loop makes one from the message-box template, and the dialog's
// procedure binds it to this object when the dialog initialises. Its frame is
// the status bar (shown when the program runs in full screen), fed by the
// same system-state messages as the shell's stage windows.
//
// The object and its delegate are deleted when the dialog's native window
// is destroyed. UI thread only.
#ifndef WUZO_PAGE_KIT_MESSAGE_BOX_WINDOW_H_
#define WUZO_PAGE_KIT_MESSAGE_BOX_WINDOW_H_

#include "views/window/window_win.h"

namespace page_kit {

class StatusBarFrameView;

class MessageBoxWindow : public views::WindowWin {
 public:
  explicit MessageBoxWindow(views::WindowDelegate* delegate);
  ~MessageBoxWindow() override;

  // Records `parent` as the owner window and makes the root view; no native
  // window is made here.
  void Init(HWND parent, const gfx::Rect& bounds) override;

  // Runs `window` (Init done) as a modal dialog of the message-box template
  // over its owner and returns the dialog's result, -1 when the dialog could
  // not be made. The window and its delegate are gone when this returns.
  static INT_PTR Run(MessageBoxWindow* window);

  HWND owner() const { return owner_; }
  StatusBarFrameView* status_bar() const { return status_bar_; }

  // views::WindowWin:
  bool ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                            LRESULT& result, DWORD msg_map_id) override;
  views::NonClientFrameView* CreateFrameViewForWindow() override;

 protected:
  void OnDestroy() override;
  LRESULT OnNCActivate(BOOL active) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM w_param, LPARAM l_param);
  // Binds the dialog's native window and builds the views in it.
  void InitDialog(HWND dialog);

  HWND owner_ = nullptr;
  // Made by CreateFrameViewForWindow, owned by the non-client view.
  StatusBarFrameView* status_bar_ = nullptr;
  // Set when the dialog bound this window; a dialog that never did leaves
  // the window and its delegate to Run.
  bool* bound_ = nullptr;
};

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_MESSAGE_BOX_WINDOW_H_
