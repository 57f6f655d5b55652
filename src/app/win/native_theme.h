// NativeTheme: the platform's visual-style theme. The phone has no theme
// library, so the object stays inert: no function is ever looked up and
// CloseHandles has nothing to close.
#ifndef WUZO_APP_WIN_NATIVE_THEME_H_
#define WUZO_APP_WIN_NATIVE_THEME_H_

#include "platform/win_types.h"

namespace app {

class NativeTheme {
 public:
  static const NativeTheme* GetInstance();

  NativeTheme(const NativeTheme&) = delete;
  NativeTheme& operator=(const NativeTheme&) = delete;

  // Closes every open theme handle with the close function (there are none).
  void CloseHandles() const;

 private:
  static const int kThemeCount = 10;
  typedef HRESULT(WINAPI* CloseThemeDataPtr)(HANDLE theme);

  NativeTheme() = default;

  CloseThemeDataPtr close_theme_ = nullptr;
  mutable HANDLE theme_handles_[kThemeCount] = {};
  void* theme_functions_[kThemeCount] = {};
  // The theme library's module: there is none on this platform.
  HMODULE theme_dll_ = nullptr;
};

// A process-wide theme value that nothing sets: null.
const NativeTheme* GetNativeThemeGlobal();

}  // namespace app

#endif  // WUZO_APP_WIN_NATIVE_THEME_H_
