// Interlocked operations on 32-bit and pointer-sized words. Each is atomic
// and a full barrier (sequentially consistent), as on the platform, so a
// value published through one is seen complete by a thread that reads it
// through another.
#ifndef WUZO_PLATFORM_INTERLOCKED_H_
#define WUZO_PLATFORM_INTERLOCKED_H_

#include "platform/win_types.h"

typedef void* PVOID;

// Each returns the new value.
inline LONG InterlockedIncrement(LONG volatile* addend) {
  return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* addend) {
  return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST);
}

// Each returns the value before the operation.
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
// Stores `exchange` only if the target holds `comparand`.
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange,
                                       LONG comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* destination, PVOID exchange,
                                               PVOID comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return comparand;
}

#endif  // WUZO_PLATFORM_INTERLOCKED_H_
