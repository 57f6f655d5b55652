// The running program's module: its handle and its file name in the
// platform's path form (see file_name_mapping.h).
#ifndef WUZO_PLATFORM_MODULE_H_
#define WUZO_PLATFORM_MODULE_H_

#include "platform/win_types.h"

// The program's own module for a null name; other modules are not known
// (null, ERROR_MOD_NOT_FOUND).
HMODULE GetModuleHandleW(LPCWSTR module_name);

// Copies the executable's path into `file_name`: the program folder
// (program_folder.h, so $WUZO_PROGRAM_DIR when set) followed by the
// executable's file name, in the platform's form ("\tmp\phone\wuzo").
// `module` is null or the program's own module. Returns the length copied
// without the terminating NUL; when `size` is too small the text is cut to
// size - 1 units, terminated, `size` returned and the last error is
// ERROR_INSUFFICIENT_BUFFER. 0 on failure.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);

#endif  // WUZO_PLATFORM_MODULE_H_
