/*
 * Makes the shell's empty menu bar, a child band along the bottom of a top-level window, and keeps
 * a list of live bars in the shell's shared state. SHCreateMenuBar adds each new bar to
 * BarsLocked().menu_bars under BarsLock(). The bar's window procedure removes it again on
 * WM_DESTROY, so the list stays right however the bar is destroyed. SetMenuBarFailsForTesting sets
 * a flag, read under the same lock, that makes creation fail.
 */
#include "platform/shell/menubar.h"

#include <algorithm>

#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell.h"
#include "platform/shell/shell_state.h"
#include "platform/user/window.h"

namespace platform {
namespace shell {

namespace {

const WCHAR kMenuBarClass[] = u"Wuzo_ShellMenuBar";
const COLORREF kMenuBarColor = RGB(0x30, 0x34, 0x3c);

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      // Fills the whole client area in one color, not just the invalid part.
      FillSolidRect(dc, client, kMenuBarColor);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY: {
      // WM_DESTROY also arrives when the parent window goes, so either kind of destruction takes
      // the bar off the list; remove-erase drops every copy of the handle.
      std::lock_guard<std::mutex> hold(BarsLock());
      std::vector<HWND>& bars = BarsLocked().menu_bars;
      bars.erase(std::remove(bars.begin(), bars.end(), hwnd), bars.end());
      break;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void SetMenuBarFailsForTesting(bool fails) {
  std::lock_guard<std::mutex> hold(BarsLock());
  BarsLocked().fail_menu_bar = fails;
}

}  // namespace shell
}  // namespace platform

using platform::shell::BarsLock;
using platform::shell::BarsLocked;

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  // The checks come first, so a refused request makes no window and leaves hwndMB as it was given.
  if (!info || info->cbSize != sizeof(SHMENUBARINFO) || !(info->dwFlags & SHCMBF_EMPTYBAR) ||
      !IsWindow(info->hwndParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::shell::EnsureStarted();
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    // The lock is held only for this check and released before the window is made, since
    // MenuBarProc takes the same lock.
    if (BarsLocked().fail_menu_bar) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
  }
  // Registered once per process, on the first request that passes the checks.
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpfnWndProc = platform::shell::MenuBarProc;
    wc.lpszClassName = platform::shell::kMenuBarClass;
    RegisterClassW(&wc);
    return true;
  }();
  (void)registered;
  // A child of the top-level window rather than a window of its own, so that
  // showing it does not take the activation (and with it the focus) from the
  // window whose text field asked for it.
  HWND root = GetAncestor(info->hwndParent, GA_ROOT);
  RECT client;
  GetClientRect(root, &client);
  // For example, a 240x300 client area puts the bar at y = 300 - height, spanning the full width
  // of 240.
  int height = platform::shell::MenuBarHeight();
  // Created without WS_VISIBLE, so the bar starts hidden.
  HWND bar = CreateWindowExW(0, platform::shell::kMenuBarClass, nullptr,
                             WS_CHILD | WS_CLIPSIBLINGS, 0, client.bottom - height, client.right,
                             height, root, nullptr, info->hInstRes, nullptr);
  if (!bar) return FALSE;
  // Raises the bar in front of its siblings without moving, resizing or activating it.
  SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    BarsLocked().menu_bars.push_back(bar);
  }
  info->hwndMB = bar;
  return TRUE;
}
