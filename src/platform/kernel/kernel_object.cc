/*
 * Implements the process-wide handle table that maps handle values to shared owners of
 * KernelObjects. A per-object handle count lets CloseHandle call OnLastHandleClosed exactly once,
 * when the last handle of an object goes, including handles made by duplication. The wait lock and
 * wait condition are process-wide singletons handed out here.
 */
#include "platform/kernel/kernel_object.h"

#include <unordered_map>

#include "platform/kernel/last_error.h"

namespace platform {

namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  std::unordered_map<KernelObject*, int> handle_counts;
  // Handle values only grow, in steps of 4 as on the platform, so a closed
  // handle is not handed out again for a long time.
  uintptr_t next = 0x1000;
};

HandleTable& Table() {
  // Allocated once and never freed, so the table outlives static destruction.
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

std::mutex& WaitLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::condition_variable& WaitCondition() {
  static std::condition_variable* cv = new std::condition_variable;
  return *cv;
}

void NotifyWaitersLocked() { WaitCondition().notify_all(); }

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  HandleTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  // Example: the first handle is 0x1000 and the next is 0x1004.
  uintptr_t value = table.next;
  table.next += 4;
  // Counted by object address, so duplicated handles share one count.
  table.handle_counts[object.get()]++;
  table.objects[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  {
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it != table.objects.end()) return it->second;
  }
  // The last error is set after the table lock is released.
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HANDLE DuplicateObjectHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object = LookupHandle(handle);
  // For an unknown handle LookupHandle has already set ERROR_INVALID_HANDLE, and null is returned.
  return object ? RegisterHandle(std::move(object)) : nullptr;
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
  using platform::KernelObject;
  platform::HandleTable& table = platform::Table();
  std::shared_ptr<KernelObject> object;
  bool last = false;
  {
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Moved out before the erase so the object stays alive until the hook below runs.
    object = std::move(it->second);
    table.objects.erase(it);
    auto count = table.handle_counts.find(object.get());
    if (--count->second == 0) {
      table.handle_counts.erase(count);
      last = true;
    }
  }
  // Runs outside the table lock, so the hook may take other locks, such as the wait lock
  // MutexObject takes.
  if (last) object->OnLastHandleClosed();
  return TRUE;
}
