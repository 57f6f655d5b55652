// WaitableEvent: a platform event, manual- or auto-reset. A successful wait on
// an auto-reset event resets it. Safe to use from any thread.
#ifndef WUZO_BASE_WAITABLE_EVENT_H_
#define WUZO_BASE_WAITABLE_EVENT_H_

#include "base/time.h"
#include "platform/win_types.h"

namespace base {

class WaitableEvent {
 public:
  // Failure to create the platform event stops the process (FATAL).
  WaitableEvent(bool manual_reset, bool initially_signaled);
  ~WaitableEvent();

  WaitableEvent(const WaitableEvent&) = delete;
  WaitableEvent& operator=(const WaitableEvent&) = delete;

  void Signal();

  // Waits without time-out. True when signalled, false when the wait failed.
  bool Wait();

  // Waits at most `max_time`, rounded up to a whole millisecond (5.5 ms
  // waits 6). True when signalled, false on time-out or failure.
  bool TimedWait(const TimeDelta& max_time);

  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace base

#endif  // WUZO_BASE_WAITABLE_EVENT_H_
