// Reading a file's version block: the platform's version functions over the
// program's built-in version resource (RT_VERSION 1, builtin_resource.h).
//
// The program's own executable (the path GetModuleFileNameW reports) carries
// the built-in block, and files given a block with RegisterVersionBlock carry
// that one; every other file has none. A block is a tree of
// nodes, each a 16-bit total length, a 16-bit value length, a 16-bit type
// (0 binary, 1 text), a NUL-terminated UTF-16 key and then, 4-byte aligned,
// its value and its child nodes. The functions are thread-safe.
#ifndef WUZO_PLATFORM_VERSION_INFO_H_
#define WUZO_PLATFORM_VERSION_INFO_H_

#include <string>
#include <vector>

#include "platform/kernel/version_info_block.h"
#include "platform/win_types.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDu

// The root node's value ("\" query).
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// The size in bytes of `file_name`'s version block, 0 when it has none
// (ERROR_RESOURCE_DATA_NOT_FOUND; ERROR_FILE_NOT_FOUND when the file does
// not exist). `handle`, when given, is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR file_name, LPDWORD handle);

// Copies the first `size` bytes of `file_name`'s version block (at most the
// whole block) into `data`. FALSE with the last error of
// GetFileVersionInfoSizeW when the file has no block.
BOOL GetFileVersionInfoW(LPCWSTR file_name, DWORD handle, DWORD size, LPVOID data);

// Looks up `sub_block` in a block read by GetFileVersionInfoW: "\" gives the
// VS_FIXEDFILEINFO, otherwise a path of keys separated by '\' (compared
// without regard to ASCII case), such as "\VarFileInfo\Translation" (pairs
// of 16-bit language and code page) or "\StringFileInfo\080404b0\FileVersion".
// On success `*buffer` points into `block` and `*length` is the value's
// length: UTF-16 units (with the terminator) for a text value, else bytes.
// FALSE, with `*buffer` null and `*length` 0, when the path is not there.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, UINT* length);

// The user's default language: Chinese (PRC), 0x0804, the phone's own.
LANGID GetUserDefaultLangID();

namespace platform {

// Gives the file at `native_path` (a Linux path, compared after resolving
// links) a version block with the translation (`language`, `code_page`) and
// `tables`, replacing an earlier one and, for the executable, the built-in
// block. For tests of version readers.
void RegisterVersionBlock(const std::string& native_path, LANGID language, WORD code_page,
                          const std::vector<VersionStringTable>& tables);

}  // namespace platform

#endif  // WUZO_PLATFORM_VERSION_INFO_H_
