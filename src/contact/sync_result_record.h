// The counters of one remote synchronisation, handed to the watching window
// as one 32-byte block: eight signed 32-bit counters, all 0 at the start of
// a run.
#ifndef WUZO_CONTACT_SYNC_RESULT_RECORD_H_
#define WUZO_CONTACT_SYNC_RESULT_RECORD_H_

#include <cstdint>

namespace contact {

struct SyncResultRecord {
  int32_t fetched_new = 0;      // new on the service, fetched
  int32_t fetched_changed = 0;  // changed on the service, fetched again
  int32_t removed_locally = 0;  // gone from the service, removed here
  // Removals held back because the service's list looked gutted; they go
  // when a later list lacks the same contacts again.
  int32_t held_back = 0;
  int32_t created = 0;  // created on the service
  int32_t updated = 0;  // updated on the service
  int32_t deleted = 0;  // deleted on the service
  // Creates, updates and deletes the service refused or left unanswered.
  int32_t failed = 0;
};

static_assert(sizeof(SyncResultRecord) == 32, "the block the window reads is 32 bytes");

}  // namespace contact

#endif  // WUZO_CONTACT_SYNC_RESULT_RECORD_H_
