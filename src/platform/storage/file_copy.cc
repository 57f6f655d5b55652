/*
 * Copies and removes directory trees with POSIX calls, reporting failures through the platform's
 * last error. CopyEntry chooses by lstat: a symbolic link is made again from its target text, any
 * other non-directory is streamed by CopyFileData, and a directory is made or reused before each
 * child is copied in turn. RemoveTree removes every child before its directory. Both stop at the
 * first failure, leaving what was already copied or removed as it is.
 */
#include "platform/storage/file_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/last_error.h"

namespace platform {

namespace {

// The names in directory `path` other than "." and "..".
bool ListDirectory(const std::string& path, std::vector<std::string>* names) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  // readdir returns null both at the end and on an error, so either one ends the list.
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  closedir(dir);
  return true;
}

bool CopyFileData(const std::string& from, const std::string& to, const struct stat& st,
                  bool replace) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailFromErrno();
  // With replace an existing file is truncated; without it O_EXCL makes an existing `to` fail with
  // EEXIST, reported as ERROR_FILE_EXISTS.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  int out = open(to.c_str(), flags, st.st_mode & 07777);
  if (out < 0) {
    // errno is saved before close can change it.
    int err = errno;
    close(in);
    SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(err, ERROR_PATH_NOT_FOUND));
    return false;
  }
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // A write may be partial: if 65536 bytes are read and 40000 written, the next write sends the
    // remaining 25536 from buffer + 40000.
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) ok = false;
      else done += w;
    }
    if (!ok) break;
  }
  if (ok) {
    // A copy keeps the original's times, as on the platform.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
  }
  int err = errno;
  close(in);
  // A failing close of the output fails the copy, but does not replace an earlier error.
  if (close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    // A partial copy is removed.
    unlink(to.c_str());
    SetLastError(ErrorFromErrno(err));
  }
  return ok;
}

}  // namespace

bool CopyEntry(const std::string& from, const std::string& to, bool replace) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return FailFromErrno();
  if (S_ISLNK(st.st_mode)) {
    // A link's st_size is its target's length; readlink adds no terminator, so the text is cut to
    // the count it returns.
    std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
    ssize_t n = readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return FailFromErrno();
    // symlink will not overwrite, so with replace an existing `to` is removed first.
    if (replace) unlink(to.c_str());
    if (symlink(std::string(target.data(), static_cast<size_t>(n)).c_str(), to.c_str()) != 0) {
      return FailFromErrno(ERROR_PATH_NOT_FOUND);
    }
    return true;
  }
  if (!S_ISDIR(st.st_mode)) return CopyFileData(from, to, st, replace);

  // An existing directory is merged into; an existing entry that is not a directory fails.
  if (mkdir(to.c_str(), st.st_mode & 07777) != 0) {
    struct stat existing;
    if (errno != EEXIST || stat(to.c_str(), &existing) != 0 || !S_ISDIR(existing.st_mode)) {
      return FailFromErrno(ERROR_PATH_NOT_FOUND);
    }
  }
  std::vector<std::string> names;
  if (!ListDirectory(from, &names)) return FailFromErrno();
  for (const std::string& name : names) {
    if (!CopyEntry(from + "/" + name, to + "/" + name, replace)) return false;
  }
  return true;
}

bool RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return FailFromErrno();
  if (!S_ISDIR(st.st_mode)) {
    if (unlink(path.c_str()) != 0) return FailFromErrno();
    return true;
  }
  std::vector<std::string> names;
  if (!ListDirectory(path, &names)) return FailFromErrno();
  for (const std::string& name : names) {
    if (!RemoveTree(path + "/" + name)) return false;
  }
  if (rmdir(path.c_str()) != 0) return FailFromErrno();
  return true;
}

}  // namespace platform
