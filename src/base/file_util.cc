/*
 * Implements the file utilities on Win32 file and shell calls: attribute queries for existence and
 * information, a recursive CreateDirectory, deletion and copying through SHFileOperationW, and
 * handle-based reading and time setting. Delete, CopyThroughShell and Move refuse paths of
 * MAX_PATH characters or more up front. The shell calls go through RunShellOperation, which packs
 * each path into a double-NUL-terminated list. Move, CopyThenDeleteDirectory and CopyDirectory are
 * layered on CopyThroughShell and DeleteFilePath. The directory queries strip trailing separators
 * from the text the system returns.
 */
#include "base/file_util.h"

#include "base/logging.h"
#include "base/scoped_handle.h"
#include "platform/storage/file_io.h"
#include "platform/storage/file_system.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell_file_operation.h"

namespace file_util {

namespace {

// A shell path list: the path in a zero-filled buffer of MAX_PATH + 1 units,
// so the list always ends in two NULs.
struct ShellPath {
  explicit ShellPath(const FilePath& path) {
    std::u16string text = path.ToWString();
    // Copies at most MAX_PATH - 1 units and adds no terminator, so the zeroed buffer always ends
    // in at least two NULs. The callers' MAX_PATH checks leave only paths short enough to be
    // copied whole.
    text.copy(buffer, MAX_PATH - 1);
  }
  WCHAR buffer[MAX_PATH + 1] = {};
};

bool TooLong(const FilePath& path) { return path.ToWString().size() >= MAX_PATH; }

DWORD AttributesOf(const FilePath& path) {
  return GetFileAttributesW(path.ToWString().c_str());
}

int RunShellOperation(UINT function, const FilePath& from, const FilePath* to,
                      FILEOP_FLAGS flags) {
  ShellPath source(from);
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = function;
  operation.pFrom = source.buffer;
  // Built from an empty path even when there is no destination, so both buffers outlive the call;
  // pTo is set only when `to` is given.
  ShellPath destination(to ? *to : FilePath());
  operation.pTo = to ? destination.buffer : nullptr;
  operation.fFlags = flags;
  // The shell's result code is returned as it is; 0 means success.
  return SHFileOperationW(&operation);
}

}  // namespace

bool PathExists(const FilePath& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool DirectoryExists(const FilePath& path) {
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool GetFileInfo(const FilePath& path, FileInfo* info) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.ToWString().c_str(), GetFileExInfoStandard, &data)) return false;
  // The two 32-bit halves form one 64-bit size: high 1 and low 5 give 4294967301 bytes.
  info->size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                    data.nFileSizeLow);
  info->is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->last_modified = base::Time::FromFileTime(data.ftLastWriteTime);
  info->creation_time = base::Time::FromFileTime(data.ftCreationTime);
  return true;
}

bool CreateDirectory(const FilePath& path) {
  DWORD attributes = AttributesOf(path);
  // An existing directory succeeds at once, without a log. An existing file is only logged here
  // and the code goes on; CreateDirectoryW on it then fails below and logs a second warning.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    LOG(WARNING) << "CreateDirectory(" << path.ToWString() << "), "
                 << "conflicts with existing file.";
  }
  FilePath parent = path.DirName();
  // A path that is its own DirName, such as "C:\", ends the recursion with false; usually an
  // existing ancestor returns true before that.
  if (parent == path) return false;
  if (!CreateDirectory(parent)) return false;
  if (CreateDirectoryW(path.ToWString().c_str(), nullptr)) return true;
  DWORD error = GetLastError();
  // ERROR_ALREADY_EXISTS counts as success only when a directory is really there, as when one
  // appeared after the first check; a file in the way still fails.
  if (error == ERROR_ALREADY_EXISTS && DirectoryExists(path)) return true;
  LOG(WARNING) << "Failed to create directory " << path.ToWString() << ", le=" << error;
  return false;
}

