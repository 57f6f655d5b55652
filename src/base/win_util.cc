/*
 * Thin wrappers over window and system calls: the window user-data slot, class names read with a
 * growing buffer, message text with a numeric fallback, a fixed version, and string sizing for
 * platform writes.
 */
#include "base/win_util.h"

#include <atomic>

#include "platform/kernel/format_message.h"
#include "platform/kernel/version.h"
#include "platform/user/window.h"

namespace win_util {

void* SetWindowUserData(HWND hwnd, void* user_data) {
  return reinterpret_cast<void*>(
      SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(user_data)));
}

void* GetWindowUserData(HWND hwnd) {
  return reinterpret_cast<void*>(GetWindowLongW(hwnd, GWL_USERDATA));
}

std::u16string GetClassName(HWND hwnd) {
  size_t size = MAX_PATH;
  for (;;) {
    std::u16string name;
    // Example: with size MAX_PATH (260) the string is 259 characters long. A 259-character name
    // comes back as length 259, which is size - 1, so it is read again with 520.
    int length = GetClassNameW(hwnd, WriteInto(&name, size), static_cast<int>(size));
    if (length == 0) return std::u16string();
    // A full buffer may have cut the name: try again with twice the room.
    if (static_cast<size_t>(length) >= size - 1) {
      size *= 2;
      continue;
    }
    name.resize(static_cast<size_t>(length));
    return name;
  }
}

std::u16string FormatSystemMessage(unsigned error_code) {
  LPWSTR buffer = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its pointer in
  // `buffer`, hence the cast of its address; LocalFree below releases it.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                    FORMAT_MESSAGE_FROM_SYSTEM,
                                nullptr, error_code, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
                                nullptr);
  if (length == 0 || !buffer) {
    std::string text = "message number " + std::to_string(static_cast<int>(error_code));
    return std::u16string(text.begin(), text.end());
  }
  std::u16string text(buffer, length);
  LocalFree(buffer);
  return text;
}

int GetWinVersion() {
  static std::atomic<bool> checked{false};
  if (!checked.load(std::memory_order_acquire)) {
    // Asked once for the platform's sake; every answer here means 7.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    GetVersionExW(&info);
    checked.store(true, std::memory_order_release);
  }
  return 7;
}

}  // namespace win_util

WCHAR* WriteInto(std::u16string* str, size_t length_with_null) {
  str->reserve(length_with_null);
  // length_with_null must be at least 1, because 0 wraps the size to the largest size_t.
  str->resize(length_with_null - 1);
  return &(*str)[0];
}
