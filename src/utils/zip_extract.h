// Reading one entry of a zip archive, and extracting a whole archive into a
// directory (theme packs and update packages), over minizip.
//
// Archive and entry names are wide strings here and UTF-8 inside the
// archive; the archive is opened through the platform's file API. Entries
// are extracted only below the destination: a name with "..", an absolute
// name, a drive letter, a backslash, an empty or "." piece, or a name longer
// than 255 bytes fails the extraction. Safe on any thread; two calls must
// not extract into the same directory at once.
#ifndef WUZO_UTILS_ZIP_EXTRACT_H_
#define WUZO_UTILS_ZIP_EXTRACT_H_

#include <string>

#include "base/file_path.h"

namespace utils {

// Appends to `out` the bytes of the entry named `entry_name` (ASCII case is
// ignored). Returns false when the archive or an entry cannot be read; an
// archive without such an entry gives true and appends nothing.
bool ReadZipEntry(const FilePath& zip_path, const std::u16string& entry_name, std::string* out);

// Extracts every entry, in archive order, below `dest_dir` (created when
// missing); names ending with "/" are directories, and whitespace around
// each piece of a name is trimmed. Stops at the first entry that fails and
// returns false, leaving what was extracted before it in place.
bool UnzipToDirectory(const FilePath& zip_path, const FilePath& dest_dir);

}  // namespace utils

#endif  // WUZO_UTILS_ZIP_EXTRACT_H_
