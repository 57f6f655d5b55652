// Finding the picture a camera saved under a name of its own: the first
// file of a folder created after a given time.
#ifndef WUZO_SCREENS_MSG_PHOTO_VIEW_H_
#define WUZO_SCREENS_MSG_PHOTO_VIEW_H_

#include "base/file_path.h"
#include "base/time.h"

// True with `*path` the first file directly in `folder` (not below it)
// whose creation time is later than `time`. Files whose details cannot be
// read are logged and skipped.
bool FindNewPhoto(const FilePath& folder, base::Time time, FilePath* path);

#endif  // WUZO_SCREENS_MSG_PHOTO_VIEW_H_
