/*
 * Provides GetModuleHandleW and GetModuleFileNameW for a process where only the program's own
 * module exists. Its handle is the address of a static. The file name is built once from the
 * program folder and the executable's base name, then converted to platform path form.
 */
#include "platform/kernel/module.h"

#include <string>

#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"

namespace {

// Any stable non-null value serves: only the program's own module exists.
HMODULE ProgramModule() {
  static char anchor;
  return reinterpret_cast<HMODULE>(&anchor);
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR module_name) {
  // Any name fails, even one that would match the program itself.
  if (module_name) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return ProgramModule();
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size) {
  if (module && module != ProgramModule()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!file_name || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Built on the first call and kept for the life of the process.
  static const std::u16string* path = [] {
    const std::string& exe = platform::ExecutablePath();
    size_t slash = exe.rfind('/');
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    const std::string& folder = platform::ProgramFolder();
    return new std::u16string(
        platform::PlatformPath(folder == "/" ? "/" + name : folder + "/" + name));
  }();
  // Example: with size 4 and a longer path, 3 units are copied, buf[3] becomes NUL, and 4 is
  // returned.
  if (path->size() >= size) {
    path->copy(file_name, size - 1);
    file_name[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  path->copy(file_name, path->size());
  file_name[path->size()] = 0;
  // Success explicitly resets the last error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path->size());
}
