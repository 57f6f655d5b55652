/*
 * Implements the re-entrant lock with three fields: an atomic owner thread id (0 when free), a
 * recursion depth touched only by the owner, and an atomic waiter count. Entering tries to swap
 * the owner from 0 to the caller's id. On failure, the thread counts itself as a waiter and sleeps
 * in the platform wait core under WaitLock until the owner word reads 0. Leaving clears the owner
 * and takes the wait lock only when waiters are counted.
 */
#include "platform/kernel/critical_section.h"

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

namespace {

// Succeeds only when the section is free (owner 0), and makes the caller its owner in the same
// step.
bool TryTake(LPCRITICAL_SECTION section, DWORD me) {
  DWORD expected = 0;
  return section->owner.compare_exchange_strong(expected, me);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  section->owner.store(0);
  section->recursion = 0;
  section->waiters.store(0);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  // The spin count is ignored, and initialising cannot fail.
  InitializeCriticalSection(section);
  return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION) {}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  const DWORD me = GetCurrentThreadId();
  // A relaxed load is enough here: only this thread ever stores its own id, so equality means it
  // already owns the section.
  if (section->owner.load(std::memory_order_relaxed) == me) {
    section->recursion++;
    return;
  }
  if (!TryTake(section, me)) {
    // The waiter count and the owner word pair up (both sequentially
    // consistent): a leaving owner either sees this waiter and wakes it, or
    // this thread sees the section free before it sleeps.
    std::unique_lock<std::mutex> hold(platform::WaitLock());
    section->waiters++;
    const std::function<bool()> free = [section] { return section->owner.load() == 0; };
    while (!TryTake(section, me)) platform::WaitLocked(hold, nullptr, 0, false, INFINITE, free);
    section->waiters--;
  }
  // Depth 1 is set only after taking ownership, because only the owner touches `recursion`.
  section->recursion = 1;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  const DWORD me = GetCurrentThreadId();
  if (section->owner.load(std::memory_order_relaxed) == me) {
    section->recursion++;
    return TRUE;
  }
  if (!TryTake(section, me)) return FALSE;
  section->recursion = 1;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // Only the last leave releases the section. For example, after two enters the first leave drops
  // the depth from 2 to 1 and returns.
  if (--section->recursion > 0) return;
  section->owner.store(0);
  // Takes the wait lock only when someone may be sleeping, so an uncontended leave stays
  // lock-free.
  if (section->waiters.load() > 0) {
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    platform::NotifyWaitersLocked();
  }
}
