// Directory-level file operations: attributes, create and remove
// directories, delete, move without replacing, and the temporary folder.
// Paths are mapped as file_name_mapping.h describes.
//
// Symbolic links: attributes describe the link's target; a link whose target
// is missing counts as missing. DeleteFileW removes a link, never its target.
#ifndef WUZO_PLATFORM_FILE_SYSTEM_H_
#define WUZO_PLATFORM_FILE_SYSTEM_H_

#include "platform/storage/file_io.h"
#include "platform/win_types.h"

#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
typedef WIN32_FILE_ATTRIBUTE_DATA* LPWIN32_FILE_ATTRIBUTE_DATA;

// FILE_ATTRIBUTE_DIRECTORY for a directory, FILE_ATTRIBUTE_READONLY when no
// one may write it, FILE_ATTRIBUTE_NORMAL for a plain writable file.
// INVALID_FILE_ATTRIBUTES with the last error set when it cannot be read.
DWORD GetFileAttributesW(LPCWSTR file_name);

// Attributes, times (creation as file_io.h describes) and size.
BOOL GetFileAttributesExW(LPCWSTR file_name, GET_FILEEX_INFO_LEVELS level, LPVOID information);

// Creates one directory (mode 0755). ERROR_ALREADY_EXISTS when the name is
// taken, ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);

// Removes an empty directory (ERROR_DIR_NOT_EMPTY otherwise; ERROR_DIRECTORY
// for something that is not a directory).
BOOL RemoveDirectoryW(LPCWSTR path);

// Deletes a file or a symbolic link. A directory gives ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR file_name);

// Renames a file or directory; fails with ERROR_ALREADY_EXISTS when
// `new_name` exists (it is never replaced). A file moved to another file
// system is copied and then deleted; a directory cannot be
// (ERROR_NOT_SAME_DEVICE).
BOOL MoveFileW(LPCWSTR existing_name, LPCWSTR new_name);

// The temporary folder, $TMPDIR or else /tmp, in the platform's form with a
// trailing '\'. Returns the length copied without the NUL, or, when `size`
// is too small, the size needed with the NUL (nothing copied); 0 on failure.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);

#endif  // WUZO_PLATFORM_FILE_SYSTEM_H_
