// SyncObserver: how a page's overlay follows a contact synchronisation that
// another process runs. The program's main window receives that process's
// messages and, as a SyncObserverHost, hands them to the observer set on it,
// so a screen follows a run without knowing the window's class. UI thread
// only.
#ifndef WUZO_PAGE_KIT_SYNC_OBSERVER_H_
#define WUZO_PAGE_KIT_SYNC_OBSERVER_H_

#include <cstdint>

#include "platform/win_types.h"

namespace page_kit {

// The synchronisation overlays listen through this while they run one.
class SyncObserver {
 public:
  virtual void OnSyncProgress(WPARAM stage, LPARAM percent) = 0;
  // `result` addresses the 32-byte result block the synchronisation sent.
  virtual void OnSyncResult(const uint8_t* result) = 0;
  virtual void OnSyncFinished(LPARAM result) = 0;

 protected:
  virtual ~SyncObserver() = default;
};

// A window that hands a synchronisation's messages to one observer.
class SyncObserverHost {
 public:
  // `observer` (null for none) receives the messages until another is set;
  // the caller keeps it alive until then.
  virtual void set_sync_observer(SyncObserver* observer) = 0;

 protected:
  virtual ~SyncObserverHost() = default;
};

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_SYNC_OBSERVER_H_
