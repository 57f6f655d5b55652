// Reading one entry of a zip archive, and extracting a whole archive into a
// directory (theme packs and update packages), over minizip.
//
// Archive and entry names are wide strings here and UTF-8 inside the
// archive; the archive is opened through the platform's file API. Before
// minizip reads an archive's directory, each of its records is checked to
// lie whole inside it: an archive with a record whose name, extra field or
// comment runs past the directory cannot be opened. Entries
// are extracted only below the destination: a name with "..", an absolute
// name, a drive letter, a backslash, an empty or "." piece, or a name longer
// than 255 bytes fails the extraction, and so does an entry whose recorded
// mode makes it neither a regular file nor a folder (a symbolic link, a
// device, a pipe). A name holding a NUL or another control byte could land
// on another entry's path: every operation refuses an archive of such a
// name, before it writes anything, and extracting refuses one of two
// entries for one path the same way. Each file is written under a
// temporary name beside its target and renamed over it only once its
// checksum passed, so a damaged entry never replaces a good file. Sizes are
// bounded (ZipLimits): an entry or an archive that would expand beyond them
// fails cleanly. Safe on any thread; two calls must not extract into the
// same directory at once.
#ifndef WUZO_UTILS_ZIP_EXTRACT_H_
#define WUZO_UTILS_ZIP_EXTRACT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_path.h"

namespace utils {

// How far an archive may expand: each entry, and all entries of one call
// together, in uncompressed bytes. The defaults hold any theme pack or
// update package and stop an archive built to fill the memory or the disk.
struct ZipLimits {
  uint64_t max_entry_bytes = 64ull << 20;
  uint64_t max_total_bytes = 256ull << 20;
  // Entries of one archive, folders included.
  uint64_t max_entries = UINT64_MAX;
};

// True when the archive's directory promises a whole extraction: no more
// entries than `limits` allow, no entry nor all of them together declaring
// more bytes, every entry a file or folder whose name makes a path below
// the destination, and no two entries making one path (after trimming, a
// file and a folder alike, or a file where another entry needs a folder;
// names differing in case make distinct paths). Reads the directory only, so that an archive
// can be refused before anything of it is written (extracting still counts
// the bytes it makes, since declared sizes may lie). False, logged, for an
// archive that cannot be read. When it is true and `paths` is given,
// `paths` is set to the paths the entries make below the destination (the
// trimmed pieces joined with "/"), sorted.
bool CheckZipDirectory(const FilePath& zip_path, const ZipLimits& limits,
                       std::vector<std::u16string>* paths = nullptr);

// Appends to `out` the bytes of the entry named `entry_name` (ASCII case is
// ignored). Returns false when the archive or an entry cannot be read, the
// name of each entry met before it included; an archive without such an
// entry gives true and appends nothing. An entry larger than the limits, or
// a symbolic link, a device or a pipe, gives false and appends nothing.
bool ReadZipEntry(const FilePath& zip_path, const std::u16string& entry_name, std::string* out,
                  const ZipLimits& limits = ZipLimits());

// Extracts every entry, in archive order, below `dest_dir` (created when
// missing); names ending with "/" are directories, and whitespace around
// each piece of a name is trimmed. Stops at the first entry that fails
// (a bad name or kind, a failed checksum, a write error, or the limits
// exceeded) and returns false, leaving what was extracted before it in
// place and the failed entry's target as it was. An archive of more
// entries than allowed, with a name that cannot be read or holds a
// control byte, or with two entries making one path (as CheckZipDirectory
// tells), writes nothing.
bool UnzipToDirectory(const FilePath& zip_path, const FilePath& dest_dir,
                      const ZipLimits& limits = ZipLimits());

}  // namespace utils

#endif  // WUZO_UTILS_ZIP_EXTRACT_H_
