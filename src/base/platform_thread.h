// PlatformThread: starting a platform thread that runs a delegate, and
// yielding the processor.
//
// Every thread started here runs its delegate inside ThreadFunc, which stops
// the process with the FATAL line "exception catched in ThreadFunc" if an
// exception escapes the body. (Hardware faults are not exceptions here; they
// end the process through their signal.)
#ifndef WUZO_BASE_PLATFORM_THREAD_H_
#define WUZO_BASE_PLATFORM_THREAD_H_

#include <cstddef>

#include "platform/win_types.h"

namespace base {

class PlatformThread {
 public:
  class Delegate {
   public:
    virtual ~Delegate() {}
    virtual void ThreadMain() = 0;
  };

  // Starts a thread that runs delegate->ThreadMain() and stores its handle.
  // `stack_size` is not used (callers pass 0). Returns true when a thread was
  // created.
  static bool Create(size_t stack_size, Delegate* delegate, HANDLE* thread_handle);

  // Gives up the rest of the time slice.
  static void YieldCurrentThread();

  PlatformThread() = delete;
};

}  // namespace base

#endif  // WUZO_BASE_PLATFORM_THREAD_H_
