// Thread: the abstract worker thread. A subclass supplies ThreadMain(); Start
// runs it once on a new platform thread, and the thread ends when it returns.
// A Thread has no message loop.
//
// The owner joins before deleting: the destructor neither joins nor closes the
// handle (a never-joined thread just ends on its own). Start and Join are
// called by the owning thread.
#ifndef WUZO_BASE_THREAD_H_
#define WUZO_BASE_THREAD_H_

#include "base/platform_thread.h"
#include "platform/win_types.h"

namespace base {

class Thread : public PlatformThread::Delegate {
 public:
  Thread() = default;
  ~Thread() override;

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts ThreadMain() on a new thread. Returns false when no thread could be
  // created, or when this one was started and not joined yet (a second
  // thread would leave the first one's handle unjoinable).
  bool Start();

  // Waits for the thread to end without time-out, then closes and clears the
  // handle. Does nothing when there is no handle (never started, or joined).
  void Join();

  // The platform handle while started and not joined (signalled once the
  // thread ends), else null. Watchers of the thread's end wait on it.
  HANDLE thread_handle() const { return thread_; }

 private:
  HANDLE thread_ = nullptr;
};

}  // namespace base

#endif  // WUZO_BASE_THREAD_H_
