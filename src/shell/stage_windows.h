// The windows of start-up's three stages (splash, first run, main window),
// their delegates, and the settings that choose which stages run.
#ifndef WUZO_SHELL_STAGE_WINDOWS_H_
#define WUZO_SHELL_STAGE_WINDOWS_H_

#include <string>

#include "base/timer.h"
#include "shell/ddraw_window.h"

namespace views {
class View;
}

namespace shell {

class WuzoWindow;

// The partner channel whose phones show the splash window.
inline constexpr char16_t kSplashIssuer[] = u"dorvane";

// The splash window: one full-window image, closed by itself after 1.5 s.
class FlashWindow : public DDrawWindow {
 public:
  static constexpr int kShowMilliseconds = 1500;

  explicit FlashWindow(views::WindowDelegate* delegate);
  ~FlashWindow() override;

 protected:
  LRESULT OnCreate(CREATESTRUCTW* create_struct) override;

 private:
  void OnTimer();

  base::OneShotTimer<FlashWindow> timer_;
};

// The first-run window: the logo, the version line and the progress of the
// first import of the phone's contacts; it closes when the import ends.
class FirstRunWindow : public DDrawWindow {
 public:
  explicit FirstRunWindow(views::WindowDelegate* delegate);
  ~FirstRunWindow() override;

  bool ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                            LRESULT& result, DWORD msg_map_id) override;

  // The bar's percent, for the window's observers.
  int progress() const;
};

// The stages' windows, each made for a new delegate of its own (no parent,
// empty bounds); the window and the delegate are deleted when the native
// window is destroyed.
FlashWindow* CreateSplashWindow();
FirstRunWindow* CreateFirstRunWindow();
WuzoWindow* CreateMainWindow();

// True until the first-run stage has ended once.
bool IsFirstRun();
void SetFirstRunDone();
// Starts the first import of the phone's contacts, reporting to the current
// top-level window.
void StartFirstRunWork();

}  // namespace shell

#endif  // WUZO_SHELL_STAGE_WINDOWS_H_
