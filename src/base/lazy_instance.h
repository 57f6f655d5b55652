// LazyInstance<Type>: a global object in static storage, constructed on first
// use by whichever thread asks first and destroyed by the AtExitManager.
//
//   static base::LazyInstance<Registry> g_registry;   // constant-initialized
//   g_registry.Get().Add(...);
//
// The state word goes 0 (empty) -> 1 (being created) -> 2 (created); one
// compare-and-swap picks the creating thread, the others yield until it is 2.
// Creation registers two exit callbacks, the state reset and then the
// destructor, so at exit the object is destroyed first and the state reset
// after it (a later Get() creates it again).
#ifndef WUZO_BASE_LAZY_INSTANCE_H_
#define WUZO_BASE_LAZY_INSTANCE_H_

#include <atomic>
#include <cstdint>
#include <new>

namespace base {

class LazyInstanceHelper {
 public:
  enum { STATE_EMPTY = 0, STATE_CREATING = 1, STATE_CREATED = 2 };

  // Makes sure the object in `storage` exists: the thread that moves `state`
  // from 0 to 1 runs `creator(storage)`, stores 2 and registers the exit
  // callbacks; every other thread waits for 2.
  static void EnsureInstance(std::atomic<int32_t>* state, void* storage,
                             void (*creator)(void*), void (*destructor)(void*));

  LazyInstanceHelper() = delete;
};

template <typename Type>
class LazyInstance {
 public:
  constexpr LazyInstance() = default;

  LazyInstance(const LazyInstance&) = delete;
  LazyInstance& operator=(const LazyInstance&) = delete;

  Type& Get() { return *Pointer(); }

  Type* Pointer() {
    if (state_.load(std::memory_order_acquire) != LazyInstanceHelper::STATE_CREATED) {
      LazyInstanceHelper::EnsureInstance(&state_, storage_, &Construct, &Destruct);
    }
    return reinterpret_cast<Type*>(storage_);
  }

 private:
  static void Construct(void* storage) { new (storage) Type(); }
  static void Destruct(void* storage) { static_cast<Type*>(storage)->~Type(); }

  std::atomic<int32_t> state_{LazyInstanceHelper::STATE_EMPTY};
  alignas(Type) unsigned char storage_[sizeof(Type)] = {};
};

}  // namespace base

#endif  // WUZO_BASE_LAZY_INSTANCE_H_
