// Singleton<Type>: a process-wide object created on first use, by whichever
// thread asks first, without a lock, and deleted by the AtExitManager.
//
//   Profile* Profile::GetInstance() { return base::Singleton<Profile>::get(); }
//
// The slot holds 0 (not created), 1 (being created) or the instance. One
// compare-and-swap 0 -> 1 picks the creating thread; the others yield until
// the slot holds something else. The instance is published with release and
// read with acquire ordering, so a reader sees it fully constructed. If the
// allocation fails the slot returns to 0 and get() returns null; the next call
// tries again. An instance made when no AtExitManager exists is never deleted.
#ifndef WUZO_BASE_SINGLETON_H_
#define WUZO_BASE_SINGLETON_H_

#include <atomic>
#include <cstdint>
#include <new>

#include "base/at_exit.h"
#include "base/platform_thread.h"

namespace base {

// How a Singleton makes and deletes its object. A class with a private
// constructor befriends DefaultSingletonTraits<Type>.
template <typename Type>
struct DefaultSingletonTraits {
  static Type* New() { return new (std::nothrow) Type(); }
  static void Delete(Type* instance) { delete instance; }
};

template <typename Type, typename Traits = DefaultSingletonTraits<Type>,
          typename DifferentiatingType = Type>
class Singleton {
 public:
  static Type* get() {
    uintptr_t value = instance_.load(std::memory_order_acquire);
    if (value != 0 && value != kBeingCreated) return reinterpret_cast<Type*>(value);

    uintptr_t expected = 0;
    if (instance_.compare_exchange_strong(expected, kBeingCreated, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
      Type* instance = Traits::New();
      instance_.store(reinterpret_cast<uintptr_t>(instance), std::memory_order_release);
      if (instance) AtExitManager::RegisterCallback(OnExit, nullptr);
      return instance;
    }
    for (;;) {
      value = instance_.load(std::memory_order_acquire);
      if (value != kBeingCreated) return reinterpret_cast<Type*>(value);
      PlatformThread::YieldCurrentThread();
    }
  }

  Singleton() = delete;

 private:
  static constexpr uintptr_t kBeingCreated = 1;

  // The exit callback: empties the slot first, then deletes.
  static void OnExit(void*) {
    uintptr_t old = instance_.exchange(0, std::memory_order_acq_rel);
    if (old != 0 && old != kBeingCreated) Traits::Delete(reinterpret_cast<Type*>(old));
  }

  static std::atomic<uintptr_t> instance_;
};

template <typename Type, typename Traits, typename DifferentiatingType>
std::atomic<uintptr_t> Singleton<Type, Traits, DifferentiatingType>::instance_{0};

}  // namespace base

#endif  // WUZO_BASE_SINGLETON_H_
