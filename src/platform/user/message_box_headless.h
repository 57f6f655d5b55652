// MessageBoxW without a screen: the box's caption and text are written to
// standard error and the answer is IDOK. The window system replaces this when
// it shows message boxes on the phone's screen.
#ifndef WUZO_PLATFORM_MESSAGE_BOX_HEADLESS_H_
#define WUZO_PLATFORM_MESSAGE_BOX_HEADLESS_H_

#include "platform/win_types.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ICONHAND 0x00000010u
#define MB_ICONSTOP MB_ICONHAND
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

#endif  // WUZO_PLATFORM_MESSAGE_BOX_HEADLESS_H_
