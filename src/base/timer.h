// Timers call a method of an object after a delay, once (OneShotTimer) or
// every period (RepeatingTimer), on the thread that started them, through
// that thread's MessageLoop.
//
// A timer is a small member of its owner. Starting it posts one task to the
// loop; stopping or destroying it only cuts the link between the timer and
// that task, which stays queued and later runs as a no-op. So an owner may be
// destroyed while its task is pending. Not thread-safe: a timer belongs to the
// thread whose loop it posts to.
//
//   class Blinker {
//     void Start() { timer_.Start(base::TimeDelta::FromMilliseconds(500), this, &Blinker::Blink); }
//     void Blink();
//     base::RepeatingTimer<Blinker> timer_;
//   };
#ifndef WUZO_BASE_TIMER_H_
#define WUZO_BASE_TIMER_H_

#include "base/logging.h"
#include "base/task.h"
#include "base/time.h"

namespace base {

class BaseTimer_Helper {
 public:
  // Orphans the pending task.
  ~BaseTimer_Helper() { OrphanDelayedTask(); }

  BaseTimer_Helper(const BaseTimer_Helper&) = delete;
  BaseTimer_Helper& operator=(const BaseTimer_Helper&) = delete;

  bool IsRunning() const { return delayed_task_ != nullptr; }

 protected:
  BaseTimer_Helper() = default;

  // The task a timer posts; it knows its timer until it is orphaned.
  class TimerTask : public Task {
   public:
    explicit TimerTask(TimeDelta delay) : delay_(delay) {}
    // A task deleted while pending (its loop went away) stops its timer.
    ~TimerTask() override { ClearBaseTimer(); }

    // The same delay, receiver and method, not linked to any timer.
    virtual TimerTask* Clone() const = 0;

   protected:
    // Unlinks this task and its timer.
    void ClearBaseTimer() {
      if (timer_ && timer_->delayed_task_ == this) timer_->delayed_task_ = nullptr;
      timer_ = nullptr;
    }

    BaseTimer_Helper* timer_ = nullptr;
    TimeDelta delay_;

   private:
    friend class BaseTimer_Helper;
  };

  // Clears the pending task's link to this timer, and this timer's to it.
  void OrphanDelayedTask();

  // Orphans the pending task, links `timer_task` and posts it to the current
  // loop with its delay in whole milliseconds, rounded up.
  void InitiateDelayedTask(TimerTask* timer_task);

  TimerTask* delayed_task_ = nullptr;
};

template <class Receiver, bool kIsRepeating>
class BaseTimer : public BaseTimer_Helper {
 public:
  typedef void (Receiver::*ReceiverMethod)();

  // Calls receiver->method() after `delay` (then every `delay` when
  // repeating). Starting a running timer restarts it.
  void Start(TimeDelta delay, Receiver* receiver, ReceiverMethod method) {
    DCHECK(!IsRunning());
    InitiateDelayedTask(new Task(delay, receiver, method));
  }

  void Stop() { OrphanDelayedTask(); }

  // REQUIRES: running. Starts the full delay again from now.
  void Reset() {
    DCHECK(IsRunning());
    if (!IsRunning()) return;
    InitiateDelayedTask(delayed_task_->Clone());
  }

 private:
  typedef BaseTimer<Receiver, kIsRepeating> SelfType;

  class Task : public BaseTimer_Helper::TimerTask {
   public:
    Task(TimeDelta delay, Receiver* receiver, ReceiverMethod method)
        : TimerTask(delay), receiver_(receiver), method_(method) {}

    void Run() override {
      if (!timer_) return;  // orphaned
      if (kIsRepeating) {
        // The next task goes out before the call, so the period runs from
        // one call's start to the next, and the method may Stop the timer.
        static_cast<SelfType*>(timer_)->Reset();
      } else {
        ClearBaseTimer();
      }
      (receiver_->*method_)();
    }

    TimerTask* Clone() const override { return new Task(delay_, receiver_, method_); }

   private:
    Receiver* receiver_;
    ReceiverMethod method_;
  };
};

template <class Receiver>
class OneShotTimer : public BaseTimer<Receiver, false> {};

template <class Receiver>
class RepeatingTimer : public BaseTimer<Receiver, true> {};

}  // namespace base

#endif  // WUZO_BASE_TIMER_H_
