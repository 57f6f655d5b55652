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
// readable in the file.
inline bool MakeZip(const std::string& native_path, const Entries& entries,
                    int level = Z_DEFAULT_COMPRESSION) {
  zipFile zip = zipOpen(native_path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const auto& entry : entries) {
    zip_fileinfo info = {};
    ok = ok &&
         zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, level) == ZIP_OK &&
         zipWriteInFileInZip(zip, entry.second.data(), entry.second.size()) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace testing_zip
}  // namespace utils

#endif  // WUZO_UTILS_ZIP_WRITER_TEST_UTIL_H_
