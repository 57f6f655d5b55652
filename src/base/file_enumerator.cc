/*
 * Walks directories depth-first from a stack of pending paths. Next pops a directory, opens a
 * platform search on it, and returns matching entries one by one, pushing subdirectories when the
 * walk is recursive. The search handle and its find data persist between calls, and the destructor
 * closes any search left open.
 */
#include "base/file_enumerator.h"

#include "base/logging.h"

namespace file_util {

FileEnumerator::FileEnumerator(const FilePath& root_path, bool recursive, int file_type)
    : FileEnumerator(root_path, recursive, file_type, std::u16string()) {}

FileEnumerator::FileEnumerator(const FilePath& root_path, bool recursive, int file_type,
                               const std::u16string& pattern)
    : recursive_(recursive), file_type_(file_type), pattern_(pattern) {
  // Keeps recursion away from "..", which ShouldSkip would otherwise let through, pushing it and
  // climbing out of the root.
  DCHECK(!(recursive && (file_type & INCLUDE_DOT_DOT)));
  pending_paths_.push(root_path);
}

FileEnumerator::~FileEnumerator() {
  if (find_handle_ != INVALID_HANDLE_VALUE) FindClose(find_handle_);
}

bool FileEnumerator::ShouldSkip(const FilePath& path) const {
  std::u16string base = path.BaseName().ToWString();
  return base == FilePath::kCurrentDirectory ||
         (base == FilePath::kParentDirectory && !(file_type_ & INCLUDE_DOT_DOT));
}

FilePath FileEnumerator::Next() {
  for (;;) {
    if (!is_in_find_op_) {
      if (pending_paths_.empty()) return FilePath();
      root_path_ = pending_paths_.top();
      pending_paths_.pop();
      FilePath search = root_path_.Append(pattern_.empty() ? u"*" : pattern_);
      find_handle_ = FindFirstFileW(search.ToWString().c_str(), &find_data_);
      is_in_find_op_ = true;
    } else if (!FindNextFileW(find_handle_, &find_data_)) {
      FindClose(find_handle_);
      find_handle_ = INVALID_HANDLE_VALUE;
    }
    // A directory that cannot be opened gives an invalid handle here and is passed over like a
    // finished one.
    if (find_handle_ == INVALID_HANDLE_VALUE) {
      is_in_find_op_ = false;
      // Only the first directory is searched with the pattern.
      pattern_.clear();
      continue;
    }
    FilePath name(find_data_.cFileName);
    if (ShouldSkip(name)) continue;
    FilePath current = root_path_.Append(find_data_.cFileName);
    if (find_data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The directory is pushed before the return, so it comes out before its contents.
      if (recursive_) pending_paths_.push(current);
      if (file_type_ & DIRECTORIES) return current;
    } else if (file_type_ & FILES) {
      return current;
    }
  }
}

}  // namespace file_util
