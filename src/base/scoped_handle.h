// ScopedHandle: owns one platform handle and closes it when it goes out of
// scope. An empty holder stores 0; INVALID_HANDLE_VALUE is stored as 0 too,
// so IsValid() answers for both ways a platform call reports failure.
#ifndef WUZO_BASE_SCOPED_HANDLE_H_
#define WUZO_BASE_SCOPED_HANDLE_H_

#include "platform/win_types.h"

class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) { Set(handle); }
  ~ScopedHandle() { Close(); }

  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  bool IsValid() const { return handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

  // Closes the held handle, then holds `handle`.
  void Set(HANDLE handle);

  // Closes a held handle (a failed close is a debug check) and empties the
  // holder.
  void Close();

 private:
  HANDLE handle_ = nullptr;
};

#endif  // WUZO_BASE_SCOPED_HANDLE_H_
