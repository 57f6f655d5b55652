/*
 * Open sets the flag under the mutex and wakes every waiter.
 */
#include "fake_service/gate.h"

namespace fake_service {

void Gate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  opened_.notify_all();
}

bool Gate::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

// The predicate is rechecked on every wake, and its value at timeout is returned.
bool Gate::Wait(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return opened_.wait_for(lock, timeout, [this] { return open_; });
}

}  // namespace fake_service
