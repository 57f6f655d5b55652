/*
 * Runs the one-time construction of a LazyInstance's object and sets up its teardown at exit.
 */
#include "base/lazy_instance.h"

#include "base/at_exit.h"
#include "base/platform_thread.h"

namespace base {

namespace {

void ResetState(void* state) {
  static_cast<std::atomic<int32_t>*>(state)->store(LazyInstanceHelper::STATE_EMPTY,
                                                   std::memory_order_release);
}

}  // namespace

// static
void LazyInstanceHelper::EnsureInstance(std::atomic<int32_t>* state, void* storage,
                                        void (*creator)(void*), void (*destructor)(void*)) {
  int32_t expected = STATE_EMPTY;
  // Only the thread whose swap succeeds builds the object. A failed swap loads the current state
  // into expected, and that thread falls through to wait.
  if (state->compare_exchange_strong(expected, STATE_CREATING, std::memory_order_acq_rel,
                                     std::memory_order_acquire)) {
    creator(storage);
    state->store(STATE_CREATED, std::memory_order_release);
    // Registered before the destructor, so it runs after the object is gone, and a later Pointer()
    // builds the object again.
    AtExitManager::RegisterCallback(ResetState, state);
    AtExitManager::RegisterCallback(destructor, storage);
    return;
  }
  while (state->load(std::memory_order_acquire) != STATE_CREATED) {
    PlatformThread::YieldCurrentThread();
  }
}

}  // namespace base