bool Delete(const std::u16string& path, bool recursive) {
  if (path.size() >= MAX_PATH) return false;
  // The shell would read '*' and '?' in the last component as wildcards,
  // also behind trailing separators; such a name is only ever meant
  // literally here.
  size_t name_end = path.find_last_not_of(u"\\/");
  size_t last_separator =
      name_end == std::u16string::npos ? std::u16string::npos : path.find_last_of(u"\\/", name_end);
  size_t name_start = last_separator == std::u16string::npos ? 0 : last_separator + 1;
  bool wildcard_name = name_end != std::u16string::npos &&
                       path.find_first_of(u"*?", name_start) <= name_end;
  // Returns true only when nothing is literally called so; an existing name such as "a*" goes on
  // to be deleted by itself.
  if (wildcard_name && AttributesOf(FilePath(path)) == INVALID_FILE_ATTRIBUTES) return true;

  if (!recursive) {
    // A file or a link is removed directly first.
    if (DeleteFileW(path.c_str())) return true;
    // A directory goes only when empty: the shell would take its contents too.
    if (DirectoryExists(FilePath(path))) return RemoveDirectoryW(path.c_str()) != FALSE;
  }
  // Reached for a recursive delete, or when a non-recursive DeleteFileW failed on a path that is
  // not a directory; FOF_FILESONLY then keeps the shell from removing directories.
  FILEOP_FLAGS flags = FOF_SILENT | FOF_NOCONFIRMATION | (recursive ? 0 : FOF_FILESONLY);
  int result = RunShellOperation(FO_DELETE, FilePath(path), nullptr, flags);
  // ERROR_FILE_NOT_FOUND counts as success, so deleting a missing path returns true.
  return result == 0 || result == ERROR_FILE_NOT_FOUND;
}

bool DeleteFilePath(const FilePath& path, bool recursive) {
  return Delete(path.ToWString(), recursive);
}

bool CopyThroughShell(const FilePath& from, const FilePath& to) {
  if (TooLong(from) || TooLong(to)) return false;
  return RunShellOperation(FO_COPY, from, &to,
                           FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR) ==
         0;
}

bool CopyDirectory(const FilePath& from, const FilePath& to, bool recursive) {
  if (recursive) return CopyThroughShell(from, to);
  DCHECK(DirectoryExists(from));
  if (!PathExists(to)) CreateDirectory(to);
  // "*.*" also matches names without a dot, and FOF_FILESONLY leaves subdirectories out, so only
  // the plain files directly inside `from` are copied.
  return CopyThroughShell(from.Append(u"*.*"), to);
}

bool CopyThenDeleteDirectory(const FilePath& from, const FilePath& to) {
  // The && keeps `from` whenever the copy fails.
  return CopyDirectory(from, to, true) && DeleteFilePath(from, true);
}

bool Move(const FilePath& from, const FilePath& to) {
  if (TooLong(from) || TooLong(to)) return false;
  // MoveFileW with no flags does not replace an existing `to`, so a move onto a file fails.
  if (MoveFileW(from.ToWString().c_str(), to.ToWString().c_str())) return true;
  // A missing `from`, or a file that could not be renamed, fails here; only a directory falls back
  // to copy and delete.
  if (!DirectoryExists(from)) return false;
  return CopyThenDeleteDirectory(from, to);
}

int ReadFile(const FilePath& path, char* data, int size) {
  if (size < 0) return -1;
  ScopedHandle file(CreateFileW(path.ToWString().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsValid()) return -1;
  DWORD read = 0;
  // One read call is made; getting fewer bytes than asked, as from a shorter file, gives -1 below.
  if (!::ReadFile(file.Get(), data, static_cast<DWORD>(size), &read, nullptr)) return -1;
  return read == static_cast<DWORD>(size) ? size : -1;
}

bool SetLastModifiedTime(const FilePath& path, const base::Time& last_modified) {
  FILETIME time = last_modified.ToFileTime();
  ScopedHandle file(CreateFileW(path.ToWString().c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  // The creation time is left alone; the same value goes to last access and last write.
  return SetFileTime(file.Get(), nullptr, &time, &time) != FALSE;
}

bool GetTempDirectory(FilePath* path) {
  WCHAR buffer[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, buffer);
  // A result of MAX_PATH or more is the size the path would need, so it did not fit in the buffer.
  if (length < 1 || length >= MAX_PATH) return false;
  *path = FilePath(std::u16string(buffer, length)).StripTrailingSeparators();
  return true;
}

bool GetCurrentDirectory(FilePath* path) {
  WCHAR buffer[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  // MAX_PATH or more means the name was cut short.
  if (length == 0 || length >= MAX_PATH) return false;
  std::u16string name(buffer, length);
  size_t last = name.find_last_of(u"\\/");
  if (last == std::u16string::npos) return false;
  // Keeps everything before the last separator; a name whose only separator is at index 0 leaves
  // nothing and fails below.
  FilePath directory = FilePath(name.substr(0, last)).StripTrailingSeparators();
  if (directory.empty() || directory.ToWString().size() > MAX_PATH) return false;
  *path = directory;
  return true;
}

}  // namespace file_util
