/*
 * Reads and writes whole files through POSIX calls on the native path that NativeFilePath builds
 * from the path's UTF-16 form. ReadFileBytes sizes its buffer from fstat and fills the caller's
 * string only on full success. WriteFileBytes sets exact permission bits, writes everything and
 * syncs before it closes.
 */
#include "shell/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/storage/file_name_mapping.h"

namespace shell {

bool NativeFilePath(const FilePath& path, std::string* native) {
  std::u16string wide = path.ToWString();
  return platform::NativePath(wide.c_str(), native);
}

bool ReadFileBytes(const FilePath& path, std::string* out, uint64_t max_bytes, unsigned* mode) {
  std::string native;
  if (!NativeFilePath(path, &native))
    return false;
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<uint64_t>(info.st_size) <= max_bytes;
  std::string data;
  if (ok) {
    data.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (ok && done < data.size()) {
      ssize_t n = read(fd, &data[done], data.size() - done);
      if (n < 0 && errno == EINTR)
        continue;
      // A zero return before the fstat size is reached means the file shrank, so the read fails
      // instead of yielding a short result.
      if (n <= 0)
        ok = false;
      else
        done += static_cast<size_t>(n);
    }
  }
  close(fd);
  if (ok) {
    out->swap(data);
    if (mode)
      *mode = info.st_mode & 07777;
  }
  return ok;
}

bool WriteFileBytes(const FilePath& path, std::string_view data, unsigned mode,
                    bool must_be_new) {
  std::string native;
  if (!NativeFilePath(path, &native))
    return false;
  int fd = open(native.c_str(),
                O_WRONLY | O_CREAT | O_CLOEXEC | (must_be_new ? O_EXCL : O_TRUNC), mode);
  if (fd < 0)
    return false;
  // An existing file keeps its old bits through O_TRUNC; set them anyway.
  bool ok = fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // The sync runs even after a failed write and close always runs, so the descriptor is released
  // on every path while any failure still makes the result false.
  ok = fsync(fd) == 0 && ok;
  return close(fd) == 0 && ok;
}

}  // namespace shell
