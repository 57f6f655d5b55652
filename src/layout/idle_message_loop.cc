/*
 * Idle handlers are kept in registration order, and each entry is stamped with a rising serial.
 * DoIdleWork checks serials rather than pointers, so an entry removed during a pass is skipped
 * even when the same handler was added again meanwhile, because the new entry carries a serial
 * that is not in the pass.
 */
#include "layout/idle_message_loop.h"

#include <algorithm>

namespace layout {

IdleMessageLoop::~IdleMessageLoop() = default;

IdleMessageLoop* IdleMessageLoop::current() {
  return dynamic_cast<IdleMessageLoop*>(base::MessageLoop::current());
}

void IdleMessageLoop::AddIdleHandler(IdleHandler* handler) {
  handlers_.push_back(Entry{handler, next_serial_++});
}

void IdleMessageLoop::RemoveIdleHandler(IdleHandler* handler) {
  auto it = std::find_if(handlers_.begin(), handlers_.end(),
                         [handler](const Entry& entry) { return entry.handler == handler; });
  if (it != handlers_.end()) handlers_.erase(it);
}

bool IdleMessageLoop::IsRegistered(uint64_t serial) const {
  return std::any_of(handlers_.begin(), handlers_.end(),
                     [serial](const Entry& entry) { return entry.serial == serial; });
}

bool IdleMessageLoop::DoIdleWork() {
  bool more = false;
  // A copy, because handlers change the list; an entry removed meanwhile is
  // skipped, since its handler may already be gone.
  const std::vector<Entry> pass = handlers_;
  for (const Entry& entry : pass) {
    if (IsRegistered(entry.serial)) more |= entry.handler->OnIdle();
  }
  if (ProcessNextDelayedNonNestableTask()) more = true;
  if (more) return true;
  // Quitting only after a pass with no work lets a handler that wants more keep running after a
  // quit was asked for.
  if (quit_received()) pump()->Quit();
  return false;
}

}  // namespace layout
