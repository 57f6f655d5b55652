// MessagePump: what a MessageLoop waits with. The pump decides when to call
// its delegate (the loop) to do immediate work, delayed work and idle work,
// and sleeps in between. Reference counted with a thread-safe count: the loop
// holds one reference, and a posting thread holds another for the duration of
// one ScheduleWork.
//
// Delayed work times are TimeTicks (the monotonic clock), so a change of the
// system clock neither stalls nor hastens delayed tasks.
#ifndef WUZO_BASE_MESSAGE_PUMP_H_
#define WUZO_BASE_MESSAGE_PUMP_H_

#include "base/ref_counted.h"
#include "base/time.h"

struct MSG;

namespace base {

class MessagePump : public RefCountedThreadSafe<MessagePump> {
 public:
  // Implemented by MessageLoop. Each returns true when it did something,
  // which tells the pump to call again before it sleeps.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool DoWork() = 0;
    // Sets `next_delayed_work_time` to the run time of the next delayed task,
    // or to null when none is left.
    virtual bool DoDelayedWork(TimeTicks* next_delayed_work_time) = 0;
    virtual bool DoIdleWork() = 0;
  };

  MessagePump() = default;
  virtual ~MessagePump() = default;

  MessagePump(const MessagePump&) = delete;
  MessagePump& operator=(const MessagePump&) = delete;

  // Runs until Quit. May nest.
  virtual void Run(Delegate* delegate) = 0;
  // Makes the innermost Run return once it is idle.
  virtual void Quit() = 0;
  // Wakes the pump to call DoWork. The one operation any thread may call.
  virtual void ScheduleWork() = 0;
  // Arranges a wake-up at `delayed_work_time`. The loop's thread only.
  virtual void ScheduleDelayedWork(const TimeTicks& delayed_work_time) = 0;
};

// What a UI run hands each platform message to (MessagePumpForUI::Dispatcher).
class MessagePumpDispatcher {
 public:
  virtual ~MessagePumpDispatcher() = default;
  // False ends the run.
  virtual bool Dispatch(const MSG& message) = 0;
};

}  // namespace base

#endif  // WUZO_BASE_MESSAGE_PUMP_H_
