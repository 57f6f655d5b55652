/*
 * Runs each thread's MessageLoop. Posts from any thread go into incoming_queue_ under
 * incoming_queue_lock_, and the loop's thread swaps that queue wholesale into work_queue_ once
 * work_queue_ is empty. DoWork sorts delayed tasks into a priority queue and runs immediate ones;
 * DoDelayedWork runs the earliest due delayed task; DoIdleWork runs deferred non-nestable tasks
 * and quits the pump on request. Each Run pushes an AutoRunState linked to the previous one, which
 * holds the nesting depth, quit flag and result. A thread-local pointer, set by the constructor
 * and cleared by the destructor, names the current loop.
 */
#include "base/message_loop.h"

#include <atomic>

// gcc names an AddressSanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define WUZO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WUZO_LEAK_CHECKED 1
#endif
#endif

#if defined(WUZO_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

#include "base/histogram.h"
#include "base/lazy_instance.h"
#include "base/logging.h"
#include "base/message_pump_default.h"
#include "base/statistics_recorder.h"
#include "base/thread_local.h"

namespace base {

namespace {

// The calling thread's loop; the slot lives until exit.
LazyInstance<ThreadLocalPointer<MessageLoop>> g_current_loop;

// These are shared by every thread's loops, so they are stored and read atomically. A null runner
// makes Run use the pump's own Run.
std::atomic<MessageLoop::UIPumpFactory> g_ui_pump_factory{nullptr};
std::atomic<MessageLoop::UIPumpRunner> g_ui_pump_runner{nullptr};

// This is read each time a Run starts; a histogram is also only made while the StatisticsRecorder
// is active.
std::atomic<bool> g_histogrammer_enabled{false};

// Histogram samples.
const int kTaskRunEvent = 0x1;
const int kTimerEvent = 0x2;

// These name the event samples in the loop's histogram; StartHistogrammer installs them.
const Histogram::DescriptionPair kEventDescriptions[] = {
    {kTaskRunEvent, "kTaskRunEvent"},
    {kTimerEvent, "kTimerEvent"},
    {-1, nullptr},
};

// An immediate task still queued when its loop goes is dropped, neither run
// nor deleted, as the loop promises (message_loop.h). The drop is deliberate,
// so LeakSanitizer is told that the task, and what it holds, is no leak.
void DropTask(Task* task) {
#if defined(WUZO_LEAK_CHECKED)
  // This call is compiled only in AddressSanitizer builds, where WUZO_LEAK_CHECKED is defined.
  __lsan_ignore_object(task);
#else
  (void)task;
#endif
}

// After this many purge rounds at destruction, tasks that keep posting tasks
// from their destructors are given up on.
const int kMaxPurgeRounds = 100;

}  // namespace

// static
void MessageLoop::SetUIPump(UIPumpFactory factory, UIPumpRunner runner) {
  // With a null factory stored, the next TYPE_UI loop calls InstallMessagePumpForUI.
  g_ui_pump_factory.store(factory);
  g_ui_pump_runner.store(runner);
}

MessageLoop::MessageLoop(Type type) : type_(type) {
  DCHECK(!current()) << "should only have one message loop per thread";
  g_current_loop.Get().Set(this);
  if (type_ == TYPE_DEFAULT) {
    pump_ = new MessagePumpDefault;
  } else {
    DCHECK(type_ == TYPE_UI);
    // A TYPE_UI loop with no factory registered installs the UI pump first; the CHECK ends the
    // process if there is still none.
    if (!g_ui_pump_factory.load()) InstallMessagePumpForUI();
    UIPumpFactory factory = g_ui_pump_factory.load();
    CHECK(factory) << "no UI pump is registered";
    pump_ = factory();
  }
}

MessageLoop::~MessageLoop() {
  DCHECK(this == current());
  // Observers are told first, while current() still returns this loop and before any task is
  // purged.
  FOR_EACH_OBSERVER(DestructionObserver, destruction_observers_, WillDestroyCurrentMessageLoop());
  DCHECK(!state_);

  // Task destructors may post tasks; purge until nothing is left, but give up
  // after a bounded number of rounds.
  bool did_work = false;
  // Each round empties the queues, swaps in whatever was posted meanwhile (including posts from
  // destructors of the delayed tasks just deleted), and empties again. The loop stops only when
  // that second pass found nothing.
  for (int i = 0; i < kMaxPurgeRounds; ++i) {
    DeletePendingTasks();
    ReloadWorkQueue();
    did_work = DeletePendingTasks();
    if (!did_work) break;
  }
  DCHECK(!did_work);

  // The pointer is cleared last, so task destructors that run above still find this loop as
  // current.
  g_current_loop.Get().Set(nullptr);
}

// static
MessageLoop* MessageLoop::current() { return g_current_loop.Get().Get(); }

void MessageLoop::PostTask(const Location&, Task* task) { PostTaskHelper(task, 0, true); }

void MessageLoop::PostDelayedTask(const Location&, Task* task, int64_t delay_ms) {
  PostTaskHelper(task, delay_ms, true);
}

void MessageLoop::PostTaskHelper(Task* task, int64_t delay_ms, bool nestable) {
  // sequence_num stays 0 here; it is only assigned when the task enters the delayed queue on the
  // loop's thread.
  PendingTask pending_task = {task, TimeTicks(), 0, nestable};
  // A positive delay becomes an absolute time on the monotonic clock, while a zero delay leaves
  // delayed_run_time null, which marks the task as immediate.
  if (delay_ms > 0) {
    pending_task.delayed_run_time = TimeTicks::Now() + TimeDelta::FromMilliseconds(delay_ms);
  } else {
    DCHECK_EQ(delay_ms, 0) << "delay should not be negative";
  }

  // The pump is called with the lock released, through a reference taken
  // under it: the loop may be going away on its own thread meanwhile.
  scoped_refptr<MessagePump> pump;
  {
    AutoLock hold(incoming_queue_lock_);
    // Only the post that makes the queue non-empty wakes the pump; later ones rely on that
    // wake-up, since the loop takes the whole queue in one swap. A burst of 100 posts gives one
    // ScheduleWork.
    bool was_empty = incoming_queue_.empty();
    incoming_queue_.push(pending_task);
    if (!was_empty) return;
    pump = pump_;
  }
  pump->ScheduleWork();
}

int MessageLoop::Run(MessagePumpDispatcher* dispatcher) {
  // AutoRunState pushes this run's own RunState and pops it on return, so the result read at the
  // end belongs to this run alone.
  AutoRunState save_state(this);
  state_->dispatcher = dispatcher;
  DCHECK(this == current());
  StartHistogrammer();
  UIPumpRunner runner = g_ui_pump_runner.load();
  // The registered runner is used only for a TYPE_UI loop given a dispatcher; otherwise the pump
  // runs with this loop as its delegate.
  if (dispatcher && type_ == TYPE_UI && runner) {
    runner(pump_.get(), this, dispatcher);
  } else {
    pump_->Run(this);
  }
  // This is -1 unless QuitWithResult set it during this run.
  return state_->result;
}

void MessageLoop::Quit() {
  DCHECK(current() == this);
  if (!state_) {
    NOTREACHED() << "Must be inside Run to call Quit";
    return;
  }
  // Only the flag is set; DoIdleWork quits the pump later, so tasks already queued still run
  // first.
  state_->quit_received = true;
}

void MessageLoop::QuitWithResult(int result) {
  if (!state_) {
    LOG(ERROR) << "QuitWithResult(" << result << ") outside Run is ignored";
    return;
  }
  // The result is stored in the innermost run's state, so outer runs keep their own.
  state_->result = result;
  Quit();
}

void MessageLoop::AddDestructionObserver(DestructionObserver* observer) {
  DCHECK(this == current());
  destruction_observers_.AddObserver(observer);
}

void MessageLoop::RemoveDestructionObserver(DestructionObserver* observer) {
  DCHECK(this == current());
  destruction_observers_.RemoveObserver(observer);
}

// static
void MessageLoop::EnableHistogrammer(bool enable) { g_histogrammer_enabled.store(enable); }

void MessageLoop::StartHistogrammer() {
  // The histogram is made at most once per loop, on the first Run while histograms are enabled and
  // the recorder is active, and a thread name is expected by then.
  if (g_histogrammer_enabled.load() && !message_histogram_ && StatisticsRecorder::IsActive()) {
    DCHECK(!thread_name_.empty());
    message_histogram_ = LinearHistogram::GetOrCreate("MsgLoop:" + thread_name_, 1, 1099, 1100,
                                                      Histogram::kHexRangeFlag);
    message_histogram_->SetBucketDescriptions(kEventDescriptions);
  }
}

void MessageLoop::ReloadWorkQueue() {
  // Swapping only when work_queue_ is empty keeps posting order, because an older batch is
  // finished before a newer one is taken; the lock is held for the swap only.
  if (!work_queue_.empty()) return;
  AutoLock hold(incoming_queue_lock_);
  if (incoming_queue_.empty()) return;
  incoming_queue_.swap(work_queue_);
  DCHECK(incoming_queue_.empty());
}

void MessageLoop::RunTask(Task* task) {
  DCHECK(nestable_tasks_allowed_);
  // The flag is cleared while the task runs, so a nested Run started from inside it runs no tasks:
  // DoWork and DoDelayedWork return at once.
  nestable_tasks_allowed_ = false;
  if (message_histogram_) message_histogram_->Add(kTaskRunEvent);
  task->Run();
  // The loop owns every task it runs and deletes each one right after it runs.
  delete task;
  nestable_tasks_allowed_ = true;
}

bool MessageLoop::DeferOrRunPendingTask(const PendingTask& pending_task) {
  // A non-nestable task runs only in the outermost run; inside a nested run it waits in the
  // deferred queue for the outer run's idle work. The return value tells whether a task ran.
  if (pending_task.nestable || state_->run_depth == 1) {
    RunTask(pending_task.task);
    return true;
  }
  deferred_non_nestable_work_queue_.push(pending_task);
  return false;
}

void MessageLoop::AddToDelayedWorkQueue(const PendingTask& pending_task) {
  PendingTask new_pending_task(pending_task);
  new_pending_task.sequence_num = next_sequence_num_;
  // The increment goes through unsigned arithmetic, so it wraps from INT32_MAX to INT32_MIN
  // without signed overflow.
  next_sequence_num_ = static_cast<int32_t>(static_cast<uint32_t>(next_sequence_num_) + 1);
  delayed_work_queue_.push(new_pending_task);
}

bool MessageLoop::DeletePendingTasks() {
  // The return value reports whether any of the three queues held a task; the destructor uses it
  // to decide whether to purge another round.
  bool did_work = !work_queue_.empty();
  while (!work_queue_.empty()) {
    PendingTask pending_task = work_queue_.front();
    work_queue_.pop();
    // Immediate tasks are dropped without being deleted; delayed ones move to the delayed queue
    // and are deleted below.
    if (pending_task.delayed_run_time.is_null())
      DropTask(pending_task.task);
    else
      AddToDelayedWorkQueue(pending_task);
  }
  did_work |= !deferred_non_nestable_work_queue_.empty();
  while (!deferred_non_nestable_work_queue_.empty()) {
    DropTask(deferred_non_nestable_work_queue_.front().task);
    deferred_non_nestable_work_queue_.pop();
  }
  did_work |= !delayed_work_queue_.empty();
  while (!delayed_work_queue_.empty()) {
    Task* task = delayed_work_queue_.top().task;
    delayed_work_queue_.pop();
    delete task;
  }
  return did_work;
}

bool MessageLoop::DoWork() {
  // Inside a running task, that is during a nested run, no queued task runs.
  if (!nestable_tasks_allowed_) return false;
  for (;;) {
    ReloadWorkQueue();
    if (work_queue_.empty()) return false;
    do {
      PendingTask pending_task = work_queue_.front();
      work_queue_.pop();
      if (!pending_task.delayed_run_time.is_null()) {
        // The pump is told only when this task became the new earliest, since any earlier top
        // already has its wake-up. Posting 100, then 200, then 50 gives requests for 100 and 50.
        AddToDelayedWorkQueue(pending_task);
        // A new earliest task reschedules the pump.
        if (delayed_work_queue_.top().task == pending_task.task) {
          pump_->ScheduleDelayedWork(pending_task.delayed_run_time);
        }
      } else if (DeferOrRunPendingTask(pending_task)) {
        // DoWork returns after one task has run, giving control back to the pump; a deferred task
        // instead lets the loop go on to the next.
        return true;
      }
    } while (!work_queue_.empty());
  }
}

bool MessageLoop::DoDelayedWork(TimeTicks* next_delayed_work_time) {
  // A null time tells the pump there is no delayed work to wait for.
  if (!nestable_tasks_allowed_ || delayed_work_queue_.empty()) {
    *next_delayed_work_time = TimeTicks();
    return false;
  }
  // The earliest task is not due yet, so its time is reported and the pump can sleep until then.
  if (delayed_work_queue_.top().delayed_run_time > TimeTicks::Now()) {
    *next_delayed_work_time = delayed_work_queue_.top().delayed_run_time;
    return false;
  }
  PendingTask pending_task = delayed_work_queue_.top();
  delayed_work_queue_.pop();
  // The time of the new earliest task is reported for the pump's next wake-up.
  if (!delayed_work_queue_.empty()) {
    *next_delayed_work_time = delayed_work_queue_.top().delayed_run_time;
  }
  return DeferOrRunPendingTask(pending_task);
}

bool MessageLoop::DoIdleWork() {
  if (ProcessNextDelayedNonNestableTask()) return true;
  // Quitting waits until the loop is idle, and a deferred task that is still waiting runs before
  // quitting.
  if (state_->quit_received) pump_->Quit();
  return false;
}

bool MessageLoop::ProcessNextDelayedNonNestableTask() {
  // The state is null outside Run, so nothing runs there.
  if (!state_ || state_->run_depth != 1 || deferred_non_nestable_work_queue_.empty()) return false;
  PendingTask pending_task = deferred_non_nestable_work_queue_.front();
  deferred_non_nestable_work_queue_.pop();
  RunTask(pending_task.task);
  return true;
}

bool MessageLoop::PendingTask::operator<(const PendingTask& other) const {
  // std::priority_queue keeps the greatest on top, so "less" means "later".
  if (delayed_run_time < other.delayed_run_time) return false;
  if (delayed_run_time > other.delayed_run_time) return true;
  // Run times compare first, and ties fall to the sequence number. The signed difference works
  // across wrap-around: INT32_MIN minus INT32_MAX in unsigned arithmetic is 1, so the wrapped
  // number still counts as later.
  return static_cast<int32_t>(static_cast<uint32_t>(sequence_num) -
                              static_cast<uint32_t>(other.sequence_num)) > 0;
}

MessageLoop::AutoRunState::AutoRunState(MessageLoop* loop)
    : loop_(loop), previous_state_(loop->state_) {
  // The outermost run has depth 1, and each run starts with no quit request and a result of -1.
  run_depth = previous_state_ ? previous_state_->run_depth + 1 : 1;
  quit_received = false;
  dispatcher = nullptr;
  result = -1;
  loop_->state_ = this;
}

// Restoring the previous state makes the enclosing run's flags and result current again.
MessageLoop::AutoRunState::~AutoRunState() { loop_->state_ = previous_state_; }

// static
MessageLoopForUI* MessageLoopForUI::current() {
  MessageLoop* loop = MessageLoop::current();
  DCHECK(loop && MessageLoop::TYPE_UI == loop->type());
  return static_cast<MessageLoopForUI*>(loop);
}

void MessageLoopForUI::AddObserver(MessagePumpWin::Observer* observer) {
  DCHECK(this == current());
  pump_ui()->AddObserver(observer);
}

void MessageLoopForUI::RemoveObserver(MessagePumpWin::Observer* observer) {
  DCHECK(this == current());
  pump_ui()->RemoveObserver(observer);
}

}  // namespace base
