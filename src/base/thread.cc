/*
 * Start refuses to create a second platform thread while a handle is held. Join waits, closes and
 * clears the handle, so a joined Thread can be started again.
 */
#include "base/thread.h"

#include "base/logging.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/wait.h"

namespace base {

Thread::~Thread() {}

bool Thread::Start() {
  if (thread_) {
    LOG(ERROR) << "Thread::Start on a thread that was started and not joined";
    return false;
  }
  return PlatformThread::Create(0, this, &thread_);
}

void Thread::Join() {
  if (!thread_) return;
  DWORD result = WaitForSingleObject(thread_, INFINITE);
  DCHECK(WAIT_OBJECT_0 == result);
  (void)result;
  CloseHandle(thread_);
  thread_ = nullptr;
}

}  // namespace base
