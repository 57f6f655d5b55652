/*
 * Implements file handles on top of POSIX descriptors. CreateFileW maps the path, opens it through
 * OpenForDisposition and rejects directories. It then registers the new FileObject with the
 * process-wide OpenFiles table, which refuses an open whose access or sharing clashes with another
 * live handle on the same device and inode; only after that does it truncate and put the object in
 * the handle table. The other calls look the handle up as a FileObject, check the access it was
 * opened with, forward to read, write, lseek, fstat, fsync, ftruncate or futimens, and turn errno
 * into the last error.
 */
#include "platform/storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"

namespace platform {

namespace {

// The access and sharing of one open file, for the sharing check.
struct OpenRecord {
  // The GENERIC_READ and GENERIC_WRITE bits passed to CreateFileW.
  DWORD access;
  // The FILE_SHARE_READ and FILE_SHARE_WRITE bits this open grants to other opens.
  DWORD share;
};

using FileId = std::pair<uint64_t, uint64_t>;  // device, inode

// Keyed by device and inode, so two paths that name the same file are checked against each other.
// The vectors hold pointers to records owned by FileObjects; a record stays listed until its
// object's destructor removes it.
class OpenFiles {
 public:
  // Adds `record` for `id` unless an existing open conflicts with it.
  bool Add(const FileId& id, const OpenRecord* record) {
    // The lock makes the check and the insertion one step, so two threads cannot both pass the
    // check against the same existing opens.
    std::lock_guard<std::mutex> hold(lock_);
    // operator[] creates an empty list for a file not yet open, and an empty list accepts any
    // record.
    std::vector<const OpenRecord*>& opens = opens_[id];
    for (const OpenRecord* other : opens) {
      // Both directions must hold: the new open needs sharing from each existing one, and must
      // itself share what each existing one uses. A reader that shares only reading, followed by a
      // writer: the writer's GENERIC_WRITE finds no FILE_SHARE_WRITE, so the open is refused.
      if (!Compatible(*record, *other) || !Compatible(*other, *record)) {
        if (opens.empty()) opens_.erase(id);
        return false;
      }
    }
    opens.push_back(record);
    return true;
  }

  void Remove(const FileId& id, const OpenRecord* record) {
    std::lock_guard<std::mutex> hold(lock_);
    // find rather than operator[], so a Remove for an unknown file adds no entry.
    auto it = opens_.find(id);
    if (it == opens_.end()) return;
    std::vector<const OpenRecord*>& opens = it->second;
    for (size_t i = 0; i < opens.size(); ++i) {
      // Records are matched by address, so two opens with equal access and sharing stay distinct
      // and only the closing one is removed.
      if (opens[i] == record) {
        opens.erase(opens.begin() + i);
        break;
      }
    }
    // An emptied list is dropped, so the map holds only files that are open.
    if (opens.empty()) opens_.erase(it);
  }

 private:
  // True when `existing` shares what `wanted` asks for.
  static bool Compatible(const OpenRecord& wanted, const OpenRecord& existing) {
    // An access of 0 asks for neither bit and so is compatible with every open.
    if ((wanted.access & GENERIC_READ) && !(existing.share & FILE_SHARE_READ)) return false;
    if ((wanted.access & GENERIC_WRITE) && !(existing.share & FILE_SHARE_WRITE)) return false;
    return true;
  }

  std::mutex lock_;
  std::map<FileId, std::vector<const OpenRecord*>> opens_;
};

OpenFiles& TheOpenFiles() {
  // Allocated once and never deleted, so FileObject destructors that run late at exit still find
  // it.
  static OpenFiles* files = new OpenFiles;
  return *files;
}

class FileObject : public KernelObject {
 public:
  FileObject(int fd, const FileId& id, DWORD access, DWORD share)
      : fd_(fd), id_(id), record_{access, share} {}
  ~FileObject() override {
    // Only a record that Add accepted is removed; an object refused for sharing just closes its
    // descriptor.
    if (registered_) TheOpenFiles().Remove(id_, &record_);
    close(fd_);
  }

  // False on a sharing conflict; the object still owns the descriptor until it is destroyed.
  bool Register() { return registered_ = TheOpenFiles().Add(id_, &record_); }

  int fd() const { return fd_; }
  bool CanRead() const { return (record_.access & GENERIC_READ) != 0; }
  bool CanWrite() const { return (record_.access & GENERIC_WRITE) != 0; }

