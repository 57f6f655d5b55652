// Focus, capture, activation and key state, and the hooks that inject pen and
// key input (used by tests and by the desktop front end).
//
// Pen messages go to the capture window, else to the window under the point;
// a disabled window (or one under a disabled top-level window) swallows them.
// A second pen down within 500 ms and 4 pixels on the same window becomes
// WM_LBUTTONDBLCLK when the window's class has CS_DBLCLKS. Keys go to the
// focus window, else the active window.
#ifndef WUZO_PLATFORM_INPUT_H_
#define WUZO_PLATFORM_INPUT_H_

#include "platform/user/win_msg.h"
#include "platform/win_types.h"

// Sends WM_KILLFOCUS (wParam: the new window) to the old focus window, then
// WM_SETFOCUS (wParam: the old one) to the new. Returns the old focus window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Each sends WM_CAPTURECHANGED (lParam: the new capture or null) to the
// window losing the capture.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// Each sends WM_NCACTIVATE and WM_ACTIVATE to the window losing activation,
// then to the window gaining it, and raises the latter.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// Bit 0x80 (and the sign) set while down, as of the messages this thread has
// taken from its queue; bit 1 toggles with each press.
SHORT GetKeyState(int vk);
// As injected, whatever has been taken from any queue.
SHORT GetAsyncKeyState(int vk);

namespace platform {

enum class PenAction { kDown, kMove, kUp };

// Injects a pen event at a screen point.
void InjectPen(PenAction action, POINT screen_point);
// Injects a key press or release. The character a key-down translates to is
// taken from a US keyboard map (Ctrl+letter gives 1..26).
void InjectKey(UINT vk, bool down);
// As InjectKey, with the character given (0: the key makes no character).
void InjectKeyWithChar(UINT vk, bool down, WCHAR ch);
// Injects text as WM_CHAR units to the focus window.
void InjectText(const WCHAR* text);
// A wheel turn, to the focus window.
void InjectWheel(int delta, POINT screen_point);

// Runs the calling thread's queue (translate and dispatch) until nothing is
// pending: no sent, posted, input or paint message and no due timer. A WM_QUIT
// found is posted again and ends the run. Returns the number of messages run.
int RunUntilIdle();

}  // namespace platform

#endif  // WUZO_PLATFORM_INPUT_H_
