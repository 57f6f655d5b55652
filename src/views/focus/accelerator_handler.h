// AcceleratorHandler: the dispatcher given to every top-level run of the UI
// loop. Key-downs for a window with a focus manager go to that manager
// first; a key-down it consumes is dropped, and so is exactly one matching
// key-up later. Everything else is translated and dispatched.
#ifndef WUZO_VIEWS_FOCUS_ACCELERATOR_HANDLER_H_
#define WUZO_VIEWS_FOCUS_ACCELERATOR_HANDLER_H_

#include <set>

#include "base/message_pump.h"

namespace views {

class AcceleratorHandler : public base::MessagePumpDispatcher {
 public:
  AcceleratorHandler() = default;
  AcceleratorHandler(const AcceleratorHandler&) = delete;
  AcceleratorHandler& operator=(const AcceleratorHandler&) = delete;

  // Always true: the handler never ends the run.
  bool Dispatch(const MSG& message) override;

 private:
  // wParams of consumed key-downs whose key-up is still to be dropped.
  std::set<WPARAM> pressed_keys_;
};

}  // namespace views

#endif  // WUZO_VIEWS_FOCUS_ACCELERATOR_HANDLER_H_
