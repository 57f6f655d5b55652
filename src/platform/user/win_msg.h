// Window message numbers, queue status bits, key and pen constants, and the
// message record, in the platform's own names and values.
#ifndef WUZO_PLATFORM_WIN_MSG_H_
#define WUZO_PLATFORM_WIN_MSG_H_

#include "platform/win_types.h"

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCACTIVATE 0x0086
// With WM_KEYLAST this bounds the keyboard messages as an inclusive range; WM_KEYLAST is 0x0108,
// above WM_SYSCHAR at 0x0106, so the range also takes in 0x0107 and 0x0108, which have no name
// here.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
// WM_MOUSEFIRST shares its value with WM_MOUSEMOVE, and WM_MOUSELAST (0x020D) lies above
// WM_MOUSEWHEEL (0x020A), so a first-to-last range covers every pointer message listed here plus
// three unnamed numbers.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020D
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_IME_CHAR 0x0286
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
// Numbers from WM_USER up are for a window class's own messages, and from WM_APP up for the
// application's, so neither range collides with the system numbers above.
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE low word.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE wParam.
#define SIZE_RESTORED 0

// Queue status and wake masks.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
// The composite masks are unions of the single bits: QS_INPUT is 0x0007, QS_ALLEVENTS is 0x003F,
// and QS_ALLINPUT adds QS_SENDMESSAGE to give 0x007F.
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

// PeekMessageW.
#define PM_NOREMOVE 0x0000
// PM_REMOVE takes the message off the queue; PM_NOREMOVE, being zero, leaves it there for a later
// call.
#define PM_REMOVE 0x0001

// MsgWaitForMultipleObjectsEx flags.
#define MWMO_WAITALL 0x0001
#define MWMO_INPUTAVAILABLE 0x0004

// Mouse key state in wParam of pen messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Key message lParam bits (high word flags).
#define KF_EXTENDED 0x0100
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
// The keypad digits are consecutive, so VK_NUMPAD0 plus n is the key for digit n, for example 0x60
// + 7 = 0x67 for VK_NUMPAD7.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
// The function keys are consecutive too: VK_F24 is VK_F1 + 23, 0x70 + 0x17 = 0x87.
#define VK_F1 0x70
#define VK_F24 0x87
// The left and right variants of Shift, Ctrl and Alt follow in pairs, left first, distinct from
// the combined VK_SHIFT, VK_CONTROL and VK_MENU.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

// The smallest timer interval, ten milliseconds.
#define USER_TIMER_MINIMUM 0x0000000A

// One queued message as returned to the caller: target window, message number, its two parameters,
// and the time and point recorded with it.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// WM_COPYDATA's lParam. Across processes the block at lpData is copied.
struct COPYDATASTRUCT {
  // dwData travels as a plain value; cbData is the byte length of the block at lpData.
  ULONG_PTR dwData;
  DWORD cbData;
  LPVOID lpData;
};
typedef COPYDATASTRUCT* PCOPYDATASTRUCT;

// Casting the 16-bit word through short sign-extends it, so a low word of 0xFFFF gives -1 rather
// than 65535, and points left of or above the origin come out negative.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

#endif  // WUZO_PLATFORM_WIN_MSG_H_
