/*
 * Wraps a platform event handle. The constructor creates it, Signal sets it, and the two waits
 * block on it, with TimedWait turning the delta into a whole-millisecond time-out.
 */
#include "base/waitable_event.h"

#include <cmath>

#include "base/logging.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/wait.h"

namespace base {

WaitableEvent::WaitableEvent(bool manual_reset, bool initially_signaled)
    : handle_(CreateEventW(nullptr, manual_reset, initially_signaled, nullptr)) {
  CHECK(handle_);
}

WaitableEvent::~WaitableEvent() { CloseHandle(handle_); }

void WaitableEvent::Signal() { EventModify(handle_, EVENT_SET); }

bool WaitableEvent::Wait() {
  DWORD result = WaitForSingleObject(handle_, INFINITE);
  DCHECK(result == WAIT_OBJECT_0) << "WaitForSingleObject failed";
  return result == WAIT_OBJECT_0;
}

bool WaitableEvent::TimedWait(const TimeDelta& max_time) {
  DCHECK(max_time >= TimeDelta::FromMicroseconds(0));
  // INFINITE is no time-out, so the longest finite wait stops short of it.
  double rounded = std::ceil(max_time.InMillisecondsF());
  if (rounded < 0) rounded = 0;
  // Example: 1 microsecond is 0.001 ms, which ceil makes 1. A delta too large for a DWORD is
  // clamped to INFINITE - 1, so it still ends.
  DWORD timeout = rounded >= static_cast<double>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(rounded);
  DWORD result = WaitForSingleObject(handle_, timeout);
  switch (result) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_TIMEOUT:
      return false;
  }
  NOTREACHED() << "WaitForSingleObject failed";
  return false;
}

}  // namespace base
