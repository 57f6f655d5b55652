// Running a thread to its end, for the tests of what threads share.
#ifndef WUZO_PLATFORM_THREAD_TEST_UTIL_H_
#define WUZO_PLATFORM_THREAD_TEST_UTIL_H_

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

namespace platform {

// Runs `start(parameter)` on a new thread, waits for it, and returns its exit code.
inline DWORD RunThreadToEnd(LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  HANDLE thread = CreateThread(nullptr, 0, start, parameter, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

}  // namespace platform

#endif  // WUZO_PLATFORM_THREAD_TEST_UTIL_H_
