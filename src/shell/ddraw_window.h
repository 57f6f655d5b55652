// The common base of the shell's top-level windows (splash, first run, main
// window): a status-bar frame fed by system-state messages, the phone's bars
// hidden or shown whenever the window is activated, and a running view
// animation stopped when the window's size changes under it.
#ifndef WUZO_SHELL_DDRAW_WINDOW_H_
#define WUZO_SHELL_DDRAW_WINDOW_H_

#include "views/window/window_win.h"

namespace page_kit {
class StatusBarFrameView;
}  // namespace page_kit

namespace shell {

class DDrawWindow : public views::WindowWin {
 public:
  explicit DDrawWindow(views::WindowDelegate* delegate);
  ~DDrawWindow() override;

  // views::WindowWin:
  bool ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                            LRESULT& result, DWORD msg_map_id) override;
  void SetFullscreen(bool fullscreen) override;
  views::NonClientFrameView* CreateFrameViewForWindow() override;

  page_kit::StatusBarFrameView* status_bar() const { return status_bar_; }

 protected:
  void OnActivate(UINT action, BOOL minimized, HWND window) override;
  LRESULT OnCreate(CREATESTRUCTW* create_struct) override;
  void OnDestroy() override;
  void OnSize(UINT param, const SIZE& size) override;

 private:
  // Made by CreateFrameViewForWindow, owned by the non-client view.
  page_kit::StatusBarFrameView* status_bar_ = nullptr;
  int last_width_ = 0;
  int last_height_ = 0;
};

// Creates `window` (a shell window made for its delegate) the way every shell
// window is made: its status-bar frame installed, clipping styles set, then
// initialised with no parent and `bounds`.
void InitShellWindow(DDrawWindow* window, const gfx::Rect& bounds);

}  // namespace shell

#endif  // WUZO_SHELL_DDRAW_WINDOW_H_
