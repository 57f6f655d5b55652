/*
 * Starts platform threads that run a delegate's ThreadMain through one shared entry function, and
 * yields the processor.
 */
#include "base/platform_thread.h"

#include "base/logging.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

namespace base {

namespace {

DWORD WINAPI ThreadFunc(LPVOID parameter) {
  try {
    static_cast<PlatformThread::Delegate*>(parameter)->ThreadMain();
  } catch (...) {
    LOG(FATAL) << "exception catched in ThreadFunc";
  }
  return 0;
}

}  // namespace

bool PlatformThread::Create(size_t, Delegate* delegate, HANDLE* thread_handle) {
  *thread_handle = CreateThread(nullptr, 0, ThreadFunc, delegate, 0, nullptr);
  // On failure the stored handle is null and false is returned.
  return *thread_handle != nullptr;
}

void PlatformThread::YieldCurrentThread() { Sleep(0); }

}  // namespace base
