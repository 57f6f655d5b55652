// The shell's shared state behind shell.h, sip.h, menubar.h and gesture.h.
#ifndef WUZO_PLATFORM_SHELL_STATE_H_
#define WUZO_PLATFORM_SHELL_STATE_H_

#include <mutex>
#include <vector>

#include "platform/win_types.h"

namespace platform {
namespace shell {

struct Bars {
  bool started = false;
  bool task_bar_visible = true;
  bool sip_button_visible = true;
  bool start_icon_visible = true;
  bool sip_up = false;
  std::vector<HWND> menu_bars;
  HWND task_bar = nullptr;
  HWND sip = nullptr;
  HWND clock = nullptr;  // hidden; its timer writes the time each minute
  bool fail_menu_bar = false;
  bool fail_sip_info = false;
};

// Guards BarsLocked(). A leaf lock: never call into the window system with
// it held (window procedures of the bars take it).
std::mutex& BarsLock();
Bars& BarsLocked();

// Starts the shell on first use. Call without BarsLock().
void EnsureStarted();

// Makes the bars' windows and the work area match the state: the task bar
// and the soft keyboard are shown, hidden, placed and repainted. Call
// without BarsLock().
void ApplyBars();

// The soft keyboard's rectangle in screen coordinates, whether it is up or
// not: full width, directly above the band of the bottom menu bar.
RECT SipRectLocked(const Bars& bars);

// Fills `rect` of `dc` with a solid `color`, as the bars paint their parts.
void FillSolidRect(HDC dc, const RECT& rect, COLORREF color);

// The soft keyboard's window procedure (sip_keyboard.cc): it paints the
// keyboard panel and types what its keys show.
LRESULT CALLBACK SipWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace shell
}  // namespace platform

#endif  // WUZO_PLATFORM_SHELL_STATE_H_
