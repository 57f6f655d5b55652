/*
 * Runs a task's thread behind a modal overlay built from the inline layout. Run starts the worker,
 * has the UI pump watch its thread handle, and runs the overlay modally one level deeper than the
 * current run. When the handle signals, WorkerEnded stops the watch and deletes the worker, which
 * joins the thread and deletes the task. It then quits the overlay's run: at once if that run is
 * innermost, else through the idle handler, which waits for the loop to return to that depth. The
 * destructor undoes any watch or idle registration still left.
 */
#include "layout/task_progress_view.h"

#include "base/logging.h"
#include "layout/config_parser.h"
#include "layout/modal_view.h"

namespace layout {

namespace {

const char16_t kLayout[] =
    u"<root layout=\"relative\" background=\"#7f7f7f7f\"><loadingview id=\"loading\" "
    u"center_vertical=\"true\" center_horizontal=\"true\"/></root>";

}  // namespace

// Joins before the members are destroyed, so the task is deleted only after its thread has
// returned.
TaskProgressThread::~TaskProgressThread() { Join(); }

TaskProgressView::TaskProgressView(base::Task* task, views::View* host)
    : worker_(new TaskProgressThread(task)), host_(host) {
  ConfigParser parser(this);
  if (!parser.Parse(kLayout)) LOG(ERROR) << "parse fail";
}

TaskProgressView::~TaskProgressView() {
  if (quit_pending_) loop_->RemoveIdleHandler(this);
  if (watched_) loop_->pump_ui()->StopWatchingObject(watched_);
}

bool TaskProgressView::Run() {
  if (!host_) return false;
  NavigationView* navigation = FindNavigationView(host_);
  if (!navigation) {
    LOG(ERROR) << "task overlay outside a window with a page stack";
    return false;
  }
  loop_ = IdleMessageLoop::current();
  if (!loop_) {
    LOG(ERROR) << "task overlay needs the UI thread's idle message loop";
    return false;
  }
  if (!worker_ || !worker_->Start()) return false;
  watched_ = worker_->thread_handle();
  loop_->pump_ui()->WatchObject(watched_, &TaskProgressView::OnWorkerEnded, this);
  run_depth_ = loop_->run_depth() + 1;
  RunViewModal(navigation, this);
  run_depth_ = 0;
  if (quit_pending_) {
    quit_pending_ = false;
    loop_->RemoveIdleHandler(this);
  }
  return true;
}

void TaskProgressView::OnWorkerEnded(HANDLE object, void* param) {
  static_cast<TaskProgressView*>(param)->WorkerEnded(object);
}

void TaskProgressView::WorkerEnded(HANDLE object) {
  loop_->pump_ui()->StopWatchingObject(object);
  watched_ = nullptr;
  worker_.reset();
  if (run_depth_ == 0) return;
  // A quit now would end whatever run is innermost (a modal page opened over
  // the overlay, say), and the overlay's run would then wait for ever.
  if (loop_->run_depth() == run_depth_) {
    loop_->Quit();
  } else if (!quit_pending_) {
    quit_pending_ = true;
    loop_->AddIdleHandler(this);
  }
}

bool TaskProgressView::OnIdle() {
  if (loop_->run_depth() != run_depth_) return false;
  quit_pending_ = false;
  loop_->RemoveIdleHandler(this);
  loop_->Quit();
  return false;
}

}  // namespace layout
