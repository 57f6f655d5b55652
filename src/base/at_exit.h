// AtExitManager: the process-wide stack of exit callbacks. Each process makes
// one on the stack of its main routine before anything registers callbacks,
// and destroys it last; that runs the callbacks last-in first-out, which
// deletes the lazily created singletons.
//
// RegisterCallback may be called from any thread. Callbacks run on the thread
// that processes them, one at a time and without the manager's lock held, so
// a callback may register another (it runs next) or join a thread that is
// registering one.
#ifndef WUZO_BASE_AT_EXIT_H_
#define WUZO_BASE_AT_EXIT_H_

#include <utility>
#include <vector>

#include "base/lock.h"

namespace base {

class AtExitManager {
 public:
  typedef void (*AtExitCallbackType)(void* param);

  // Becomes the current manager. Only one exists at a time.
  AtExitManager();
  // Runs the pending callbacks; afterwards there is no current manager.
  ~AtExitManager();

  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;

  // Pushes (func, param) onto the current manager's stack. Without a current
  // manager the callback is dropped and never runs.
  static void RegisterCallback(AtExitCallbackType func, void* param);

  // Runs and removes every pending callback of the current manager, newest
  // first. Does nothing without a current manager.
  static void ProcessCallbacksNow();

 private:
  Lock lock_;
  std::vector<std::pair<AtExitCallbackType, void*>> stack_;
  AtExitManager* next_manager_ = nullptr;
};

}  // namespace base

#endif  // WUZO_BASE_AT_EXIT_H_
