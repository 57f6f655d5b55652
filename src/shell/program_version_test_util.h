// For tests of the pages that show or send the program's version: gives the
// running program file (the one GetModuleFileNameW names, in the program
// folder) a version block of its own, as a later release's file carries, in
// place of the built-in one.
#ifndef WUZO_SHELL_PROGRAM_VERSION_TEST_UTIL_H_
#define WUZO_SHELL_PROGRAM_VERSION_TEST_UTIL_H_

#include <string>

#include "platform/kernel/module.h"
#include "platform/kernel/version_info.h"
#include "platform/storage/file_name_mapping.h"

namespace shell_testing {

inline bool GiveProgramVersions(const std::u16string& product_version,
                                const std::u16string& file_version) {
  WCHAR module[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH + 1);
  std::string program;
  if (length == 0 || length > MAX_PATH || !platform::NativePath(module, &program)) return false;
  platform::RegisterVersionBlock(
      program, 0x0804, 1200,
      {{0x0804, 1200, {{u"ProductVersion", product_version}, {u"FileVersion", file_version}}}});
  return true;
}

}  // namespace shell_testing

#endif  // WUZO_SHELL_PROGRAM_VERSION_TEST_UTIL_H_