 private:
  const int fd_;
  const FileId id_;
  const OpenRecord record_;
  bool registered_ = false;
};

std::shared_ptr<FileObject> LookupFile(HANDLE handle) {
  std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(handle);
  // When the lookup yields nothing, the last error becomes ERROR_INVALID_HANDLE.
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// The file for a read or write of `size` bytes, or null with the last error
// set (bad handle or arguments, or a handle without that access).
std::shared_ptr<FileObject> FileForTransfer(HANDLE handle, const void* buffer, DWORD size,
                                            LPOVERLAPPED overlapped, bool write) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return nullptr;
  // Overlapped I/O is refused, and a null buffer is allowed only for a transfer of zero bytes.
  if (overlapped || (!buffer && size > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The access checked is the one given to CreateFileW, not the descriptor's mode, so a handle
  // opened with access 0 can neither read nor write.
  if (write ? !file->CanWrite() : !file->CanRead()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return file;
}

// Opens `path` as the disposition asks. Sets `existed` to whether the file
// was there before. Returns the descriptor, or -1 with errno set.
int OpenForDisposition(const std::string& path, int access_flags, DWORD disposition,
                       bool* existed) {
  // O_CLOEXEC keeps the descriptor out of child processes started later.
  const int base = access_flags | O_CLOEXEC;
  switch (disposition) {
    case CREATE_NEW:
      *existed = false;
      // O_EXCL makes creation fail with EEXIST when the name already exists, which CreateFileW
      // turns into ERROR_FILE_EXISTS.
      return open(path.c_str(), base | O_CREAT | O_EXCL, 0644);
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      *existed = true;
      // TRUNCATE_EXISTING is not truncated here; CreateFileW does that after the sharing check.
      return open(path.c_str(), base);
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      // Two steps, so that the caller learns whether the file was there.
      for (int attempt = 0; attempt < 8; ++attempt) {
        // Each round first opens without creating and, on ENOENT, creates with O_EXCL. EEXIST on
        // the create means the file appeared in between, so the round repeats; after 8 such races
        // the call gives up with EBUSY. Any other failure of the first open is returned as it is.
        int fd = open(path.c_str(), base);
        if (fd >= 0 || errno != ENOENT) {
          *existed = true;
          return fd;
        }
        fd = open(path.c_str(), base | O_CREAT | O_EXCL, 0644);
        if (fd >= 0 || errno != EEXIST) {
          *existed = false;
          return fd;
        }
      }
      errno = EBUSY;
      return -1;
    default:
      // An unknown disposition fails with EINVAL before anything is opened.
      errno = EINVAL;
      return -1;
  }
}

}  // namespace

}  // namespace platform

using platform::FileObject;
using platform::LookupFile;

HANDLE CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                   LPSECURITY_ATTRIBUTES, DWORD creation_disposition, DWORD flags_and_attributes,
                   HANDLE) {
  std::string path;
  // A path NativePath rejects, such as one with a drive letter, fails before the file system is
  // touched.
  if (!platform::NativePath(file_name, &path)) return INVALID_HANDLE_VALUE;
  // TRUNCATE_EXISTING without write access is refused before the file is opened.
  if (creation_disposition == TRUNCATE_EXISTING && !(desired_access & GENERIC_WRITE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  bool read = (desired_access & GENERIC_READ) != 0;
  bool write = (desired_access & GENERIC_WRITE) != 0;
  // Access 0 still needs a descriptor for queries, so it opens read-only.
  int access_flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;

  bool existed = false;
  int fd = platform::OpenForDisposition(path, access_flags, creation_disposition, &existed);
  if (fd < 0) {
    // EISDIR comes from opening a directory for writing; a read-only open of a directory succeeds
    // and is caught by the status check below.
    if (errno == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
    } else if (errno == EISDIR) {
      SetLastError(ERROR_ACCESS_DENIED);
    } else {
      platform::FailFromErrno(ERROR_FILE_NOT_FOUND);
      // A missing folder on the way is a missing path, as on the platform.
      if (errno == ENOENT) {
        // The parent is the path up to and including its last slash: "nodir/x" gives "nodir/", and
        // a bare name gives ".". If that parent is missing the error becomes ERROR_PATH_NOT_FOUND.
        size_t slash = path.rfind('/');
        std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        if (access(parent.c_str(), F_OK) != 0) SetLastError(ERROR_PATH_NOT_FOUND);
      }
    }
    return INVALID_HANDLE_VALUE;
  }
  platform::FileStatus status;
  // An empty path with AT_EMPTY_PATH reads the status of the descriptor itself, so the identity is
  // that of the file actually opened.
  if (!platform::ReadFileStatus(fd, "", AT_EMPTY_PATH, &status)) {
    platform::FailFromErrno();
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  if (status.is_directory) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto file = std::make_shared<FileObject>(fd, platform::FileId(status.device, status.inode),
                                           desired_access, share_mode);
  // Returning here destroys the object, which closes the descriptor; nothing has been truncated
  // yet, so a refused open leaves the file's content as it was.
  if (!file->Register()) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // A file that CREATE_ALWAYS has just created is already empty, so only an existing one is
  // truncated.
  bool truncate = creation_disposition == TRUNCATE_EXISTING ||
                  (creation_disposition == CREATE_ALWAYS && existed);
  if (truncate && ftruncate(fd, 0) != 0) {
    platform::FailFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  if (flags_and_attributes & FILE_FLAG_SEQUENTIAL_SCAN) {
    // The result of the advice is ignored; it only guides read-ahead.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  HANDLE handle = platform::RegisterHandle(std::move(file));
  // ERROR_ALREADY_EXISTS is reported only for the two dispositions that may either create or open.
  // Every success sets the last error, so a caller can read it after any open.
  bool report_existed = existed && (creation_disposition == OPEN_ALWAYS ||
                                    creation_disposition == CREATE_ALWAYS);
  SetLastError(report_existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD to_read, LPDWORD read_count,
              LPOVERLAPPED overlapped) {
  // The count is zeroed first so that every failure path reports 0 bytes.
  if (read_count) *read_count = 0;
  std::shared_ptr<FileObject> file =
      platform::FileForTransfer(handle, buffer, to_read, overlapped, /*write=*/false);
  if (!file) return FALSE;
  char* out = static_cast<char*>(buffer);
  DWORD done = 0;
  // Short reads continue until the request is met or read returns 0 at the end of the file; an
  // interrupted read is retried.
  while (done < to_read) {
    ssize_t n = read(file->fd(), out + done, to_read - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return platform::FailFromErrno();
    // Ending early is not an error; the count tells how much was read.
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read_count) *read_count = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD to_write, LPDWORD written,
               LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  std::shared_ptr<FileObject> file =
      platform::FileForTransfer(handle, buffer, to_write, overlapped, /*write=*/true);
  if (!file) return FALSE;
  const char* in = static_cast<const char*>(buffer);
  DWORD done = 0;
  // Every byte must go out: partial writes continue and interrupted ones are retried. On failure
  // the bytes already written are reported before the error.
  while (done < to_write) {
    ssize_t n = write(file->fd(), in + done, to_write - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (written) *written = done;
      return platform::FailFromErrno();
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distance_high, DWORD move_method) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With distance_high the halves form one 64-bit value, the low half taken unsigned: distance -1
  // with high 0 is 4294967295, and distance 5 with high 1 is 4294967301. Without it the 32-bit
  // distance is sign-extended, so -2 moves back two bytes.
  int64_t offset = distance_high
                       ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(*distance_high)) << 32) |
                                              static_cast<DWORD>(distance))
                       : static_cast<int64_t>(distance);
  int whence;
  switch (move_method) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  // Seeking past the end is allowed and does not change the file's size.
  off_t position = lseek(file->fd(), offset, whence);
  if (position < 0) {
    // The move method was checked above, so EINVAL here comes from a resulting position before the
    // start.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : platform::ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  uint64_t value = static_cast<uint64_t>(position);
  if (distance_high) {
    *distance_high = static_cast<LONG>(value >> 32);
  } else if (value > 0xFFFFFFFFu) {
    // The position does not fit the single 32-bit answer.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  DWORD low = static_cast<DWORD>(value & 0xFFFFFFFFu);
  // A real low half of 0xFFFFFFFF looks like the failure value, so the last error is cleared to
  // tell them apart; other successes leave the last error unchanged.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
  return low;
}

DWORD GetFileSize(HANDLE handle, LPDWORD size_high) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(file->fd(), &st) != 0) {
    platform::FailFromErrno();
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  // A size of 4294967301 bytes gives high 1 and low 5.
  if (size_high) *size_high = static_cast<DWORD>(size >> 32);
  DWORD low = static_cast<DWORD>(size & 0xFFFFFFFFu);
  // As in SetFilePointer, a real low half of 0xFFFFFFFF clears the last error.
  if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return low;
}

BOOL FlushFileBuffers(HANDLE handle) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return FALSE;
  if (fsync(file->fd()) != 0) return platform::FailFromErrno();
  return TRUE;
}

BOOL SetEndOfFile(HANDLE handle) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return FALSE;
  if (!file->CanWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The current position comes from lseek; ftruncate shortens the file to it, or extends it with
  // zero bytes when the position lies past the end.
  off_t position = lseek(file->fd(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->fd(), position) != 0) return platform::FailFromErrno();
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME last_access,
                 LPFILETIME last_write) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return FALSE;
  platform::FileStatus status;
  if (!platform::ReadFileStatus(file->fd(), "", AT_EMPTY_PATH, &status)) {
    return platform::FailFromErrno();
  }
  // Each output is optional, and a null one is skipped.
  if (creation) *creation = status.creation;
  if (last_access) *last_access = status.last_access;
  if (last_write) *last_write = status.last_write;
  return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* last_access,
                 const FILETIME* last_write) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return FALSE;
  // Changing times needs write access; a read-only handle fails even when both times are null.
  if (!file->CanWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct timespec times[2];
  // futimens takes the access time and then the modification time, the order of this array;
  // creation is never used.
  const FILETIME* given[2] = {last_access, last_write};
  for (int i = 0; i < 2; ++i) {
    if (!given[i]) {
      times[i].tv_sec = 0;
      // UTIME_OMIT leaves that time unchanged, which is how a null argument is honoured; tv_sec is
      // then ignored.
      times[i].tv_nsec = UTIME_OMIT;
      continue;
    }
    int64_t seconds, nanoseconds;
    // The 100 ns count since 1601 becomes seconds and nanoseconds since the Unix epoch.
    platform::UnixFromFileTime(*given[i], &seconds, &nanoseconds);
    times[i].tv_sec = static_cast<time_t>(seconds);
    times[i].tv_nsec = static_cast<long>(nanoseconds);
  }
  if (futimens(file->fd(), times) != 0) return platform::FailFromErrno();
  return TRUE;
}
