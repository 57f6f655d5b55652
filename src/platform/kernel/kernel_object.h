// platform/kernel/: handles and waits, events, mutexes, threads, processes, TLS, clocks,
// code pages, last error, the program's module, resources and version block.
//
// The object model behind HANDLE: every waitable or closable platform object
// (events, mutexes, threads, processes, files, message queues) is a
// KernelObject kept alive by the handle table while a handle names it.
//
// All signal state lives under one process-wide lock, the wait lock. A waiter
// holds it while it tests objects and sleeps on the wait condition; anything
// that can change an object's signal state does so under the lock and then
// calls NotifyWaiters(). One lock keeps multi-object waits simple and atomic
// (a wait-all acquires all of its objects or none).
#ifndef WUZO_PLATFORM_KERNEL_OBJECT_H_
#define WUZO_PLATFORM_KERNEL_OBJECT_H_

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/win_types.h"

namespace platform {

class KernelObject : public std::enable_shared_from_this<KernelObject> {
 public:
  KernelObject() = default;
  virtual ~KernelObject() = default;

  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;

  // REQUIRES: the wait lock is held. True when a wait on this object would be
  // satisfied now for the calling thread.
  virtual bool IsSignaledLocked() const { return false; }

  // REQUIRES: the wait lock is held and IsSignaledLocked() was true. Takes the
  // object for the waiter (resets an auto-reset event, owns a mutex).
  virtual void AcquireLocked() {}

  // REQUIRES: the wait lock is held, after AcquireLocked(). True once when
  // the object was handed over abandoned (a mutex whose owner thread ended).
  virtual bool TakeAbandonedLocked() { return false; }

  // REQUIRES: the wait lock is held. True while the signal state can change
  // without a NotifyWaitersLocked() of this process (another process holds
  // it, a child process runs). Waits poll such objects, and the virtual clock
  // does not move while a thread waits on one.
  virtual bool IsExternalLocked() const { return false; }

  // REQUIRES: the wait lock is held. Called on every object of a wait when the
  // wait ends, whichever way, so that an object can drop what testing its
  // state took (a probe lock on another process's mutex).
  virtual void EndWaitLocked() {}

  // Called when the last handle to the object is closed (without the lock).
  virtual void OnLastHandleClosed() {}
};

// The process-wide wait lock and the condition all waiters sleep on.
std::mutex& WaitLock();
std::condition_variable& WaitCondition();

// REQUIRES: the wait lock is held. Wakes every waiter to re-test its objects.
void NotifyWaitersLocked();

// Adds `object` to the handle table and returns a new handle for it. Handle
// values are not reused soon after they are closed.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// Returns the object `handle` names, or null (last error ERROR_INVALID_HANDLE)
// when it names none.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// As LookupHandle, but also null when the object is not a T.
template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Adds another handle for the object `handle` names (DuplicateHandle).
HANDLE DuplicateObjectHandle(HANDLE handle);

}  // namespace platform

// Closes a handle of any kind. FALSE with ERROR_INVALID_HANDLE for a handle
// that names nothing.
BOOL CloseHandle(HANDLE handle);

#endif  // WUZO_PLATFORM_KERNEL_OBJECT_H_
