/*
 * Goes through the folder's own files in enumeration order, logs each name, and returns the first
 * one whose creation time is later than the given time.
 */
#include "screens/msg/photo_view.h"

#include "base/file_enumerator.h"
#include "base/file_util.h"
#include "base/logging.h"

bool FindNewPhoto(const FilePath& folder, base::Time time, FilePath* path) {
  file_util::FileEnumerator files(folder, false, file_util::FileEnumerator::FILES, u"*.*");
  for (FilePath file = files.Next(); !file.empty(); file = files.Next()) {
    LOG(INFO) << file.ToWString();
    file_util::FileInfo info;
    if (!file_util::GetFileInfo(file, &info)) {
      LOG(ERROR) << "get file info fail";
      continue;
    }
    // The time must be strictly later, so a file created at exactly `time` is not taken.
    if (info.creation_time > time) {
      *path = file;
      return true;
    }
  }
  return false;
}
