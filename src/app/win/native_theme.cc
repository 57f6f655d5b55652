/*
 * Provides a function-static NativeTheme singleton. Its close function is null as constructed, so
 * CloseHandles returns before it touches any handle.
 */
#include "app/win/native_theme.h"

namespace app {

// static
const NativeTheme* NativeTheme::GetInstance() {
  static const NativeTheme theme;
  return &theme;
}

void NativeTheme::CloseHandles() const {
  if (!close_theme_) return;
  for (HANDLE& handle : theme_handles_) {
    if (handle) {
      close_theme_(handle);
      handle = nullptr;
    }
  }
}

const NativeTheme* GetNativeThemeGlobal() { return nullptr; }

}  // namespace app
