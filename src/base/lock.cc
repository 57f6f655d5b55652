#include "base/lock.h"

namespace base {

// The platform asks for a spin count of 2000; ours ignores it.
Lock::Lock() { InitializeCriticalSectionAndSpinCount(&section_, 2000); }

Lock::~Lock() { DeleteCriticalSection(&section_); }

void Lock::Acquire() { EnterCriticalSection(&section_); }

void Lock::Release() { LeaveCriticalSection(&section_); }

}  // namespace base
