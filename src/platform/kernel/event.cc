/*
 * Implements events as a kernel object whose signalled flag is read and changed only under the
 * platform WaitLock, which the wait core also holds while it checks and acquires objects.
 * Auto-reset events clear the flag when a wait acquires them. Manual-reset events keep it until
 * ResetEvent. Named events live in the process name table: lookup and insertion share one lock
 * hold, so two creators of one name get the same object. The name is dropped when the last handle
 * closes. SetEvent, ResetEvent and EventModify all resolve the handle through Modify.
 */
#include "platform/kernel/event.h"

#include <memory>

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/object_names.h"

namespace {

class EventObject : public platform::KernelObject {
 public:
  EventObject(bool manual_reset, bool signaled, const std::u16string& name)
      : manual_reset_(manual_reset), signaled_(signaled), name_(name) {}

  bool IsSignaledLocked() const override { return signaled_; }
  void AcquireLocked() override {
    // A successful wait on an auto-reset event resets it, so one SetEvent releases one waiter.
    if (!manual_reset_) signaled_ = false;
  }
  void OnLastHandleClosed() override {
    // An unnamed event has no entry in the name table.
    if (name_.empty()) return;
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    platform::RemoveNamedObjectLocked(name_, this);
  }

  void SetLocked(bool signaled) {
    signaled_ = signaled;
    // Only setting wakes waiters, since a reset cannot satisfy any wait.
    if (signaled) platform::NotifyWaitersLocked();
  }

 private:
  const bool manual_reset_;
  bool signaled_;
  const std::u16string name_;
};

BOOL Modify(HANDLE handle, bool signaled) {
  std::shared_ptr<EventObject> event = platform::LookupHandleAs<EventObject>(handle);
  // A null lookup means the handle does not resolve to an event.
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Changing the flag under the wait lock means a waiter checking under that lock sees the change
  // and the notification together.
  std::lock_guard<std::mutex> hold(platform::WaitLock());
  event->SetLocked(signaled);
  return TRUE;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR name) {
  std::u16string event_name = name ? std::u16string(name) : std::u16string();
  std::shared_ptr<EventObject> event;
  {
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    // An empty name is treated like no name, so every such call creates a new event.
    if (!event_name.empty()) {
      std::shared_ptr<platform::KernelObject> existing =
          platform::FindNamedObjectLocked(event_name);
      if (existing) {
        // The name belongs to an object of another kind.
        if (!std::dynamic_pointer_cast<EventObject>(existing)) {
          SetLastError(ERROR_INVALID_HANDLE);
          return nullptr;
        }
        // Opens the existing event with a new handle, ignoring the reset mode and initial state
        // passed in.
        HANDLE handle = platform::RegisterHandle(std::move(existing));
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
      }
    }
    // Created and named within the same lock hold as the lookup, so a concurrent creator of that
    // name finds this object.
    event = std::make_shared<EventObject>(manual_reset != FALSE, initial_state != FALSE,
                                          event_name);
    if (!event_name.empty()) platform::AddNamedObjectLocked(event_name, event);
  }
  // Clearing the last error lets a caller tell a new event from an opened one.
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(std::move(event));
}

BOOL SetEvent(HANDLE event) { return Modify(event, true); }

BOOL ResetEvent(HANDLE event) { return Modify(event, false); }

BOOL EventModify(HANDLE event, DWORD function) {
  if (function == EVENT_SET) return SetEvent(event);
  if (function == EVENT_RESET) return ResetEvent(event);
  // EVENT_PULSE reports ERROR_NOT_SUPPORTED. Any other unknown value reports
  // ERROR_INVALID_PARAMETER.
  SetLastError(function == EVENT_PULSE ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
  return FALSE;
}
