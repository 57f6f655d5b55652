/*
 * Answers directory keys by asking PathService for FILE_EXE or FILE_MODULE and taking its parent,
 * and hands DIR_TEMP to file_util; every other key is refused.
 */
#include "base/base_paths.h"

#include "base/file_path.h"
#include "base/file_util.h"
#include "base/path_service.h"

namespace base {

bool PathProvider(int key, FilePath* result) {
  FilePath path;
  switch (key) {
    case DIR_EXE:
      PathService::Get(FILE_EXE, &path);
      *result = path.DirName();
      return true;
    case DIR_MODULE:
      PathService::Get(FILE_MODULE, &path);
      *result = path.DirName();
      return true;
    case DIR_TEMP:
      return file_util::GetTempDirectory(result);
    default:
      return false;
  }
}

}  // namespace base
