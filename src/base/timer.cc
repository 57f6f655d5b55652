/*
 * Ties a timer to the one task it has posted and cuts that tie, so a task left queued by Stop, a
 * restart or the timer's destruction later runs as a no-op.
 */
#include "base/timer.h"

#include "base/message_loop.h"

namespace base {

void BaseTimer_Helper::OrphanDelayedTask() {
  if (delayed_task_) {
    delayed_task_->timer_ = nullptr;
    delayed_task_ = nullptr;
  }
}

void BaseTimer_Helper::InitiateDelayedTask(TimerTask* timer_task) {
  OrphanDelayedTask();
  delayed_task_ = timer_task;
  // The task's Run returns at once while this link is null.
  delayed_task_->timer_ = this;
  MessageLoop* loop = MessageLoop::current();
  CHECK(loop) << "a timer needs the thread's MessageLoop";
  loop->PostDelayedTask(Location("base::BaseTimer_Helper::InitiateDelayedTask", "base/timer", 24),
                        timer_task,
                        static_cast<int32_t>(timer_task->delay_.InMillisecondsRoundedUp()));
}

}  // namespace base
