/*
 * Makes single changes to the program folder through POSIX calls on native paths, and after each
 * change that alters a folder's entries it fsyncs that folder so the change lasts before the next
 * one starts. Each change method converts its FilePath with NativeFilePath and then calls Next.
 * Next numbers the change, logs it, and may end the process or report a failure, according to the
 * fault steps the constructor read from the environment. Fault step N therefore means the N-th
 * call to Next on this object. The free helpers classify a path with lstat, so they never follow a
 * link.
 */
#include "shell/update_folder_changes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

#include "base/logging.h"
#include "base/utf_string_conversions.h"
#include "platform/storage/file_name_mapping.h"
#include "shell/file_bytes.h"

namespace shell {

namespace {

// False both when the path cannot be converted and when lstat fails; a link is reported as itself.
bool StatAt(const FilePath& path, struct stat* info) {
  std::string native;
  return NativeFilePath(path, &native) && lstat(native.c_str(), info) == 0;
}

// The folder that holds `native`.
std::string ParentOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  // For example, "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
}

// Flushes the entries of the folder that holds `native`, so that a rename
// or a deletion in it survives a power cut.
bool FlushParent(const std::string& native) {
  int fd = open(ParentOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// True when the last piece of `native` is longer than any name its folder
// holds: nothing can be there (a journal written by hand may name such an
// item).
bool NameTooLongForItsFolder(const std::string& native) {
  // pathconf returns -1 when it cannot tell the limit; the most > 0 test then makes the answer
  // false. With a limit of 255, a last piece of 300 bytes gives true.
  const long most = pathconf(ParentOf(native).c_str(), _PC_NAME_MAX);
  const size_t slash = native.rfind('/');
  const size_t length = slash == std::string::npos ? native.size() : native.size() - slash - 1;
  return most > 0 && length > static_cast<size_t>(most);
}

}  // namespace

bool IsPresentAt(const FilePath& path) {
  struct stat info;
  return StatAt(path, &info);
}

bool IsRegularFileAt(const FilePath& path, unsigned* mode) {
  struct stat info;
  if (!StatAt(path, &info) || !S_ISREG(info.st_mode))
    return false;
  if (mode)
    *mode = info.st_mode & 07777;
  return true;
}

bool IsFolderAt(const FilePath& path) {
  struct stat info;
  return StatAt(path, &info) && S_ISDIR(info.st_mode);
}

bool IsLinkAt(const FilePath& path) {
  struct stat info;
  return StatAt(path, &info) && S_ISLNK(info.st_mode);
}

std::string PathText(const FilePath& path) {
  return WideToUTF8(path.ToWString());
}

UpdateFolderChanges::UpdateFolderChanges() {
  // For example, "fail 3 5" arms steps 3 and 5 to fail. Reading stops at the first word that is no
  // number, steps of zero or less are ignored, and "exit" alone arms nothing.
  const char* fault = std::getenv("WUZO_UPDATE_FAULT");
  std::istringstream words(fault ? fault : "");
  std::string kind;
  words >> kind;
  if (kind != "exit" && kind != "fail")
    return;
  fault_exits_ = kind == "exit";
  for (int step = 0; words >> step;) {
    if (step > 0)
      fault_at_.insert(step);
  }
}

bool UpdateFolderChanges::Next(const std::string& what, const FilePath& path) {
  // Only calls that reach Next are counted, so a path that fails conversion earlier uses no step
  // number.
  ++changes_;
  LOG(INFO) << "update change " << changes_ << ": " << what << " " << PathText(path);
  if (fault_at_.count(changes_) == 0)
    return true;
  // _exit skips destructors, atexit handlers and stdio flushing, so the folder stays exactly as
  // the earlier changes left it.
  if (fault_exits_)
    _exit(kUpdateFaultExitCode);
  LOG(ERROR) << "update change " << changes_ << " fails as asked";
  return false;
}

bool UpdateFolderChanges::MakeFolder(const FilePath& path) {
  std::string native;
  if (!NativeFilePath(path, &native) || !Next("make folder", path))
    return false;
  // The mode is reduced by the umask. A folder that already exists fails with EEXIST.
  return mkdir(native.c_str(), 0755) == 0 && FlushParent(native);
}

bool UpdateFolderChanges::Rename(const FilePath& from, const FilePath& to, bool replace) {
  std::string native_from, native_to;
  if (!NativeFilePath(from, &native_from) || !NativeFilePath(to, &native_to))
    return false;
  struct stat info;
  // The check comes before Next, so a rename refused because something is in the way uses no fault
  // step.
  if (!replace && lstat(native_to.c_str(), &info) == 0) {
    LOG(ERROR) << "update rename: something is in the way at " << native_to;
    return false;
  }
  if (!Next("rename " + PathText(from) + " to", to))
    return false;
  if (std::rename(native_from.c_str(), native_to.c_str()) != 0) {
    LOG(ERROR) << "update rename of " << native_from << " failed: " << std::strerror(errno);
    return false;
  }
  // Both parents are flushed, because a move between folders changes two sets of entries.
  return FlushParent(native_to) && FlushParent(native_from);
}

bool UpdateFolderChanges::KeepCopy(const FilePath& from, const FilePath& to) {
  std::string native_from, native_to;
  if (!NativeFilePath(from, &native_from) || !NativeFilePath(to, &native_to) ||
      !Next("keep " + PathText(from) + " as", to))
    return false;
  // Any failure of link, whatever its cause, falls back to the copy below.
  if (link(native_from.c_str(), native_to.c_str()) == 0)
    return FlushParent(native_to);
  std::string data;
  unsigned mode = 0644;
  // The temporary file sits beside the target, so the rename stays within one folder and the copy
  // appears only when whole.
  const std::string temp = native_to + ".tmp";
  const FilePath temp_path(platform::PlatformPath(temp));
  if (!ReadFileBytes(from, &data, std::numeric_limits<int64_t>::max(), &mode) ||
      !WriteFileBytes(temp_path, data, mode, true)) {
    LOG(ERROR) << "update cannot keep a copy of " << native_from;
    return false;
  }
  if (std::rename(temp.c_str(), native_to.c_str()) != 0) {
    unlink(temp.c_str());
    LOG(ERROR) << "update cannot keep a copy of " << native_from;
    return false;
  }
  return FlushParent(native_to);
}

bool UpdateFolderChanges::ReplaceFile(const FilePath& path, std::string_view data) {
  std::string native;
  if (!NativeFilePath(path, &native) || !Next("write", path))
    return false;
  const std::string temp = native + ".tmp";
  // On failure the temporary file is removed and the old content at `native` stays untouched.
  if (!WriteFileBytes(FilePath(platform::PlatformPath(temp)), data) ||
      std::rename(temp.c_str(), native.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return FlushParent(native);
}

bool UpdateFolderChanges::SetMode(const FilePath& path, unsigned mode) {
  std::string native;
  unsigned current = 0;
  if (!NativeFilePath(path, &native) || !IsRegularFileAt(path, &current))
    return false;
  // An equal mode returns before Next, so it uses no fault step and writes no log line.
  if (current == mode)
    return true;
  char octal[8];
  // For example, 0755 prints as "0755"; eight bytes hold any mode that fits in seven octal digits,
  // plus the terminator.
  std::snprintf(octal, sizeof(octal), "%04o", mode);
  if (!Next(std::string("set mode ") + octal + " of", path))
    return false;
  if (chmod(native.c_str(), mode) != 0) {
    LOG(ERROR) << "update cannot set the mode of " << native << ": " << std::strerror(errno);
    return false;
  }
  return true;
}

bool UpdateFolderChanges::Delete(const FilePath& path) {
  std::string native;
  if (!NativeFilePath(path, &native))
    return false;
  struct stat info;
  if (lstat(native.c_str(), &info) != 0)
    return errno == ENOENT || (errno == ENAMETOOLONG && NameTooLongForItsFolder(native));
  if (!Next("delete", path))
    return false;
  // Removed here rather than through the file layer, which refuses paths
  // past MAX_PATH: a package's long top-level name makes such a path in the
  // program folder, and what an install put there must always come out.
  std::error_code error;
  // remove_all removes a link itself and not what it points to.
  std::filesystem::remove_all(native, error);
  if (error) {
    LOG(ERROR) << "update delete of " << native << " failed: " << error.message();
    return false;
  }
  return FlushParent(native);
}

}  // namespace shell
