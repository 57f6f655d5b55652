/*
 * Converts paths and text between the platform's UTF-16 form and Linux's UTF-8 form, turns errno
 * values into platform error codes, and turns statx results into the records the file calls
 * report. NativePath and PlatformPath are the two directions of the path mapping, and both swap
 * separators. ErrorFromErrno and FailFromErrno set the last error on failure paths. ReadFileStatus
 * fills a FileStatus whose times go through FileTimeFromUnix, and AttributesOf derives attribute
 * bits from that record.
 */
#include "platform/storage/file_name_mapping.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/kernel/code_page.h"

namespace platform {

bool Utf16ToUtf8(const char16_t* text, size_t length, std::string* out) {
  // The output is cleared first, so an empty input leaves it empty and the early return below
  // still reports success.
  out->clear();
  bool valid = true;
  // The scan only decides validity and stops at the first lone surrogate; the conversion below
  // runs over the whole text either way.
  for (size_t i = 0; i < length && valid; ++i) {
    // A high surrogate followed by a low one is a pair, so the low half is skipped: D83D DE00
    // passes, while D83D alone or DE00 alone clears valid.
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (text[i] >= 0xD800 && text[i] <= 0xDFFF) {
      valid = false;
    }
  }
  if (length == 0) return true;
  int n = static_cast<int>(length);
  // The first call, with no buffer, asks for the UTF-8 byte count; the second fills a string sized
  // to exactly that count.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text, n, nullptr, 0, nullptr, nullptr);
  out->resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, text, n, out->data(), bytes, nullptr, nullptr);
  return valid;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  if (text.empty()) return std::u16string();
  int n = static_cast<int>(text.size());
  // Sized the same two-call way as Utf16ToUtf8: count the UTF-16 units first, then convert into a
  // string of that length.
  int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
  std::u16string out(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), n, out.data(), units);
  return out;
}

bool NativePath(LPCWSTR path, std::string* out) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::u16string wide(path);
  if (wide.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // A letter followed by ':' marks a drive path, such as "C:\x" or "d:", and it is refused before
  // any conversion.
  bool drive = wide.size() >= 2 && wide[1] == u':' &&
               ((wide[0] >= u'a' && wide[0] <= u'z') || (wide[0] >= u'A' && wide[0] <= u'Z'));
  if (drive || !Utf16ToUtf8(wide.data(), wide.size(), out)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Separators are swapped after the conversion, so "\foo\bar" becomes "/foo/bar"; a '/' already
  // in the path stays as it is.
  for (char& c : *out) {
    if (c == '\\') c = '/';
  }
  return true;
}

std::u16string PlatformPath(const std::string& native) {
  std::u16string wide = Utf8ToUtf16(native);
  for (char16_t& c : wide) {
    if (c == u'/') c = u'\\';
  }
  return wide;
}

// The caller's `enoent` decides whether a missing name reads as a missing file or a missing
// folder. Any errno not listed falls to ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int err, DWORD enoent) {
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return enoent;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBUSY:
      return ERROR_BUSY;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ELOOP:
      return ERROR_INVALID_NAME;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL FailFromErrno(DWORD enoent) {
  // errno is read here, so no call that can change it may run between the failing call and this
  // one.
  SetLastError(ErrorFromErrno(errno, enoent));
  return FALSE;
}

namespace {

// 100 ns units between 1601-01-01 and 1970-01-01.
const int64_t kEpochDifference = 116444736000000000LL;

FILETIME FromTimestamp(const struct statx_timestamp& t) {
  return FileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

}  // namespace

bool ReadFileStatus(int dir_fd, const char* path, int flags, FileStatus* status) {
  struct statx sx;
  // STATX_BTIME is requested, but the file system may not supply it; stx_mask tells which fields
  // were filled.
  if (statx(dir_fd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  status->is_directory = S_ISDIR(sx.stx_mode);
  status->is_symlink = S_ISLNK(sx.stx_mode);
  // Read-only only when nobody, whether owner, group or others, has a write bit: mode 0444 is
  // read-only, 0644 is not.
  status->read_only = (sx.stx_mode & 0222) == 0;
  status->size = sx.stx_size;
  // Major goes in the high 32 bits and minor in the low ones, so major 8 and minor 1 give
  // 0x800000001.
  status->device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  status->inode = sx.stx_ino;
  status->creation =
      FromTimestamp((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
  status->last_access = FromTimestamp(sx.stx_atime);
  status->last_write = FromTimestamp(sx.stx_mtime);
  return true;
}

DWORD AttributesOf(const FileStatus& status) {
  DWORD attributes = 0;
  if (status.is_directory) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (status.read_only) attributes |= FILE_ATTRIBUTE_READONLY;
  // A read-only directory gets both bits; NORMAL stands only for the case where neither bit is
  // set.
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  // Seconds become 100 ns ticks and nanoseconds are truncated to whole ticks: 1 s and 250 ns give
  // 10000002 plus the epoch difference.
  uint64_t value = static_cast<uint64_t>(seconds * 10000000LL + nanoseconds / 100 + kEpochDifference);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

void UnixFromFileTime(const FILETIME& time, int64_t* seconds, int64_t* nanoseconds) {
  int64_t value = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                       time.dwLowDateTime) -
                  kEpochDifference;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder that is
  // folded back. A value of -5 ticks gives -1 s and 999999500 ns rather than 0 s and -500 ns.
  int64_t sec = value / 10000000LL;
  int64_t rest = value % 10000000LL;
  if (rest < 0) {
    rest += 10000000LL;
    --sec;
  }
  *seconds = sec;
  *nanoseconds = rest * 100;
}

}  // namespace platform
