// TaskProgressView: runs one blocking job (a Task) on a worker thread of its
// own while a half-transparent overlay with a loading image covers the
// screen, as a modal page of the window's page stack. The screen calls Run
// and continues when the task has finished; the task leaves its results
// through pointers its creator gave it.
//
// Used once: constructed, run, deleted by the caller (whatever Run
// returned). The task is deleted when its thread has ended, before Run
// returns; a task that never ran is deleted with the view. The task runs on
// the worker and must not touch views; everything else is UI thread only,
// on an IdleMessageLoop.
#ifndef WUZO_LAYOUT_TASK_PROGRESS_VIEW_H_
#define WUZO_LAYOUT_TASK_PROGRESS_VIEW_H_

#include <memory>

#include "base/task.h"
#include "base/thread.h"
#include "layout/idle_message_loop.h"
#include "views/view.h"

namespace layout {

// The worker: runs its task once. Deleting it joins the thread first.
class TaskProgressThread : public base::Thread {
 public:
  explicit TaskProgressThread(base::Task* task) : task_(task) {}
  ~TaskProgressThread() override;

  void ThreadMain() override { task_->Run(); }

 private:
  std::unique_ptr<base::Task> task_;
};

class TaskProgressView : public views::View, private IdleHandler {
 public:
  // Takes `task`; `host` (not owned) is a view of the calling screen, used
  // to find the page stack. Builds the overlay; a layout that does not parse
  // is logged and leaves the overlay empty.
  TaskProgressView(base::Task* task, views::View* host);
  ~TaskProgressView() override;

  // Starts the task and shows the overlay until the task's thread has ended.
  // Returns true then. Returns false at once, with the task not run, when
  // there is no host, the host's window has no page stack, the thread's
  // loop is not an IdleMessageLoop, or the thread cannot start.
  bool Run();

 private:
  // Thread-end watch of the UI pump.
  static void OnWorkerEnded(HANDLE object, void* param);
  void WorkerEnded(HANDLE object);

  // Quits the overlay's run once it is the innermost run again, when the
  // worker ended while another run was innermost.
  bool OnIdle() override;

  std::unique_ptr<TaskProgressThread> worker_;
  views::View* host_;
  IdleMessageLoop* loop_ = nullptr;
  // The watched thread handle, null when nothing is watched.
  HANDLE watched_ = nullptr;
  // The depth of the overlay's nested run while it runs, else 0.
  int run_depth_ = 0;
  // Registered as idle handler, waiting to quit the overlay's run.
  bool quit_pending_ = false;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_TASK_PROGRESS_VIEW_H_
