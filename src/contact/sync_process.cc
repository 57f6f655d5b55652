/*
 * Takes the named mutex that marks a running synchronisation process, and turns a decimal
 * command-line argument into a window handle.
 */
#include "contact/sync_process.h"

#include <cstdint>
#include <string>

#include "base/string_number_conversions.h"
#include "client/program_folder_notice.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/mutex.h"

namespace contact {

const char16_t kSyncLockName[] = u"wuzo_sync";

SyncLock TakeSyncProcessLock() {
  // The handle is never closed: the process holds the lock to its end.
  HANDLE lock = CreateMutexW(nullptr, FALSE, kSyncLockName);
  if (!lock) {
    TellProgramFolderNotWritable();
    return SyncLock::kCannotMake;
  }
  // CreateMutexW opens a mutex another process already made and reports that through
  // ERROR_ALREADY_EXISTS; closing that handle leaves the other process as the only holder.
  if (GetLastError() != ERROR_ALREADY_EXISTS) return SyncLock::kTaken;
  CloseHandle(lock);
  return SyncLock::kHeld;
}

HWND WindowFromArgument(const char16_t* text) {
  // A null text gives a null handle.
  const int64_t value = text ? WideStringToInt64Value(text) : 0;
  return reinterpret_cast<HWND>(static_cast<intptr_t>(value));
}

}  // namespace contact
