// file_util::FileEnumerator: one walk over a directory and, when recursive,
// the directories below it.
//
// The pattern (platform wildcards, see platform's file_find.h) applies to
// the root directory only; every later directory is searched with "*". So a
// recursive walk with a pattern descends only into the root's subdirectories
// that match it. Subdirectories are searched after the directory that holds
// them is finished, the one found last first. "." is always skipped, ".."
// unless INCLUDE_DOT_DOT. Symbolic links are returned as files and never
// descended into. Not thread-safe; not copyable.
#ifndef WUZO_BASE_FILE_ENUMERATOR_H_
#define WUZO_BASE_FILE_ENUMERATOR_H_

#include <stack>
#include <string>

#include "base/file_path.h"
#include "platform/storage/file_find.h"

namespace file_util {

class FileEnumerator {
 public:
  enum FILE_TYPE {
    FILES = 1 << 0,
    DIRECTORIES = 1 << 1,
    INCLUDE_DOT_DOT = 1 << 2,
  };
  static const int MATCH_FILES = FILES;
  static const int MATCH_DIRECTORIES = DIRECTORIES;

  // REQUIRES: not INCLUDE_DOT_DOT together with `recursive`.
  FileEnumerator(const FilePath& root_path, bool recursive, int file_type);
  FileEnumerator(const FilePath& root_path, bool recursive, int file_type,
                 const std::u16string& pattern);
  ~FileEnumerator();

  FileEnumerator(const FileEnumerator&) = delete;
  FileEnumerator& operator=(const FileEnumerator&) = delete;

  // The next entry, as the directory being searched joined with its name;
  // an empty path when the walk is over.
  FilePath Next();

  // The platform's data of the entry Next() returned last.
  const WIN32_FIND_DATAW& find_data() const { return find_data_; }

 private:
  bool ShouldSkip(const FilePath& path) const;

  WIN32_FIND_DATAW find_data_ = {};
  HANDLE find_handle_ = INVALID_HANDLE_VALUE;
  FilePath root_path_;
  const bool recursive_;
  const int file_type_;
  std::u16string pattern_;
  bool is_in_find_op_ = false;
  std::stack<FilePath> pending_paths_;
};

}  // namespace file_util

#endif  // WUZO_BASE_FILE_ENUMERATOR_H_
