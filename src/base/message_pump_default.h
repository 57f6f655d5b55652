// MessagePumpDefault: the pump of a loop without windows (TYPE_DEFAULT). It
// sleeps on an auto-reset event that ScheduleWork signals, without time-out
// or until the next delayed task is due.
#ifndef WUZO_BASE_MESSAGE_PUMP_DEFAULT_H_
#define WUZO_BASE_MESSAGE_PUMP_DEFAULT_H_

#include "base/message_pump.h"
#include "base/time.h"
#include "base/waitable_event.h"

namespace base {

class MessagePumpDefault : public MessagePump {
 public:
  MessagePumpDefault();
  ~MessagePumpDefault() override = default;

  void Run(Delegate* delegate) override;
  void Quit() override;
  void ScheduleWork() override;
  void ScheduleDelayedWork(const TimeTicks& delayed_work_time) override;

 private:
  bool keep_running_ = true;
  WaitableEvent event_;
  TimeTicks delayed_work_time_;
};

}  // namespace base

#endif  // WUZO_BASE_MESSAGE_PUMP_DEFAULT_H_
