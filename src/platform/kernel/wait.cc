/*
 * Implements the blocking core behind every wait, plus the bookkeeping that lets the virtual clock
 * tell when no known thread can run. Each blocked call puts a stack Waiter into the shared
 * Accounting list under the wait lock and removes it before returning. Every change to the waiters
 * or the known threads then calls MaybeAdvanceVirtualClockLocked. A thread_local ThreadCounting
 * records whether the calling thread counts as known, so that a thread leaving, by ending or being
 * ignored, can drop the count and let time move.
 */
#include "platform/kernel/wait.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/thread.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How often a wait re-tests objects that other processes signal.
constexpr auto kExternalPoll = std::chrono::milliseconds(5);

// One thread inside WaitLocked, visible to the virtual clock.
struct Waiter {
  // Points at the caller's array, which WaitLocked's caller keeps alive for the whole wait.
  KernelObject* const* objects;
  DWORD count;
  bool wait_all;
  const std::function<bool()>* extra;
  DWORD thread_id;
  bool counted;           // the thread is one of the known threads
  bool timed;             // has a time-out
  bool virtual_deadline;  // the time-out is on the virtual scale
  ULONGLONG deadline_ms;  // virtual deadline when virtual_deadline
};

// Guarded by the wait lock.
struct Accounting {
  // Threads counted toward "everyone is waiting". A virtual advance needs counted_waiters to reach
  // this number.
  int known_threads = 1;  // the main thread is known from the start
  int counted_waiters = 0;
  std::vector<Waiter*> waiters;
};

Accounting& Threads() {
  // The object is heap-allocated and never freed, so thread-exit destructors such as
  // ThreadCounting's can still use it.
  static Accounting* accounting = new Accounting;
  return *accounting;
}

// Non-zero only while CouldRunLocked tests another thread's waiter, so WaitingThreadId reports
// that thread.
thread_local DWORD g_testing_for = 0;

void MaybeAdvanceVirtualClockLocked();

// Whether the calling thread is among the known threads; a thread created
// elsewhere joins at its first wait and leaves when it ends.
struct ThreadCounting {
  bool counted = false;
  bool ignored = false;
  // Runs at thread exit for a thread that joined at its first wait. Dropping the count may leave
  // every remaining thread waiting, so the clock is checked again.
  ~ThreadCounting() {
    if (!counted) return;
    std::lock_guard<std::mutex> hold(WaitLock());
    counted = false;
    Threads().known_threads--;
    MaybeAdvanceVirtualClockLocked();
  }
};
thread_local ThreadCounting g_counting;

// The main thread's kernel thread id equals the process id. It is already included in the starting
// count of 1, so it is never added again.
bool IsMainThread() { return syscall(SYS_gettid) == getpid(); }

void CountCallingThreadLocked() {
  // Threads that are already counted or were ignored do not join again.
  if (g_counting.counted || g_counting.ignored) return;
  g_counting.counted = true;
  if (!IsMainThread()) Threads().known_threads++;
}

// Tests (and with `take`, takes) what `waiter` waits for. WAIT_TIMEOUT when
// nothing is satisfied.
DWORD TestLocked(const Waiter& waiter, bool take) {
  // A wait-all first checks every object without taking any, so objects are taken only when all
  // are signalled. A wait-all with no objects falls through to the any-branch, which leaves only
  // `extra`.
  if (waiter.wait_all && waiter.count > 0) {
    bool all = true;
    for (DWORD i = 0; i < waiter.count && all; ++i) all = waiter.objects[i]->IsSignaledLocked();
    if (all) {
      if (!take) return WAIT_OBJECT_0;
      DWORD result = WAIT_OBJECT_0;
      for (DWORD i = 0; i < waiter.count; ++i) {
        waiter.objects[i]->AcquireLocked();
        // Every object is still acquired, but only the first abandoned one is reported. For
        // example, {set event, abandoned, abandoned} gives WAIT_ABANDONED_0 + 1.
        if (waiter.objects[i]->TakeAbandonedLocked() && result == WAIT_OBJECT_0) {
          result = WAIT_ABANDONED_0 + i;
        }
      }
      return result;
    }
  } else {
    // Any-wait: the lowest signalled index wins, and only that one object is taken.
    for (DWORD i = 0; i < waiter.count; ++i) {
      KernelObject* object = waiter.objects[i];
      if (!object->IsSignaledLocked()) continue;
      if (!take) return WAIT_OBJECT_0 + i;
      object->AcquireLocked();
      return object->TakeAbandonedLocked() ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
    }
  }
  // The extra condition counts as index `count`, and it is tested only after every object.
  if (*waiter.extra && (*waiter.extra)()) return WAIT_OBJECT_0 + waiter.count;
  return WAIT_TIMEOUT;
}

