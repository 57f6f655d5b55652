/*
 * Closing before storing keeps at most one handle owned.
 */
#include "base/scoped_handle.h"

#include "base/logging.h"
#include "platform/kernel/kernel_object.h"

void ScopedHandle::Set(HANDLE handle) {
  Close();
  handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void ScopedHandle::Close() {
  if (!handle_) return;
  if (!CloseHandle(handle_)) NOTREACHED();
  handle_ = nullptr;
}
