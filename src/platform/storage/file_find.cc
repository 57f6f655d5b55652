/*
 * Carries out FindFirstFileW, FindNextFileW and FindClose over a Linux directory. FindFirstFileW
 * splits the path into a directory and a last part, collects the names to report (that one name
 * when it has no wildcard, otherwise each directory entry the pattern matches, ignoring ASCII
 * case), and puts them in a FindObject registered as a handle. Each name is examined only when
 * Next reaches it, so entries gone since the listing are skipped. The FindObject's mutex keeps
 * threads that share a handle from taking the same entry.
 */
#include "platform/storage/file_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"

namespace platform {

namespace {

// Only ASCII A–Z are folded; every other character must match exactly.
char16_t FoldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

// Tracing "abcc" against "a*c": a matches; * records p=1 and n=1; c fails on b, so the match
// restarts after the star at n=2; c matches at n=2, but the pattern runs out before the name, so
// it restarts at n=3, where c matches the last c and the whole pattern is used.
bool MatchAt(const std::u16string& name, size_t n, const std::u16string& pattern, size_t p) {
  // Iterative matching with one backtrack point for the most recent '*'.
  size_t star = std::u16string::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u16string::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

class FindObject : public KernelObject {
 public:
  FindObject(std::string dir, std::vector<std::string> names)
      : dir_(std::move(dir)), names_(std::move(names)) {}

  // Fills `data` with the next entry that still exists; false at the end.
  bool Next(LPWIN32_FIND_DATAW data) {
    std::lock_guard<std::mutex> hold(lock_);
    while (next_ < names_.size()) {
      // next_ moves on even when Fill fails, so an entry that vanished is skipped, not retried.
      if (Fill(names_[next_++], data)) return true;
    }
    return false;
  }

 private:
  bool Fill(const std::string& name, LPWIN32_FIND_DATAW data) {
    std::string path = dir_ + "/" + name;
    FileStatus status;
    // The entry's own status first, without following a link.
    if (!ReadFileStatus(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, &status)) return false;
    bool link = status.is_symlink;
    if (link) {
      // Report what the link points at, but never as a directory.
      FileStatus target;
      // A link to a directory, or a link whose target cannot be read, keeps the link's own status.
      if (ReadFileStatus(AT_FDCWD, path.c_str(), 0, &target) && !target.is_directory) {
        status = target;
      }
      status.is_directory = false;
    }
    std::u16string wide = Utf8ToUtf16(name);
    // A name needing MAX_PATH units or more leaves no room for the terminator in cFileName, so it
    // is skipped.
    if (wide.size() >= MAX_PATH) return false;
    DWORD attributes = AttributesOf(status);
    // Link entries lose NORMAL and are marked as reparse points.
    if (link) attributes = (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
    FillAttributeRecord(status, attributes, data);
    data->dwOID = 0;
    wide.copy(data->cFileName, wide.size());
    // std::u16string::copy writes no terminator, so one is added here.
    data->cFileName[wide.size()] = 0;
    return true;
  }

  std::mutex lock_;
  const std::string dir_;
  const std::vector<std::string> names_;
  size_t next_ = 0;
};

}  // namespace

bool HasWildcard(const std::u16string& name) {
  return name.find_first_of(u"*?") != std::u16string::npos;
}

bool MatchesWildcard(const std::u16string& name, const std::u16string& pattern) {
  if (MatchAt(name, 0, pattern, 0)) return true;
  const size_t n = pattern.size();
  // A pattern ending in ".*" also matches a name with no dot by trying it without the ".*":
  // "README" fails "*.*" in the first pass, then matches "*".
  return n >= 2 && pattern[n - 2] == u'.' && pattern[n - 1] == u'*' &&
         name.find(u'.') == std::u16string::npos && MatchAt(name, 0, pattern.substr(0, n - 2), 0);
}

}  // namespace platform

HANDLE FindFirstFileW(LPCWSTR file_name, LPWIN32_FIND_DATAW find_data) {
  if (!file_name || !find_data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string full(file_name);
  size_t separator = full.find_last_of(u"\\/");
  std::u16string pattern = separator == std::u16string::npos ? full : full.substr(separator + 1);
  // No separator means the current directory; a separator at the start alone means the root.
  std::u16string dir_wide = separator == std::u16string::npos ? u"."
                            : separator == 0                  ? u"\\"
                                                              : full.substr(0, separator);
  std::string dir;
  if (!platform::NativePath(dir_wide.c_str(), &dir)) return INVALID_HANDLE_VALUE;
  // An empty pattern, as from a path that ends in a separator, finds nothing.
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  // Without a wildcard the name is taken as written; Fill then checks that it exists.
  if (!platform::HasWildcard(pattern)) {
    std::string name;
    if (!platform::Utf16ToUtf8(pattern.data(), pattern.size(), &name)) {
      SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    names.push_back(name);
  } else {
    DIR* d = opendir(dir.c_str());
    if (!d) {
      platform::FailFromErrno(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    while (struct dirent* entry = readdir(d)) {
      // "." and ".." are read here too, so "*" matches them.
      if (platform::MatchesWildcard(platform::Utf8ToUtf16(entry->d_name), pattern)) {
        names.push_back(entry->d_name);
      }
    }
    closedir(d);
  }
  auto find = std::make_shared<platform::FindObject>(dir, std::move(names));
  // The first entry is fetched now; when there is none, stat of the directory tells a missing
  // directory from a pattern that matched nothing.
  if (!find->Next(find_data)) {
    struct stat st;
    SetLastError(stat(dir.c_str(), &st) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return platform::RegisterHandle(std::move(find));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW find_data) {
  // The lookup gives no object for a handle of another kind.
  auto object = platform::LookupHandleAs<platform::FindObject>(find);
  if (!object || !find_data) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->Next(find_data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // Checks the kind first, so CloseHandle closes only a find handle here.
  if (!platform::LookupHandleAs<platform::FindObject>(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find);
}
