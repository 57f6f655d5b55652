/*
 * Runs the platform's threads as detached pthreads. CreateThread hands a StartInfo to ThreadMain,
 * which records the kernel id and later the exit code on a shared ThreadObject. That object is
 * what the returned handle names, and waits see it as signalled once ended_ is set. Its fields are
 * written and read under the wait lock, and CreateThread blocks until the new thread has published
 * its id.
 */
#include "platform/kernel/thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/wait.h"

namespace {

class ThreadObject : public platform::KernelObject {
 public:
  bool IsSignaledLocked() const override { return ended_; }

  DWORD id_ = 0;  // set by the thread itself before CreateThread returns
  bool ended_ = false;
  DWORD exit_code_ = STILL_ACTIVE;
};

struct StartInfo {
  std::shared_ptr<ThreadObject> thread;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

void* ThreadMain(void* argument) {
  // Takes ownership of the StartInfo that CreateThread allocated. The shared_ptr inside it keeps
  // the ThreadObject alive even if the handle is closed while the routine runs.
  std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(argument));
  ThreadObject& thread = *info->thread;
  {
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    platform::AdoptStartedThreadLocked();
    thread.id_ = GetCurrentThreadId();
    platform::NotifyWaitersLocked();
  }
  DWORD code = info->start(info->parameter);
  {
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    thread.exit_code_ = code;
    thread.ended_ = true;
    // This runs under the same lock that sets ended_, so a waiter woken by the notify sees the
    // thread as ended and its mutexes already abandoned.
    platform::AbandonMutexesOfThreadLocked(thread.id_);
    platform::ThreadEndingLocked();
    platform::NotifyWaitersLocked();
  }
  return nullptr;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD, LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  auto* info = new StartInfo{thread, start, parameter};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  std::unique_lock<std::mutex> hold(platform::WaitLock());
  // Counted before it exists, so the virtual clock cannot move between the
  // creator's next wait and the new thread's first step.
  platform::AddStartingThreadLocked();
  pthread_t pthread;
  int error = pthread_create(&pthread, &attributes, ThreadMain, info);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    platform::RemoveStartingThreadLocked();
    hold.unlock();
    delete info;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Waits for ThreadMain's first locked block. id_ cannot stay 0, because a kernel thread id is
  // never 0.
  platform::WaitCondition().wait(hold, [&thread] { return thread->id_ != 0; });
  DWORD id = thread->id_;
  hold.unlock();
  if (thread_id) *thread_id = id;
  return platform::RegisterHandle(std::move(thread));
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exit_code) {
  std::shared_ptr<ThreadObject> thread = platform::LookupHandleAs<ThreadObject>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> hold(platform::WaitLock());
  *exit_code = thread->exit_code_;
  return TRUE;
}

DWORD GetCurrentThreadId() {
  // The variable is thread_local, so the gettid system call runs only once per thread.
  thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
