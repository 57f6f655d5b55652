/*
 * Thin wrappers that fill in the records and flags for the phone shell calls and turn their
 * results into bool and out-parameters.
 */
#include "views/shell_calls.h"

namespace views {

void ShellFullScreen(HWND window, DWORD flags) { SHFullScreen(window, flags); }

void ShellHandleActivate(HWND window, WPARAM wparam, LPARAM lparam, SHACTIVATEINFO* info) {
  // The shell's trailing argument is passed as 0.
  SHHandleWMActivate(window, wparam, lparam, info, 0);
}

bool ShellRecognizeTapAndHold(HWND window, const gfx::Point& point) {
  SHRGINFO info{};
  info.cbSize = sizeof(info);
  info.hwndClient = window;
  info.ptDown.x = point.x();
  info.ptDown.y = point.y();
  // SHRG_RETURNCMD makes the gesture result the return value, which is compared with
  // GN_CONTEXTMENU. SHRG_NOANIMATION leaves out the hold animation.
  info.dwFlags = SHRG_RETURNCMD | SHRG_NOANIMATION;
  return SHRecognizeGesture(&info) == GN_CONTEXTMENU;
}

bool ShellCreateEmptyMenuBar(HWND parent, HINSTANCE instance, HWND* bar) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof(info);
  info.hwndParent = parent;
  info.dwFlags = SHCMBF_EMPTYBAR;
  info.nToolBarId = 0xE802;
  info.hInstRes = instance;
  BOOL ok = SHCreateMenuBar(&info);
  *bar = ok ? info.hwndMB : nullptr;
  return ok != FALSE;
}

}  // namespace views
