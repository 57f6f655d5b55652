/*
 * Reads FILE_EXE and FILE_MODULE as the platform's module file name.
 */
#include "base/base_paths_win.h"

#include "base/base_paths.h"
#include "base/file_path.h"
#include "platform/kernel/module.h"

namespace base {

bool PathProviderWin(int key, FilePath* result) {
  HMODULE module;
  switch (key) {
    case FILE_EXE:
      module = nullptr;
      break;
    case FILE_MODULE:
      module = GetModuleHandleW(nullptr);
      break;
    default:
      return false;
  }
  WCHAR name[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
  // Zero is a failed call, and MAX_PATH means the name was cut short to fit the buffer, so neither
  // result is returned.
  if (length == 0 || length >= MAX_PATH) return false;
  *result = FilePath(std::u16string(name, length));
  return true;
}

}  // namespace base
