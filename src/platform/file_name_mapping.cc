/*
 * Converts between the platform's UTF-16 paths with backslashes and native UTF-8 paths with
 * slashes, maps errno values to the platform's error codes, and fills FileStatus from statx. Times
 * cross between Unix seconds and FILETIME, which counts 100 ns ticks from 1601, through
 * FileTimeFromUnix and UnixFromFileTime. The failing path helpers report through SetLastError, so
 * callers read the reason from there.
 */
#include "platform/file_name_mapping.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

// A surrogate with no partner becomes U+FFFD and makes the result false, but the rest is still
// converted. For example, the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
// is written as F0 9F 98 80.
bool Utf16ToUtf8(const char16_t* text, size_t length, std::string* out) {
  out->clear();
  out->reserve(length);
  bool valid = true;
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      } else {
        c = 0xFFFD;
        valid = false;
      }
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return valid;
}

// Each bad lead byte (0x80–0xC1, 0xF5–0xFF) gives one U+FFFD. Overlong forms, encoded surrogates
// and values above 0x10FFFF are also replaced, so the output is always well-formed UTF-16.
std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    uint32_t c;
    size_t extra;
    uint32_t min;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      c = b & 0x1F, extra = 1, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c = b & 0x0F, extra = 2, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c = b & 0x07, extra = 3, min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = 1;
    // Stops at the first byte that is not a continuation byte, or at the end of the text. If the
    // sequence is short, j is left at or below extra.
    for (; j <= extra && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) c = (c << 6) | (s[i + j] & 0x3F);
    if (j <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // Replace the lead byte and resume at the first byte that did not fit.
      out.push_back(0xFFFD);
      // For E2 82 41 the loop stops with j = 2, so one U+FFFD is written and decoding resumes at
      // 0x41. An overlong E0 80 80 advances by only 1, so it yields three U+FFFD.
      i += (j <= extra) ? j : 1;
      continue;
    }
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += extra + 1;
  }
  return out;
}

// The error codes show the cause: a null path gives an invalid parameter, an empty path gives path
// not found, and a drive-letter path or an unpaired surrogate gives an invalid name.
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
  bool drive = wide.size() >= 2 && wide[1] == u':' &&
               ((wide[0] >= u'a' && wide[0] <= u'z') || (wide[0] >= u'A' && wide[0] <= u'Z'));
  if (drive || !Utf16ToUtf8(wide.data(), wide.size(), out)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  for (char& c : *out) {
    if (c == '\\') c = '/';
  }
  return true;
}

// Malformed UTF-8 in a native name comes back as U+FFFD instead of failing.
std::u16string PlatformPath(const std::string& native) {
  std::u16string wide = Utf8ToUtf16(native);
  for (char16_t& c : wide) {
    if (c == u'/') c = u'\\';
  }
  return wide;
}

// `enoent` lets each caller choose what a missing entry means, such as file or path not found. Any
// errno not listed maps to ERROR_GEN_FAILURE.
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

// Reads errno, so it must run before any other call can change it. The return value is always
// FALSE.
BOOL FailFromErrno(DWORD enoent) {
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
  // `flags` go straight to statx. is_symlink can only be true when they stop statx from following
  // a final symlink.
  if (statx(dir_fd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  status->is_directory = S_ISDIR(sx.stx_mode);
  status->is_symlink = S_ISLNK(sx.stx_mode);
  // A file counts as read-only only when nobody has a write bit.
  status->read_only = (sx.stx_mode & 0222) == 0;
  status->size = sx.stx_size;
  status->device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  status->inode = sx.stx_ino;
  status->creation =
      FromTimestamp((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
  status->last_access = FromTimestamp(sx.stx_atime);
  status->last_write = FromTimestamp(sx.stx_mtime);
  return true;
}

FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  // The Unix epoch maps to 116444736000000000. Nanoseconds are truncated to whole ticks, so 150 ns
  // becomes 1 tick.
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
  int64_t sec = value / 10000000LL;
  int64_t rest = value % 10000000LL;
  // Floor division keeps nanoseconds in [0, 1e9) for times before 1970. One tick before the epoch
  // gives seconds = -1 and nanoseconds = 999999900.
  if (rest < 0) {
    rest += 10000000LL;
    --sec;
  }
  *seconds = sec;
  *nanoseconds = rest * 100;
}

}  // namespace platform
