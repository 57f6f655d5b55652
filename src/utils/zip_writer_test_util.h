// Writes zip archives for tests with minizip's own writer, the entry names
// exactly as given (so tests can also make hostile ones).
#ifndef WUZO_UTILS_ZIP_WRITER_TEST_UTIL_H_
#define WUZO_UTILS_ZIP_WRITER_TEST_UTIL_H_

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "minizip/zip.h"

namespace utils {
namespace testing_zip {

typedef std::vector<std::pair<std::string, std::string>> Entries;

// Writes a zip of `entries` (name, contents). Level 0 keeps the contents
// readable in the file. `unix_modes`, when given, holds a Unix mode for each
// entry (type and permission bits, as an archiver on Unix records them; 0
// for none).
inline bool MakeZip(const std::string& native_path, const Entries& entries,
                    int level = Z_DEFAULT_COMPRESSION,
                    const std::vector<unsigned>& unix_modes = {}) {
  zipFile zip = zipOpen(native_path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const unsigned mode = i < unix_modes.size() ? unix_modes[i] : 0;
    zip_fileinfo info = {};
    info.external_fa = static_cast<uLong>(mode) << 16;
    // Made on Unix (3), by zip 2.0.
    const uLong made_by = mode ? (3 << 8) | 20 : 0;
    ok = ok &&
         zipOpenNewFileInZip4(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, made_by, 0) == ZIP_OK &&
         zipWriteInFileInZip(zip, entry.second.data(), entry.second.size()) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace testing_zip
}  // namespace utils

#endif  // WUZO_UTILS_ZIP_WRITER_TEST_UTIL_H_
