/*
 * Unnamed counting semaphores built as kernel objects. CreateSemaphoreW checks the counts and
 * registers a SemaphoreObject. The shared wait machinery tests and decrements that object's count
 * under the wait lock. ReleaseSemaphore raises the count under the same lock and wakes the
 * waiters.
 */
#include "platform/kernel/semaphore.h"

#include <memory>

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"

namespace {

class SemaphoreObject : public platform::KernelObject {
 public:
  SemaphoreObject(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}

  bool IsSignaledLocked() const override { return count_ > 0; }
  void AcquireLocked() override { --count_; }

  // REQUIRES: the wait lock is held.
  bool ReleaseLocked(LONG release_count, LONG* previous_count) {
    // The test is maximum minus count, so the sum is never formed and cannot overflow. With count
    // 1 and maximum 2, a release of 2 fails because 2 > 1, and both the count and previous_count
    // are left untouched.
    if (release_count > maximum_ - count_) return false;
    if (previous_count) *previous_count = count_;
    count_ += release_count;
    platform::NotifyWaitersLocked();
    return true;
  }

 private:
  LONG count_;
  const LONG maximum_;
};

}  // namespace

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial_count, LONG maximum_count,
                        LPCWSTR name) {
  if (name && *name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(std::make_shared<SemaphoreObject>(initial_count, maximum_count));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LONG* previous_count) {
  std::shared_ptr<SemaphoreObject> object = platform::LookupHandleAs<SemaphoreObject>(semaphore);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (release_count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The lock is held across the check and the add, so a concurrent wait cannot take from the count
  // between them.
  std::lock_guard<std::mutex> hold(platform::WaitLock());
  if (!object->ReleaseLocked(release_count, previous_count)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  return TRUE;
}
