// How the platform's wide paths become Linux paths, and the text and error
// conversions every file operation of this layer shares.
//
// Mapping (one rule, both ways):
//   - both '\' and '/' separate; on the way down every '\' becomes '/';
//   - a path that starts with a separator is absolute: "\foo\bar" is /foo/bar;
//   - anything else is relative to the process's working directory
//     (".\debug.log" is ./debug.log);
//   - the text is stored on disk as UTF-8; a path with an unpaired surrogate
//     or a drive letter ("C:\x", which the phone does not have) is refused
//     with ERROR_INVALID_NAME.
// The program's own paths all derive from GetModuleFileNameW, which reports
// the program folder in this form ("\home\me\phone\wuzo"), so they land in
// the program folder. A Linux name that contains '\' cannot be named.
#ifndef WUZO_PLATFORM_FILE_NAME_MAPPING_H_
#define WUZO_PLATFORM_FILE_NAME_MAPPING_H_

#include <string>

#include "platform/storage/file_io.h"
#include "platform/kernel/last_error.h"
#include "platform/win_types.h"

namespace platform {

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD and makes the
// result false, for callers that must refuse such text.
bool Utf16ToUtf8(const char16_t* text, size_t length, std::string* out);

// UTF-8 to UTF-16; every invalid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

// The Linux path for a platform path. False with the last error set
// (ERROR_INVALID_PARAMETER for null, ERROR_PATH_NOT_FOUND for "",
// ERROR_INVALID_NAME for the refused forms above).
bool NativePath(LPCWSTR path, std::string* out);

// The platform form of a Linux path: UTF-16 with every '/' turned into '\'.
std::u16string PlatformPath(const std::string& native);

// The platform error code for an errno value. `enoent` is what ENOENT means
// to the caller: ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
DWORD ErrorFromErrno(int err, DWORD enoent = ERROR_FILE_NOT_FOUND);

// Sets the last error from errno and returns FALSE, for failure paths.
BOOL FailFromErrno(DWORD enoent = ERROR_FILE_NOT_FOUND);

// What the platform reports about a file, read with statx.
struct FileStatus {
  bool is_directory = false;
  bool is_symlink = false;
  bool read_only = false;
  uint64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  // The birth time where the file system records one, else the last status
  // change (Linux has no other creation time).
  FILETIME creation = {0, 0};
  FILETIME last_access = {0, 0};
  FILETIME last_write = {0, 0};
};

// Reads the status of `path` (relative to `dir_fd`, AT_FDCWD for the working
// directory; "" with AT_EMPTY_PATH for `dir_fd` itself). Symbolic links are
// followed unless `flags` has AT_SYMLINK_NOFOLLOW. Sets errno on failure.
bool ReadFileStatus(int dir_fd, const char* path, int flags, FileStatus* status);

// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY (nobody may write), or
// FILE_ATTRIBUTE_NORMAL when neither applies.
DWORD AttributesOf(const FileStatus& status);

// Copies the attributes, times and size of `status` into a platform record
// that has the fields of WIN32_FILE_ATTRIBUTE_DATA (a find record too).
template <typename Record>
void FillAttributeRecord(const FileStatus& status, DWORD attributes, Record* record) {
  record->dwFileAttributes = attributes;
  record->ftCreationTime = status.creation;
  record->ftLastAccessTime = status.last_access;
  record->ftLastWriteTime = status.last_write;
  uint64_t size = status.is_directory ? 0 : status.size;
  record->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  record->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// Conversions between FILETIME (100 ns since 1601) and Unix time.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
void UnixFromFileTime(const FILETIME& time, int64_t* seconds, int64_t* nanoseconds);

}  // namespace platform

#endif  // WUZO_PLATFORM_FILE_NAME_MAPPING_H_
