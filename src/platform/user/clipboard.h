// The clipboard: one per process, holding at most one block per format.
// Only CF_UNICODETEXT is served: a LocalAlloc'ed, NUL-terminated UTF-16 text.
#ifndef WUZO_PLATFORM_CLIPBOARD_H_
#define WUZO_PLATFORM_CLIPBOARD_H_

#include "platform/win_types.h"

#define CF_UNICODETEXT 13

// Opens the clipboard for the calling thread; fails while another thread
// holds it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// REQUIRES: the clipboard is open on this thread. Frees the held blocks.
BOOL EmptyClipboard();
// REQUIRES: open. Takes ownership of `memory` (a LocalAlloc'ed text) and
// returns it; null (and nothing taken) for any other format.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// REQUIRES: open. The held block, still owned by the clipboard, or null.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

#endif  // WUZO_PLATFORM_CLIPBOARD_H_
