/*
 * Implements SHFileOperationW's delete and copy on native paths. The source list is split into
 * paths. Expand turns each path into existing entries, by exact name first and by a wildcard in
 * the last component otherwise. Delete removes each entry as a tree. Copy decides per source
 * whether entries go into the destination directory or become the destination, creates the needed
 * directories, and copies each entry with CopyOne. Both keep going after a failed source and
 * report only the first error.
 */
#include "platform/shell/shell_file_operation.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/storage/file_copy.h"
#include "platform/storage/file_find.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/last_error.h"

namespace {

// Each item is read up to its NUL, and the pointer then skips that item and its NUL, so the empty
// item at the final second NUL ends the loop. For example, "a\0bc\0\0" gives {"a", "bc"}, and a
// list that starts with NUL gives none.
std::vector<std::u16string> SplitList(LPCWSTR list) {
  std::vector<std::u16string> items;
  if (!list) return items;
  for (const char16_t* p = list; *p; p += items.back().size() + 1) items.emplace_back(p);
  return items;
}

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsRealDirectory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What one source stands for: Linux paths of existing entries.
// Returns 0, or an error code.
DWORD Expand(const std::u16string& source, bool files_only, std::vector<std::string>* paths,
             bool* wildcard) {
  // Trailing slashes are trimmed so "tree/" is looked up and split like "tree". lstat makes a
  // dangling link count as an existing entry.
  std::string native;
  if (!platform::NativePath(source.c_str(), &native)) return GetLastError();
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  *wildcard = false;
  if (EntryExists(native)) {
    paths->push_back(native);
    return 0;
  }
  size_t slash = native.find_last_of('/');
  std::u16string pattern = platform::Utf8ToUtf16(BaseNameOf(native));
  if (!platform::HasWildcard(pattern)) return ERROR_FILE_NOT_FOUND;
  *wildcard = true;
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  std::string prefix = slash == std::string::npos ? "" : native.substr(0, slash + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return ERROR_PATH_NOT_FOUND;
  while (struct dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!platform::MatchesWildcard(platform::Utf8ToUtf16(name), pattern)) continue;
    // IsRealDirectory uses lstat, so a link to a directory still counts as a file here.
    if (files_only && IsRealDirectory(prefix + name)) continue;
    paths->push_back(prefix + name);
  }
  closedir(d);
  // A wildcard that matches nothing fails like a missing name.
  return paths->empty() ? ERROR_FILE_NOT_FOUND : 0;
}

bool MakeDirectories(const std::string& path) {
  // Each prefix that ends just before a '/' is created, and the whole path last. Starting at 1
  // skips the empty prefix of an absolute path. For example, "a/b" creates "a", then "a/b".
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return platform::FailFromErrno(ERROR_PATH_NOT_FOUND);
  }
  struct stat st;
  // mkdir on an existing regular file reports EEXIST, so the final stat is what rejects a
  // non-directory in the path.
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

// True when `inner` is `outer` or lies below it (both must exist).
bool IsWithin(const std::string& inner, const std::string& outer) {
  // realpath resolves links and "..", so both sides are compared in canonical form. If either
  // cannot be resolved, the answer is false.
  char a[PATH_MAX], b[PATH_MAX];
  if (!realpath(inner.c_str(), a) || !realpath(outer.c_str(), b)) return false;
  std::string in(a), out(b);
  // The '/' check keeps "/x/ab" from counting as below "/x/a". Every path lies below "/".
  return in == out || (in.size() > out.size() && in.compare(0, out.size(), out) == 0 &&
                       (out == "/" || in[out.size()] == '/'));
}

DWORD CopyOne(const std::string& from, const std::string& target) {
  // Copying "tree" into the existing "tree/sub" gives the target "tree/sub/tree". Its parent
  // "tree/sub" resolves inside "tree", so the copy is refused with ERROR_INVALID_PARAMETER.
  if (IsRealDirectory(from)) {
    size_t slash = target.find_last_of('/');
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    // A tree copied into itself would never end.
    if (IsWithin(parent, from)) return ERROR_INVALID_PARAMETER;
  }
  return platform::CopyEntry(from, target, /*replace=*/true) ? 0 : GetLastError();
}

int Delete(const std::vector<std::u16string>& sources, bool files_only) {
  DWORD result = 0;
  for (const std::u16string& source : sources) {
    std::vector<std::string> paths;
    bool wildcard;
    DWORD error = Expand(source, files_only, &paths, &wildcard);
    for (const std::string& path : paths) {
      // Once a removal fails, the rest of that source's matches are skipped; later sources are
      // still tried.
      if (!error && !platform::RemoveTree(path)) error = GetLastError();
    }
    if (error && !result) result = error;
  }
  return static_cast<int>(result);
}

int Copy(const std::vector<std::u16string>& sources, LPCWSTR to, bool files_only) {
  std::string dest;
  if (!to || !platform::NativePath(to, &dest)) return ERROR_INVALID_PARAMETER;
  while (dest.size() > 1 && dest.back() == '/') dest.pop_back();
  DWORD result = 0;
  for (const std::u16string& source : sources) {
    std::vector<std::string> paths;
    bool wildcard;
    DWORD error = Expand(source, files_only, &paths, &wildcard);
    // For example, "tree" copied to a missing "copy" becomes "copy" itself. A second copy finds
    // "copy" is a directory, so it goes to "copy/tree".
    bool into = wildcard || sources.size() > 1 || IsRealDirectory(dest);
    if (!error && into && !MakeDirectories(dest)) error = GetLastError();
    if (!error && !into) {
      size_t slash = dest.find_last_of('/');
      // Only the parent of a named destination is created; a bare name like "renamed" needs none.
      if (slash != std::string::npos && slash > 0 && !MakeDirectories(dest.substr(0, slash))) {
        error = GetLastError();
      }
    }
    for (const std::string& path : paths) {
      if (!error) error = CopyOne(path, into ? dest + "/" + BaseNameOf(path) : dest);
    }
    if (error && !result) result = error;
  }
  return static_cast<int>(result);
}

}  // namespace

// fAnyOperationsAborted is always cleared, since nothing asks the user. Of fFlags, only
// FOF_FILESONLY is read.
int SHFileOperationW(LPSHFILEOPSTRUCTW operation) {
  if (!operation) return ERROR_INVALID_PARAMETER;
  operation->fAnyOperationsAborted = FALSE;
  std::vector<std::u16string> sources = SplitList(operation->pFrom);
  if (sources.empty()) return ERROR_INVALID_PARAMETER;
  bool files_only = (operation->fFlags & FOF_FILESONLY) != 0;
  switch (operation->wFunc) {
    case FO_DELETE:
      return Delete(sources, files_only);
    case FO_COPY:
      return Copy(sources, operation->pTo, files_only);
    default:
      return ERROR_NOT_SUPPORTED;
  }
}