bool AnyExternalLocked(KernelObject* const* objects, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    if (objects[i]->IsExternalLocked()) return true;
  }
  return false;
}

// Whether the thread inside `waiter` can run (or may be about to).
bool CouldRunLocked(const Waiter& waiter, ULONGLONG now_ms) {
  // A timed wait on a real-time deadline always counts as runnable, as does a virtual one whose
  // deadline has come.
  if (waiter.timed && (!waiter.virtual_deadline || waiter.deadline_ms <= now_ms)) return true;
  if (AnyExternalLocked(waiter.objects, waiter.count)) return true;
  // This tests without taking, so no object changes state on behalf of the other thread.
  g_testing_for = waiter.thread_id;
  bool satisfied = TestLocked(waiter, false) != WAIT_TIMEOUT;
  g_testing_for = 0;
  return satisfied;
}

// When every known thread is waiting and none of them can run, moves virtual
// time to the earliest deadline among them.
void MaybeAdvanceVirtualClockLocked() {
  if (!IsVirtualClock()) return;
  Accounting& threads = Threads();
  // At least one known thread is outside any wait, so it may still change something.
  if (threads.counted_waiters < threads.known_threads) return;
  const ULONGLONG now = VirtualNowMs();
  ULONGLONG earliest = ~0ull;
  for (const Waiter* waiter : threads.waiters) {
    if (!waiter->counted) continue;
    // One waiter that could run is enough to hold time still.
    if (CouldRunLocked(*waiter, now)) return;
    if (waiter->virtual_deadline) earliest = std::min(earliest, waiter->deadline_ms);
  }
  // The earliest stays at its maximum when no counted waiter has a virtual deadline, for example
  // when every wait is INFINITE, and then time stays put.
  if (earliest != ~0ull) AdvanceVirtualClockToLocked(earliest);
}

void EndWaitLocked(KernelObject* const* objects, DWORD count) {
  for (DWORD i = 0; i < count; ++i) objects[i]->EndWaitLocked();
}

}  // namespace

DWORD WaitingThreadId() { return g_testing_for ? g_testing_for : GetCurrentThreadId(); }

