// Thread-local slots over the platform's thread-local storage, and
// ThreadLocalPointer, a typed pointer kept per thread.
#ifndef WUZO_BASE_THREAD_LOCAL_H_
#define WUZO_BASE_THREAD_LOCAL_H_

#include "platform/win_types.h"

namespace base {

struct ThreadLocalPlatform {
  typedef DWORD SlotType;

  // Allocates a slot; running out of slots stops the process (FATAL).
  static void AllocateSlot(SlotType& slot);
  static void FreeSlot(SlotType slot);
  // The calling thread's value, null until set.
  static void* GetValueFromSlot(SlotType slot);
  static void SetValueInSlot(SlotType slot, void* value);
};

// One slot, allocated on construction and freed on destruction. The pointed-to
// objects are not owned.
template <typename Type>
class ThreadLocalPointer {
 public:
  ThreadLocalPointer() { ThreadLocalPlatform::AllocateSlot(slot_); }
  ~ThreadLocalPointer() { ThreadLocalPlatform::FreeSlot(slot_); }

  ThreadLocalPointer(const ThreadLocalPointer&) = delete;
  ThreadLocalPointer& operator=(const ThreadLocalPointer&) = delete;

  Type* Get() { return static_cast<Type*>(ThreadLocalPlatform::GetValueFromSlot(slot_)); }
  void Set(Type* pointer) { ThreadLocalPlatform::SetValueInSlot(slot_, pointer); }

 private:
  ThreadLocalPlatform::SlotType slot_;
};

}  // namespace base

#endif  // WUZO_BASE_THREAD_LOCAL_H_
