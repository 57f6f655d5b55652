/*
 * Implements the directory-level file calls of the platform layer over Linux system calls. Each
 * call first maps its platform path with NativePath, which sets its own error on failure. It then
 * runs the Linux call and converts errno through FailFromErrno, passing the error that a missing
 * name should mean for that call. StatusOf serves both attribute calls, and MoveFileW falls back
 * to CopyEntry when a rename crosses file systems.
 */
#include "platform/storage/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/storage/file_copy.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/last_error.h"

namespace {

// Status of `file_name` following links; false with the last error set.
bool StatusOf(LPCWSTR file_name, platform::FileStatus* status) {
  std::string path;
  if (!platform::NativePath(file_name, &path)) return false;
  // Flags 0 follow links, so a link reports its target and a dangling link fails like a missing
  // file.
  if (!platform::ReadFileStatus(AT_FDCWD, path.c_str(), 0, status)) {
    platform::FailFromErrno(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR file_name) {
  platform::FileStatus status;
  if (!StatusOf(file_name, &status)) return INVALID_FILE_ATTRIBUTES;
  return platform::AttributesOf(status);
}

BOOL GetFileAttributesExW(LPCWSTR file_name, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (level != GetFileExInfoStandard || !information) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::FileStatus status;
  if (!StatusOf(file_name, &status)) return FALSE;
  platform::FillAttributeRecord(status, platform::AttributesOf(status),
                                static_cast<LPWIN32_FILE_ATTRIBUTE_DATA>(information));
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  std::string native;
  if (!platform::NativePath(path, &native)) return FALSE;
  // ENOENT from mkdir means a missing parent, hence ERROR_PATH_NOT_FOUND rather than
  // ERROR_FILE_NOT_FOUND.
  if (mkdir(native.c_str(), 0755) != 0) return platform::FailFromErrno(ERROR_PATH_NOT_FOUND);
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string native;
  if (!platform::NativePath(path, &native)) return FALSE;
  if (rmdir(native.c_str()) != 0) {
    // ENOTDIR would otherwise map to ERROR_PATH_NOT_FOUND; naming a file here gives
    // ERROR_DIRECTORY instead.
    if (errno == ENOTDIR) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    return platform::FailFromErrno(ERROR_FILE_NOT_FOUND);
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR file_name) {
  std::string native;
  if (!platform::NativePath(file_name, &native)) return FALSE;
  // unlink removes a link itself, not its target, and fails on a directory; ErrorFromErrno maps
  // that failure to ERROR_ACCESS_DENIED.
  if (unlink(native.c_str()) != 0) return platform::FailFromErrno(ERROR_FILE_NOT_FOUND);
  return TRUE;
}

BOOL MoveFileW(LPCWSTR existing_name, LPCWSTR new_name) {
  std::string from, to;
  if (!platform::NativePath(existing_name, &from) || !platform::NativePath(new_name, &to)) {
    return FALSE;
  }
  // RENAME_NOREPLACE makes an existing target fail with EEXIST, which becomes
  // ERROR_ALREADY_EXISTS, and nothing is replaced.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  if (errno == EXDEV) {
    struct stat st;
    // lstat judges a link by itself rather than by its target, so only a real directory is refused
    // below.
    if (lstat(from.c_str(), &st) != 0) return platform::FailFromErrno(ERROR_FILE_NOT_FOUND);
    if (S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_NOT_SAME_DEVICE);
      return FALSE;
    }
    if (!platform::CopyEntry(from, to, /*replace=*/false)) return FALSE;
    // The move is done as copy then delete. If the source cannot be removed, the copy is removed
    // so that both names do not remain, and errno is restored so the reported error is the one
    // unlink gave.
    if (unlink(from.c_str()) != 0) {
      int err = errno;
      unlink(to.c_str());
      errno = err;
      return platform::FailFromErrno();
    }
    return TRUE;
  }
  return platform::FailFromErrno(ERROR_FILE_NOT_FOUND);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* env = getenv("TMPDIR");
  std::string native = env && *env ? env : "/tmp";
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (native != "/") native += '/';
  std::u16string path = platform::PlatformPath(native);
  // A null buffer, or one with too few units, gets the needed size counting the NUL; success
  // returns the length without it.
  if (!buffer || path.size() + 1 > size) return static_cast<DWORD>(path.size() + 1);
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}
