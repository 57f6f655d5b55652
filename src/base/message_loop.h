// MessageLoop: the per-thread loop that runs Tasks, posted to run as soon as
// possible or after a delay, through a MessagePump that does the waiting (the
// default pump for TYPE_DEFAULT; the UI pump, which also dispatches the
// thread's window messages, for TYPE_UI).
//
// One loop per thread; it belongs to the thread that made it and everything
// but posting runs there. Posting is safe from any thread. Run nests: a task
// or a window procedure may run the loop again, and each run returns the code
// given to QuitWithResult (-1 without one). While a task runs, a nested run
// runs no tasks, only platform messages.
//
// Delayed run times are on the monotonic clock (TimeTicks), so setting the
// system clock does not move them. At destruction queued delayed tasks are
// deleted; queued immediate tasks are dropped without being run or deleted.
#ifndef WUZO_BASE_MESSAGE_LOOP_H_
#define WUZO_BASE_MESSAGE_LOOP_H_

#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "base/lock.h"
#include "base/message_pump.h"
#include "base/message_pump_win.h"
#include "base/observer_list.h"
#include "base/scoped_refptr.h"
#include "base/task.h"
#include "base/time.h"

class Histogram;

namespace base {

class MessageLoop : public MessagePump::Delegate {
 public:
  enum Type { TYPE_DEFAULT = 0, TYPE_UI = 1 };

  class DestructionObserver {
   public:
    virtual ~DestructionObserver() = default;
    virtual void WillDestroyCurrentMessageLoop() = 0;
  };

  // How a TYPE_UI loop makes its pump and runs it with a dispatcher. The UI
  // pump registers them (InstallMessagePumpForUI, which a TYPE_UI loop calls
  // when nothing is registered).
  typedef MessagePump* (*UIPumpFactory)();
  typedef void (*UIPumpRunner)(MessagePump* pump, MessagePump::Delegate* delegate,
                               MessagePumpDispatcher* dispatcher);
  static void SetUIPump(UIPumpFactory factory, UIPumpRunner runner);

  // Becomes the calling thread's current loop.
  explicit MessageLoop(Type type = TYPE_DEFAULT);
  // On the loop's thread, outside Run.
  ~MessageLoop() override;

  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The calling thread's loop, or null.
  static MessageLoop* current();

  // Queues `task` to run as soon as possible; the loop owns it from now on.
  void PostTask(const Location& from_here, Task* task);
  // Queues `task` to run no earlier than `delay_ms` from now (a negative
  // delay counts as 0).
  void PostDelayedTask(const Location& from_here, Task* task, int64_t delay_ms);

  // Runs until quit and returns the run's result. `dispatcher` (TYPE_UI
  // only) receives the platform messages instead of their windows.
  int Run(MessagePumpDispatcher* dispatcher = nullptr);

  // Makes the innermost Run return once the loop is idle. Inside Run only.
  void Quit();
  // Quit, making the innermost Run return `result`. Outside Run it is
  // reported (ERROR) and ignored.
  void QuitWithResult(int result);

  // On the loop's thread only.
  void AddDestructionObserver(DestructionObserver* observer);
  void RemoveDestructionObserver(DestructionObserver* observer);

  // How many runs are nested on the stack now (0 outside Run).
  int run_depth() const { return state_ ? state_->run_depth : 0; }

  Type type() const { return type_; }
  MessagePump* pump() const { return pump_.get(); }

  void set_thread_name(const std::string& name) { thread_name_ = name; }
  const std::string& thread_name() const { return thread_name_; }

  // Histograms of message loops (off unless enabled; nothing enables it).
  static void EnableHistogrammer(bool enable);

  // MessagePump::Delegate: called by the pump only. A subclass may override
  // them (the UI loop's idle handlers run in DoIdleWork).
  bool DoWork() override;
  bool DoDelayedWork(TimeTicks* next_delayed_work_time) override;
  // Runs the oldest deferred non-nestable task, then quits the pump when
  // asked; true when it ran a task.
  bool DoIdleWork() override;

  // In the outermost Run only: runs the oldest task that was deferred
  // because it could not run nested. True when one ran.
  bool ProcessNextDelayedNonNestableTask();

 protected:
  // True once Quit was called for the innermost Run (false outside Run),
  // for subclasses that override DoIdleWork.
  bool quit_received() const { return state_ && state_->quit_received; }

 private:
  struct PendingTask {
    Task* task;
    TimeTicks delayed_run_time;  // null: run as soon as possible
    int32_t sequence_num;
    bool nestable;

    // Orders the delayed queue: the top is the earliest run time, then the
    // lower sequence number (by the sign of the difference, so it survives
    // wrap-around).
    bool operator<(const PendingTask& other) const;
  };
  typedef std::queue<PendingTask> TaskQueue;
  typedef std::priority_queue<PendingTask> DelayedTaskQueue;

  struct RunState {
    int run_depth;
    bool quit_received;
    MessagePumpDispatcher* dispatcher;
    int result;
  };

  class AutoRunState : public RunState {
   public:
    explicit AutoRunState(MessageLoop* loop);
    ~AutoRunState();

   private:
    MessageLoop* loop_;
    RunState* previous_state_;
  };

  void PostTaskHelper(Task* task, int64_t delay_ms, bool nestable);
  void ReloadWorkQueue();
  void RunTask(Task* task);
  bool DeferOrRunPendingTask(const PendingTask& pending_task);
  void AddToDelayedWorkQueue(const PendingTask& pending_task);
  bool DeletePendingTasks();
  void StartHistogrammer();

  Type type_;
  TaskQueue work_queue_;
  DelayedTaskQueue delayed_work_queue_;
  TaskQueue deferred_non_nestable_work_queue_;
  scoped_refptr<MessagePump> pump_;
  ObserverList<DestructionObserver> destruction_observers_{
      ObserverList<DestructionObserver>::NOTIFY_ALL};
  bool nestable_tasks_allowed_ = true;
  std::string thread_name_;
  scoped_refptr<Histogram> message_histogram_;
  TaskQueue incoming_queue_;
  Lock incoming_queue_lock_;
  RunState* state_ = nullptr;
  int32_t next_sequence_num_ = 0;
};

// The loop of the UI thread (TYPE_UI).
class MessageLoopForUI : public MessageLoop {
 public:
  MessageLoopForUI() : MessageLoop(TYPE_UI) {}

  static MessageLoopForUI* current();

  // The UI pump's observers see every platform message it handles.
  void AddObserver(MessagePumpWin::Observer* observer);
  void RemoveObserver(MessagePumpWin::Observer* observer);

  // The UI pump, for watching thread handles.
  MessagePumpForUI* pump_ui() { return static_cast<MessagePumpForUI*>(pump()); }
};

}  // namespace base

#endif  // WUZO_BASE_MESSAGE_LOOP_H_
