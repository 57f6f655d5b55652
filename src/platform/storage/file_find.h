// Directory searches: FindFirstFileW / FindNextFileW / FindClose, and the
// platform's wildcard rules, which the shell's file operation shares.
//
// Wildcards apply to the last component only: '*' matches any run of
// characters, '?' exactly one, ASCII letters match either case, and a
// pattern ending in ".*" also matches names without that dot ("*.*" matches
// every name). A last component without wildcards names one entry exactly.
// A search lists "." and ".." like any other entry; other entries come in
// the order the directory gives them. The names are read when the search
// starts. A symbolic link is reported with FILE_ATTRIBUTE_REPARSE_POINT and
// never as a directory, so walkers do not descend through links.
#ifndef WUZO_PLATFORM_FILE_FIND_H_
#define WUZO_PLATFORM_FILE_FIND_H_

#include <string>

#include "platform/storage/file_system.h"
#include "platform/win_types.h"

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

// Starts a search for `file_name` (a directory and a pattern) and fills
// `find_data` with the first entry. INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the
// directory cannot be read.
HANDLE FindFirstFileW(LPCWSTR file_name, LPWIN32_FIND_DATAW find_data);

// The next entry; FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW find_data);

// Ends a search started by FindFirstFileW.
BOOL FindClose(HANDLE find);

namespace platform {

bool HasWildcard(const std::u16string& name);
bool MatchesWildcard(const std::u16string& name, const std::u16string& pattern);

}  // namespace platform

#endif  // WUZO_PLATFORM_FILE_FIND_H_
