// File-system operations on FilePath values: existence and information,
// directory creation with parents, deletion and copying through the shell's
// file operation, moving, reading a file's start, setting a file's time, and
// the temporary and current directories. All return their success as a
// bool unless stated otherwise; safe on every thread.
//
// Paths of MAX_PATH (260) characters or more make Delete, CopyThroughShell
// and Move fail without touching the file system.
//
// Delete takes its path literally: '*' and '?' in it are never wildcards
// (on Linux they are ordinary name characters, and names may come from
// outside input). A non-recursive Delete of a directory removes it only
// when it is empty.
#ifndef WUZO_BASE_FILE_UTIL_H_
#define WUZO_BASE_FILE_UTIL_H_

#include <cstdint>
#include <string>

#include "base/file_path.h"
#include "base/time.h"

namespace file_util {

struct FileInfo {
  int64_t size = 0;
  bool is_directory = false;
  base::Time last_modified;
  base::Time creation_time;
};

bool PathExists(const FilePath& path);
bool DirectoryExists(const FilePath& path);

// Size, kind and times of `path`; false when it cannot be read.
bool GetFileInfo(const FilePath& path, FileInfo* info);

// Creates `path` and every missing parent. Logs a WARNING when a file is in
// the way or a directory cannot be made.
bool CreateDirectory(const FilePath& path);

// Deletes a file, a symbolic link (never its target) or, when `recursive`,
// a directory with everything below it. Deleting what does not exist
// succeeds.
bool Delete(const std::u16string& path, bool recursive);
bool DeleteFilePath(const FilePath& path, bool recursive);

// One silent shell copy of `from` to `to` (see platform's
// shell_file_operation.h for where a directory lands).
bool CopyThroughShell(const FilePath& from, const FilePath& to);

// `recursive`: the whole tree by CopyThroughShell. Otherwise creates `to`
// when missing and copies only the plain files directly inside `from`.
bool CopyDirectory(const FilePath& from, const FilePath& to, bool recursive);

// CopyDirectory(from, to, true), and only when that succeeds deletes `from`.
bool CopyThenDeleteDirectory(const FilePath& from, const FilePath& to);

// Renames `from` to `to`, which must not exist as a file; a directory that
// cannot be renamed is copied and then deleted.
bool Move(const FilePath& from, const FilePath& to);

// Reads the first `size` bytes of `path` into `data`. Returns `size`, or -1
// on any failure or when the file is shorter.
int ReadFile(const FilePath& path, char* data, int size);

// Sets the last-access and last-write times of an existing file.
bool SetLastModifiedTime(const FilePath& path, const base::Time& last_modified);

// The temporary directory, without trailing separators.
bool GetTempDirectory(FilePath* path);

// The executable's directory (there is no current directory on the phone).
bool GetCurrentDirectory(FilePath* path);

}  // namespace file_util

#endif  // WUZO_BASE_FILE_UTIL_H_
