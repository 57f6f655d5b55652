// Threads: CreateThread over pthreads, thread and process ids.
//
// A thread's handle names a kernel object that becomes signalled when the
// thread's routine returns, and stays valid until CloseHandle, however long
// after the thread ended. Threads run detached: one nobody waits for, or whose
// handle was closed at once, simply ends.
#ifndef WUZO_PLATFORM_THREAD_H_
#define WUZO_PLATFORM_THREAD_H_

#include "platform/win_types.h"

#define STILL_ACTIVE 259u

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// Starts `start(parameter)` on a new thread with the default stack (the
// security attributes, stack size and creation flags are ignored). Returns
// its handle and stores its id in `thread_id` when given; null on failure
// (last error ERROR_INVALID_PARAMETER without `start`, else
// ERROR_NOT_ENOUGH_MEMORY).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, DWORD stack_size,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD thread_id);

// STILL_ACTIVE while the thread runs, then the value its routine returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);

// The calling thread's id (the kernel's thread id; unique system-wide while
// the thread lives, never 0).
DWORD GetCurrentThreadId();

DWORD GetCurrentProcessId();

#endif  // WUZO_PLATFORM_THREAD_H_
