// Copying and removing whole entries (files, symbolic links, directory
// trees) for the move and the shell's file operation. Symbolic links are
// never followed: a link is copied as a link and removed as a link.
#ifndef WUZO_PLATFORM_FILE_COPY_H_
#define WUZO_PLATFORM_FILE_COPY_H_

#include <string>

namespace platform {

// Copies `from` to `to` (Linux paths). A file keeps its mode and times; a
// directory is copied with everything below it, merging into an existing
// directory `to`. An existing file `to` is replaced only when `replace`.
// False with the last error set on the first failure.
bool CopyEntry(const std::string& from, const std::string& to, bool replace);

// Removes `path` and, for a directory, everything below it. False with the
// last error set on the first failure.
bool RemoveTree(const std::string& path);

}  // namespace platform

#endif  // WUZO_PLATFORM_FILE_COPY_H_
