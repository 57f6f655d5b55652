// What the two synchronisation processes ("sync" and "local_sync") share:
// the lock that keeps a second one from running, and the watching window's
// handle as their command line gives it.
#ifndef WUZO_CONTACT_SYNC_PROCESS_H_
#define WUZO_CONTACT_SYNC_PROCESS_H_

#include "platform/win_types.h"

namespace contact {

// The lock every synchronisation process holds.
extern const char16_t kSyncLockName[];

enum class SyncLock {
  kTaken,        // this process holds it until it ends
  kHeld,         // another synchronisation process holds it
  kCannotMake,   // the program folder cannot hold it (it cannot be written)
};

// Takes the lock "wuzo_sync" of the program folder and keeps it until the
// process ends. When it cannot be made the user is told so on the
// standard error.
SyncLock TakeSyncProcessLock();

// The window handle written in decimal in `text`; null for none.
HWND WindowFromArgument(const char16_t* text);

}  // namespace contact

#endif  // WUZO_CONTACT_SYNC_PROCESS_H_
