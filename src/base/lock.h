// Lock: a mutual-exclusion lock over a platform critical section, and
// AutoLock, which holds one for a scope.
//
// The lock is re-entrant: the thread that holds it may acquire it again and
// must release it as often. Not copyable.
#ifndef WUZO_BASE_LOCK_H_
#define WUZO_BASE_LOCK_H_

#include "platform/kernel/critical_section.h"

namespace base {

class Lock {
 public:
  Lock();
  ~Lock();

  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire();
  // REQUIRES: the calling thread holds the lock.
  void Release();

 private:
  CRITICAL_SECTION section_;
};

// Acquires `lock` on construction and releases it on destruction.
class AutoLock {
 public:
  explicit AutoLock(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~AutoLock() { lock_.Release(); }

  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

 private:
  Lock& lock_;
};

}  // namespace base

#endif  // WUZO_BASE_LOCK_H_
