// The four calls of the phone shell the toolkit makes, with the records and
// flags each call site passes. UI thread only.
#ifndef WUZO_VIEWS_SHELL_CALLS_H_
#define WUZO_VIEWS_SHELL_CALLS_H_

#include "base/gfx/point.h"
#include "platform/shell/gesture.h"
#include "platform/shell/menubar.h"
#include "platform/shell/shell.h"

namespace views {

// Bar flags for a full-screen window: task bar, soft-keyboard button and
// start icon hidden.
const DWORD kShellBarsFullScreen = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;
// Leaving full screen: task bar and start icon back, the keyboard button kept.
const DWORD kShellBarsNormal = SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON;

// Shows or hides the shell's bars for `window` (SHFS_* flags).
void ShellFullScreen(HWND window, DWORD flags);

// Hands a WM_ACTIVATE to the shell, which keeps `info` (zeroed, size set by
// the caller) and restores the focused child and soft keyboard on
// reactivation.
void ShellHandleActivate(HWND window, WPARAM wparam, LPARAM lparam, SHACTIVATEINFO* info);

// Asks the shell whether the pen that went down at `point` (client
// coordinates of `window`) stays down long enough for a hold. Returns when
// the pen is lifted, moved away or held; true for a hold.
bool ShellRecognizeTapAndHold(HWND window, const gfx::Point& point);

// Creates the empty menu bar of `parent`; the caller shows it and destroys it.
// False (and `*bar` null) when the shell makes none.
bool ShellCreateEmptyMenuBar(HWND parent, HINSTANCE instance, HWND* bar);

}  // namespace views

#endif  // WUZO_VIEWS_SHELL_CALLS_H_