DWORD WaitLocked(std::unique_lock<std::mutex>& hold, KernelObject* const* objects, DWORD count,
                 bool wait_all, DWORD milliseconds, const std::function<bool()>& extra) {
  Waiter waiter = {objects, count, wait_all, &extra, GetCurrentThreadId(), false,
                   milliseconds != INFINITE, false, 0};
  // First attempt before registering anything. A satisfied or zero-time-out wait never joins the
  // accounting.
  DWORD result = TestLocked(waiter, true);
  if (result != WAIT_TIMEOUT || milliseconds == 0) {
    EndWaitLocked(objects, count);
    return result;
  }

  // The thread joins the known threads only now that it will actually block.
  CountCallingThreadLocked();
  waiter.counted = g_counting.counted;
  std::condition_variable& condition = WaitCondition();
  const SteadyClock::time_point start = SteadyClock::now();
  const SteadyClock::time_point real_deadline = start + std::chrono::milliseconds(milliseconds);
  // A wait on an external object keeps a real deadline, since other processes do not follow
  // virtual time.
  if (waiter.timed && IsVirtualClock() && !AnyExternalLocked(objects, count)) {
    waiter.virtual_deadline = true;
    // For example, a virtual now of 1000 with a time-out of 250 gives a deadline of 1250.
    waiter.deadline_ms = VirtualNowMs() + milliseconds;
  }
  Accounting& threads = Threads();
  threads.waiters.push_back(&waiter);
  if (waiter.counted) threads.counted_waiters++;
  // Registering this waiter may make every known thread a waiter, and that can move time at once.
  MaybeAdvanceVirtualClockLocked();

  ULONGLONG last_virtual = waiter.virtual_deadline ? VirtualNowMs() : 0;
  SteadyClock::time_point stall_start = start;
  for (;;) {
    result = TestLocked(waiter, true);
    if (result != WAIT_TIMEOUT) break;
    const SteadyClock::time_point now = SteadyClock::now();
    if (waiter.virtual_deadline) {
      // Switching the virtual clock off ends virtual waits as timed out.
      if (!IsVirtualClock()) break;
      const ULONGLONG virtual_now = VirtualNowMs();
      if (virtual_now >= waiter.deadline_ms) break;
      // Any movement of virtual time restarts the stall timer.
      if (virtual_now != last_virtual) {
        last_virtual = virtual_now;
        stall_start = now;
      }
      const SteadyClock::time_point give_up = stall_start + std::chrono::milliseconds(kVirtualStallMs);
      // No virtual progress for kVirtualStallMs of real time: time moves to this wait's own
      // deadline, and the loop then sees it expired.
      if (now >= give_up) {
        AdvanceVirtualClockToLocked(waiter.deadline_ms);
        continue;
      }
      condition.wait_until(hold, give_up);
      continue;
    }
    if (waiter.timed && now >= real_deadline) break;
    // Other processes do not wake the wait condition, so external objects are polled every
    // kExternalPoll, never sleeping past a real deadline.
    if (AnyExternalLocked(objects, count)) {
      SteadyClock::time_point poll = now + kExternalPoll;
      condition.wait_until(hold, waiter.timed ? std::min(poll, real_deadline) : poll);
    } else if (waiter.timed) {
      condition.wait_until(hold, real_deadline);
    } else {
      condition.wait(hold);
    }
  }
  // The waiter must leave the list before its stack frame goes away, on every way out of the loop.
  threads.waiters.erase(std::find(threads.waiters.begin(), threads.waiters.end(), &waiter));
  if (waiter.counted) threads.counted_waiters--;
  EndWaitLocked(objects, count);
  return result;
}

DWORD WaitForObjects(KernelObject* const* objects, DWORD count, bool wait_all,
                     DWORD milliseconds, const std::function<bool()>& extra) {
  std::unique_lock<std::mutex> hold(WaitLock());
  return WaitLocked(hold, objects, count, wait_all, milliseconds, extra);
}

void IgnoreCallingThreadForVirtualClock() {
  std::lock_guard<std::mutex> hold(WaitLock());
  g_counting.ignored = true;
  if (!g_counting.counted) return;
  g_counting.counted = false;
  Threads().known_threads--;
  MaybeAdvanceVirtualClockLocked();
}

void AddStartingThreadLocked() { Threads().known_threads++; }

void RemoveStartingThreadLocked() {
  Threads().known_threads--;
  MaybeAdvanceVirtualClockLocked();
}

void AdoptStartedThreadLocked() { g_counting.counted = true; }

void ThreadEndingLocked() {
  if (g_counting.counted) {
    g_counting.counted = false;
    Threads().known_threads--;
  }
  MaybeAdvanceVirtualClockLocked();
}

}  // namespace platform

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // The shared pointer keeps the object alive through the wait even if the handle is closed
  // meanwhile. A failed lookup sets the last error itself.
  std::shared_ptr<platform::KernelObject> object = platform::LookupHandle(handle);
  if (!object) return WAIT_FAILED;
  platform::KernelObject* objects[1] = {object.get()};
  return platform::WaitForObjects(objects, 1, false, milliseconds, {});
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                             DWORD milliseconds) {
  // A bad count or a null array fails before any handle is looked up.
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<platform::KernelObject>> held;
  std::vector<platform::KernelObject*> objects;
  for (DWORD i = 0; i < count; ++i) {
    held.push_back(platform::LookupHandle(handles[i]));
    // A single unknown handle fails the whole wait, and no object is taken.
    if (!held.back()) return WAIT_FAILED;
    objects.push_back(held.back().get());
  }
  return platform::WaitForObjects(objects.data(), count, wait_all != FALSE, milliseconds, {});
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // A wait on no objects with an empty `extra` can only time out. Under the virtual clock this
  // moves virtual time instead of sleeping.
  platform::WaitForObjects(nullptr, 0, false, milliseconds, {});
}

BOOL SwitchToThread() {
  sched_yield();
  return TRUE;
}
