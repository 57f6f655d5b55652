// Tasks the tests of message loops and of what runs on them post.
#ifndef WUZO_BASE_TEST_TASKS_H_
#define WUZO_BASE_TEST_TASKS_H_

#include <functional>
#include <utility>

#include "base/message_loop.h"
#include "base/task.h"

namespace base {

// Quits the loop it runs on.
class QuitTask : public Task {
 public:
  void Run() override { MessageLoop::current()->Quit(); }
};

// Runs a function; counts its deletions in `*deleted` when that is given.
class FuncTask : public Task {
 public:
  explicit FuncTask(std::function<void()> func, int* deleted = nullptr)
      : func_(std::move(func)), deleted_(deleted) {}
  ~FuncTask() override {
    if (deleted_) ++*deleted_;
  }
  void Run() override { func_(); }

 private:
  std::function<void()> func_;
  int* deleted_;
};

}  // namespace base

#endif  // WUZO_BASE_TEST_TASKS_H_
