#include "base/at_exit.h"

#include <atomic>

#include "base/logging.h"

namespace base {

namespace {

// Read by any thread that registers a callback.
std::atomic<AtExitManager*> g_top_manager{nullptr};

}  // namespace

AtExitManager::AtExitManager() {
  DCHECK(!g_top_manager.load());
  g_top_manager.store(this);
}

AtExitManager::~AtExitManager() {
  if (!g_top_manager.load()) {
    NOTREACHED() << "Tried to ~AtExitManager without an AtExitManager";
    return;
  }
  DCHECK(g_top_manager.load() == this);
  ProcessCallbacksNow();
  g_top_manager.store(next_manager_);
}

// static
void AtExitManager::RegisterCallback(AtExitCallbackType func, void* param) {
  AtExitManager* manager = g_top_manager.load();
  if (!manager) {
    NOTREACHED() << "Tried to RegisterCallback without an AtExitManager";
    return;
  }
  DCHECK(func);
  AutoLock hold(manager->lock_);
  manager->stack_.emplace_back(func, param);
}

// static
void AtExitManager::ProcessCallbacksNow() {
  AtExitManager* manager = g_top_manager.load();
  if (!manager) {
    NOTREACHED() << "Tried to ProcessCallbacksNow without an AtExitManager";
    return;
  }
  // One pair at a time, run outside the lock: a callback (a singleton's
  // destructor) may join a worker that is registering a callback right now.
  for (;;) {
    std::pair<AtExitCallbackType, void*> callback;
    {
      AutoLock hold(manager->lock_);
      if (manager->stack_.empty()) return;
      callback = manager->stack_.back();
      manager->stack_.pop_back();
    }
    callback.first(callback.second);
  }
}

}  // namespace base
