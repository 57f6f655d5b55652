// The shell's tap-and-hold recognition.
#ifndef WUZO_PLATFORM_GESTURE_H_
#define WUZO_PLATFORM_GESTURE_H_

#include "platform/win_types.h"

// SHRGINFO::dwFlags.
#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOANIMATION 0x00000010

// The answer for a recognised hold.
#define GN_CONTEXTMENU 1000

struct SHRGINFO {
  DWORD cbSize;
  HWND hwndClient;
  POINT ptDown;  // in hwndClient's client coordinates
  DWORD dwFlags;
};
typedef SHRGINFO* PSHRGINFO;

namespace platform {
namespace shell {

// How long the pen must stay down, and how far it may wander (in pixels, on
// either axis) for a hold.
const DWORD kHoldMs = 600;
const int kHoldSlop = 5;

}  // namespace shell
}  // namespace platform

// Called on the UI thread while the pen is down at `ptDown`. Waits, looking
// only at the calling thread's pen messages (nothing is dispatched):
// - a queued pen-up, or a queued move farther than kHoldSlop from the down
//   point, ends the wait with 0 and stays in the queue (moves within the slop
//   are taken out);
// - the pen still down kHoldMs after the call (tick count, so the virtual
//   clock in tests) answers GN_CONTEXTMENU. The pen input up to and including
//   the pen-up that follows is then swallowed by the shell (it takes the
//   capture), so the window does not see that press end as a tap.
// The answer is returned whatever the flags. 0 (last error
// ERROR_INVALID_PARAMETER) for a null `info`, a cbSize other than
// sizeof(SHRGINFO) or a window that does not exist; 0 also when the pen is
// already up with no pen-up queued.
DWORD SHRecognizeGesture(SHRGINFO* info);

#endif  // WUZO_PLATFORM_GESTURE_H_
