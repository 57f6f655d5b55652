// Small helpers over the platform's window and system services: the object
// pointer a window keeps in its user data, its class name, the system's text
// for an error code, the platform version, and sizing a wide string as a
// buffer a platform call writes into.
#ifndef WUZO_BASE_WIN_UTIL_H_
#define WUZO_BASE_WIN_UTIL_H_

#include <cstddef>
#include <string>

#include "platform/win_types.h"

namespace win_util {

// Stores `user_data` in the window's GWL_USERDATA; returns the previous value.
void* SetWindowUserData(HWND hwnd, void* user_data);
void* GetWindowUserData(HWND hwnd);

// The window's class name; empty when the window has none.
std::u16string GetClassName(HWND hwnd);

// The system's text for `error_code` as the platform returns it (line end
// included), or "message number N" when it has none.
std::u16string FormatSystemMessage(unsigned error_code);

// The platform version as callers compare it: always 7 here.
int GetWinVersion();

}  // namespace win_util

// Makes `str` `length_with_null` - 1 characters long and returns its buffer,
// for a platform call to write up to that many characters and a NUL.
WCHAR* WriteInto(std::u16string* str, size_t length_with_null);

#endif  // WUZO_BASE_WIN_UTIL_H_
