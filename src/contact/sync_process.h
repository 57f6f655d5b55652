// What the two synchronisation processes ("sync" and "local_sync") share:
// the lock that keeps a second one from running, and the watching window's
// handle as their command line gives it.
#ifndef WUZO_CONTACT_SYNC_PROCESS_H_
#define WUZO_CONTACT_SYNC_PROCESS_H_

#include "platform/win_types.h"

namespace contact {

// Takes the lock "wuzo_sync" of the program folder and keeps it until the
// process ends. False, holding nothing, when another process holds it.
bool TakeSyncProcessLock();

// The window handle written in decimal in `text`; null for none.
HWND WindowFromArgument(const char16_t* text);

}  // namespace contact

#endif  // WUZO_CONTACT_SYNC_PROCESS_H_
