#include "platform/shell/gesture.h"

#include <cstdlib>

#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/kernel/module.h"
#include "platform/kernel/clock.h"
#include "platform/shell/shell_state.h"
#include "platform/user/window.h"

namespace {

const WCHAR kSinkClass[] = u"Wuzo_ShellGestureSink";

// Takes the rest of a recognised press: its moves and its pen-up.
LRESULT CALLBACK SinkProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONUP) {
    ReleaseCapture();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The calling thread's sink window, made on first use.
HWND Sink() {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpfnWndProc = SinkProc;
    wc.lpszClassName = kSinkClass;
    RegisterClassW(&wc);
    return true;
  }();
  (void)registered;
  thread_local HWND sink = nullptr;
  if (!sink || !IsWindow(sink)) {
    sink = CreateWindowExW(WS_EX_NOACTIVATE, kSinkClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  return sink;
}

bool PenDown() { return GetAsyncKeyState(VK_LBUTTON) < 0; }

}  // namespace

DWORD SHRecognizeGesture(SHRGINFO* info) {
  if (!info || info->cbSize != sizeof(SHRGINFO) || !IsWindow(info->hwndClient)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  platform::shell::EnsureStarted();
  POINT down = info->ptDown;
  ClientToScreen(info->hwndClient, &down);
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) return 0;
    while (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) {
      if (std::abs(msg.pt.x - down.x) > platform::shell::kHoldSlop ||
          std::abs(msg.pt.y - down.y) > platform::shell::kHoldSlop) {
        return 0;
      }
      PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
    }
    // The pen-up went to another thread's window: nothing will end the wait.
    if (!PenDown()) return 0;
    DWORD held = GetTickCount() - start;
    if (held >= platform::shell::kHoldMs) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, platform::shell::kHoldMs - held,
                                QS_MOUSE | QS_SENDMESSAGE, 0);
  }
  // Without this the pen-up would reach the window as the end of a tap.
  HWND sink = Sink();
  if (sink) SetCapture(sink);
  return GN_CONTEXTMENU;
}
