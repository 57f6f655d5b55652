// Mutexes: owned by one thread at a time, re-entrant for their owner (each
// wait that took it needs one ReleaseMutex).
//
// A named mutex is shared by every process of the program folder (one phone):
// it exists while any process holds a handle to it, and owning it excludes
// the other threads of this process and the threads of the other processes.
// Across processes it lives in two lock files under DeviceFolder("run"): a
// shared flock on "<name>.open" while a process holds a handle (existence),
// and an exclusive flock on "<name>.lock" while a thread of it owns the mutex.
// The kernel drops both when a process ends, so a crashed holder leaves
// nothing locked. Waits for a mutex another process owns poll its lock file.
#ifndef WUZO_PLATFORM_MUTEX_H_
#define WUZO_PLATFORM_MUTEX_H_

#include "platform/win_types.h"

// Creates a mutex (owned by the caller when `initial_owner`), or opens the
// one called `name` that this or another process of the program folder holds
// open: then the last error is ERROR_ALREADY_EXISTS and `initial_owner` is
// ignored. A name taken by an in-process object of another kind fails with
// ERROR_INVALID_HANDLE; lock files that cannot be made fail with the file
// error. `attributes` are ignored.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name);

// Gives up one level of ownership. FALSE with ERROR_NOT_OWNER when the
// calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

namespace platform {

// REQUIRES: the wait lock is held. Marks every mutex that thread `thread_id`
// owns as abandoned: the next wait takes it with WAIT_ABANDONED.
void AbandonMutexesOfThreadLocked(DWORD thread_id);

}  // namespace platform

#endif  // WUZO_PLATFORM_MUTEX_H_
