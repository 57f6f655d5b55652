/*
 * Keeps one process-wide clipboard whose state is guarded by a single mutex. A thread opens it by
 * storing its thread id, and it holds at most one text handle, which it owns. Every call except
 * IsClipboardFormatAvailable requires the calling thread to have it open, and refusals set the
 * last error.
 */
#include "platform/user/clipboard.h"

#include <mutex>

#include "platform/kernel/format_message.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/thread.h"

namespace {

struct Clipboard {
  // 0 marks a closed clipboard.
  DWORD open_thread = 0;  // 0: closed
  HANDLE text = nullptr;
};

std::mutex& ClipboardLock() {
  // Allocated once and never freed, so it stays usable during static destruction.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

Clipboard& ClipboardLocked() {
  static Clipboard* clipboard = new Clipboard;
  return *clipboard;
}

// The caller must hold ClipboardLock. On refusal it sets ERROR_ACCESS_DENIED.
bool OpenedHereLocked() {
  if (ClipboardLocked().open_thread == GetCurrentThreadId()) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

}  // namespace

BOOL OpenClipboard(HWND) {
  std::lock_guard<std::mutex> hold(ClipboardLock());
  Clipboard& clip = ClipboardLocked();
  // Opening again from the owning thread succeeds. There is no count, so a single CloseClipboard
  // closes it.
  if (clip.open_thread != 0 && clip.open_thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clip.open_thread = GetCurrentThreadId();
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> hold(ClipboardLock());
  if (!OpenedHereLocked()) return FALSE;
  ClipboardLocked().open_thread = 0;
  return TRUE;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::mutex> hold(ClipboardLock());
  if (!OpenedHereLocked()) return FALSE;
  Clipboard& clip = ClipboardLocked();
  if (clip.text) LocalFree(clip.text);
  clip.text = nullptr;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  std::lock_guard<std::mutex> hold(ClipboardLock());
  if (!OpenedHereLocked()) return nullptr;
  if (format != CF_UNICODETEXT || !memory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Clipboard& clip = ClipboardLocked();
  // Setting the handle it already holds frees nothing; an older handle is freed and replaced.
  if (clip.text && clip.text != memory) LocalFree(clip.text);
  clip.text = memory;
  return memory;
}

HANDLE GetClipboardData(UINT format) {
  std::lock_guard<std::mutex> hold(ClipboardLock());
  if (!OpenedHereLocked()) return nullptr;
  // The handle stays owned by the clipboard; callers must not free it.
  return format == CF_UNICODETEXT ? ClipboardLocked().text : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard<std::mutex> hold(ClipboardLock());
  // Needs no open, only the lock.
  return format == CF_UNICODETEXT && ClipboardLocked().text != nullptr;
}
