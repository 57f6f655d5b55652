// Waiting on kernel objects: WaitForSingleObject, WaitForMultipleObjects,
// Sleep, and the waiting core that every blocking call of this layer uses
// (the window system's message-aware wait included).
//
// The core waits under the one wait lock of kernel_object.h: it tests the
// objects (and an optional extra condition) under the lock, and sleeps on the
// wait condition until something calls NotifyWaitersLocked().
//
// Virtual clock (clock.h). While it is on, a timed wait does not sleep in real
// time: its deadline is on the virtual millisecond scale, and virtual time
// moves forward to the earliest deadline of all waits once no thread the
// platform knows can run. The threads the platform knows are the main thread,
// the threads of CreateThread, and any other thread from its first wait on.
// A thread "can run" unless it is inside a wait whose objects and extra
// condition are all unsatisfied and whose deadline lies in the future, so a
// thread that was just signalled counts as running before it wakes. Objects
// that other processes can signal (IsExternalLocked) keep time still, and a
// wait on one with a time-out measures that time-out in real time. A thread
// that spins without waiting keeps virtual time still; as a last resort a
// timed wait that saw no progress for kVirtualStallMs of real time moves
// virtual time to its own deadline.
#ifndef WUZO_PLATFORM_WAIT_H_
#define WUZO_PLATFORM_WAIT_H_

#include <functional>
#include <mutex>

#include "platform/kernel/kernel_object.h"
#include "platform/win_types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// Waits until the object `handle` names is signalled (taking it: an
// auto-reset event is reset, a mutex owned) or `milliseconds` pass (INFINITE:
// no time-out). WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED
// (last error ERROR_INVALID_HANDLE).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Waits for any one (the lowest signalled index wins) or all of `count`
// handles (1..MAXIMUM_WAIT_OBJECTS). A wait-all takes all objects at once or
// none. WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT or WAIT_FAILED
// (ERROR_INVALID_PARAMETER for a bad count, ERROR_INVALID_HANDLE).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                             DWORD milliseconds);

// Suspends the calling thread; Sleep(0) gives up the rest of its time slice.
void Sleep(DWORD milliseconds);

// Gives up the rest of the time slice. TRUE (another thread may have run).
BOOL SwitchToThread();

namespace platform {

// Real time after which a stalled timed wait moves the virtual clock itself.
constexpr int kVirtualStallMs = 2000;

// The waiting core. REQUIRES: `hold` owns the wait lock (it is released while
// the thread sleeps and owned again on return).
//
// Waits until the objects are signalled (any one, or all when `wait_all`),
// `extra` (may be empty) returns true, or `milliseconds` pass. Objects are
// tested before `extra`. Returns WAIT_OBJECT_0 + i or WAIT_ABANDONED_0 + i
// for object i (for a wait-all, i is 0, or the index of an abandoned mutex),
// WAIT_OBJECT_0 + count when `extra` was true, or WAIT_TIMEOUT.
//
// `extra` runs under the wait lock, possibly on another thread (the virtual
// clock asks whether this waiter could run), so it must only read state that
// is changed under the wait lock, and whoever changes that state must call
// NotifyWaitersLocked(). `extra` is an alternative to the objects, never part
// of a wait-all.
DWORD WaitLocked(std::unique_lock<std::mutex>& hold, KernelObject* const* objects, DWORD count,
                 bool wait_all, DWORD milliseconds, const std::function<bool()>& extra);

// As WaitLocked, taking the wait lock itself.
DWORD WaitForObjects(KernelObject* const* objects, DWORD count, bool wait_all,
                     DWORD milliseconds, const std::function<bool()>& extra);

// The thread a signal state is being tested for: the calling thread, except
// while the virtual clock tests another thread's wait. Objects whose state
// depends on the waiter (a mutex its waiter already owns) use this instead of
// GetCurrentThreadId().
DWORD WaitingThreadId();

// Takes the calling thread out of the threads the virtual clock waits for,
// for good: a thread that serves other processes (blocked in a socket read
// between requests) would otherwise hold virtual time still. Its work then
// counts as coming from outside, like another process's.
void IgnoreCallingThreadForVirtualClock();

// Bookkeeping of the threads the virtual clock knows, for the thread code.
// REQUIRES for each: the wait lock is held.
// A thread is about to be created: count it from now on.
void AddStartingThreadLocked();
// Creation failed after AddStartingThreadLocked().
void RemoveStartingThreadLocked();
// Called on a thread created after AddStartingThreadLocked(), first thing.
void AdoptStartedThreadLocked();
// Called on such a thread as it ends; it is not counted afterwards.
void ThreadEndingLocked();

}  // namespace platform

#endif  // WUZO_PLATFORM_WAIT_H_
