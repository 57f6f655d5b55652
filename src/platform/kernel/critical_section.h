// Critical sections: re-entrant locks for the threads of one process. The
// owner may enter again and must leave as often.
//
// Entering costs one atomic exchange when the section is free. A thread that
// has to wait does so in the platform's waiting core, so the virtual clock
// sees it blocked (wait.h).
#ifndef WUZO_PLATFORM_CRITICAL_SECTION_H_
#define WUZO_PLATFORM_CRITICAL_SECTION_H_

#include <atomic>

#include "platform/win_types.h"

struct CRITICAL_SECTION {
  std::atomic<DWORD> owner{0};  // thread id, 0 when free
  LONG recursion = 0;           // touched only by the owner
  std::atomic<LONG> waiters{0};
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
// The spin count is ignored. Always TRUE.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count);
// REQUIRES: no thread is inside or waiting.
void DeleteCriticalSection(LPCRITICAL_SECTION section);

void EnterCriticalSection(LPCRITICAL_SECTION section);
// Enters only if no other thread is inside; TRUE when it entered.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// REQUIRES: the calling thread is inside.
void LeaveCriticalSection(LPCRITICAL_SECTION section);

#endif  // WUZO_PLATFORM_CRITICAL_SECTION_H_
