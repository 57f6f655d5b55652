// IdleMessageLoop: the UI thread's one message loop, which also runs idle
// handlers whenever it runs out of messages, tasks and due timers: work that
// must wait until the user interface is quiet.
//
// Handlers are not owned and must be removed before they are destroyed. The
// same handler may be added more than once; it then runs once per entry.
// UI thread only.
#ifndef WUZO_LAYOUT_IDLE_MESSAGE_LOOP_H_
#define WUZO_LAYOUT_IDLE_MESSAGE_LOOP_H_

#include <cstdint>
#include <vector>

#include "base/message_loop.h"

namespace layout {

class IdleHandler {
 public:
  // True when the handler has more idle work and wants to be called again
  // without waiting for new messages.
  virtual bool OnIdle() = 0;

 protected:
  virtual ~IdleHandler() = default;
};

class IdleMessageLoop : public base::MessageLoopForUI {
 public:
  IdleMessageLoop() = default;
  ~IdleMessageLoop() override;

  // The calling thread's loop when it is an IdleMessageLoop, else null.
  static IdleMessageLoop* current();

  // Appends `handler`.
  void AddIdleHandler(IdleHandler* handler);
  // Removes the first entry of `handler`; nothing happens when there is none.
  void RemoveIdleHandler(IdleHandler* handler);

  // One idle pass: every handler registered when the pass began and still
  // registered when its turn comes (handlers may add and remove handlers,
  // themselves included, while they run), then the oldest deferred
  // non-nestable task. True when a handler wants more or a task ran;
  // otherwise the pump is told to quit when the current run was asked to.
  bool DoIdleWork() override;

 private:
  struct Entry {
    IdleHandler* handler;
    // Tells an entry apart from a later one of the same handler (or of a new
    // object at the same address).
    uint64_t serial;
  };

  bool IsRegistered(uint64_t serial) const;

  std::vector<Entry> handlers_;
  uint64_t next_serial_ = 0;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_IDLE_MESSAGE_LOOP_H_
