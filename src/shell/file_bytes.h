// Whole-file reads and writes for the update's package, patches and the
// files they produce. Paths are the platform's (see platform's
// file_name_mapping.h). Safe on any thread.
#ifndef WUZO_SHELL_FILE_BYTES_H_
#define WUZO_SHELL_FILE_BYTES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_path.h"

namespace shell {

// The Linux path of `path`; false for a path the platform refuses.
bool NativeFilePath(const FilePath& path, std::string* native);

// Replaces `out` with the bytes of the file at `path` and, when `mode` is
// given, stores its permission bits there. False when it cannot be read or
// holds more than `max_bytes`.
bool ReadFileBytes(const FilePath& path, std::string* out, uint64_t max_bytes,
                   unsigned* mode = nullptr);

// Creates or empties the file at `path` with permission bits `mode` (an
// executable's new version stays executable), writes `data` and flushes it
// to the disk, so that a rename made afterwards never exposes a short file.
// With `must_be_new` a file already at `path` fails the call untouched.
bool WriteFileBytes(const FilePath& path, std::string_view data, unsigned mode = 0644,
                    bool must_be_new = false);

}  // namespace shell

#endif  // WUZO_SHELL_FILE_BYTES_H_
