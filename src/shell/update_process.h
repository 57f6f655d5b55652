// The "update" mode: a copy of the program ("clone" + its file name) that
// waits for the user-interface process to end, installs a downloaded patch
// package into the program folder and starts the program again.
//
// The package is a zip whose top level holds "X.patch" files (binary patches
// that turn the installed file X into its new version), optionally a
// "manifest.json" that vouches for each patch with the digests of its old
// and new file (update_manifest.h), and any other files or directories,
// which replace the items of the same name. A patch whose target is not the
// file the manifest names is refused, unless the target is already the new
// one, which is left as it is.
//
// Installing is all-or-nothing and survives a kill at any moment: under a
// journal (update_journal.h) every patch is applied into a new file beside
// its target, then each item is put in place with its old version kept
// aside until the journal says the install is complete. A failure puts
// back what was installed; a kill is put right by the next start of the
// program or of this mode. The program is started again whatever the
// outcome, so a failed update never leaves the user without it.
#ifndef WUZO_SHELL_UPDATE_PROCESS_H_
#define WUZO_SHELL_UPDATE_PROCESS_H_

#include <cstdint>
#include <functional>

#include "base/file_path.h"

namespace shell {

// What a package may hold, judged from its zip directory before anything is
// changed: entries (folders included) and uncompressed bytes of one entry
// and of all. A program folder holds a few hundred items; the count also
// keeps the install's time and its journal bounded (every top-level name
// is one journal item, at most a few kilobytes escaped).
inline constexpr uint64_t kMaxUpdatePackageEntries = 1000;
inline constexpr uint64_t kMaxUpdateEntryBytes = 64ull << 20;
inline constexpr uint64_t kMaxUpdatePackageBytes = 128ull << 20;

// Starts the program at the given path without arguments; true when it
// started.
typedef std::function<bool(const FilePath& program)> ProgramLauncher;

// The launcher the update mode uses: a new process of the program.
bool LaunchProgram(const FilePath& program);

// The entry of the "update" mode. `argv` is {"update", installed program,
// package}; any other count returns 1 at once. Waits until the
// single-instance mutex is gone (polled every 100 ms, at most 30 s; after
// that the update goes on, as renaming over files in use works here), then
// installs the package. Returns 0 when the update was installed, 1 when not.
// WUZO_UPDATE_FAULT ends or fails the install at a chosen change, for tests
// (update_folder_changes.h).
int UpdateProcessMain(int argc, const char16_t* const* argv);

// Installs `package` into the folder of `program` and then starts `program`
// through `launch`. First, under the update lock, puts right what an
// earlier install left half done (update_journal.h). The unpack folder (the
// package path without its extension) is emptied before unzipping, and it
// and the package are deleted afterwards. Returns 0 when every item was
// installed; 1 when the package could not be unpacked or was refused, a
// patch failed, or an item could not be moved or keep the permission bits
// of the file it replaces, in which case the installed program is as it
// was before; also 1, with nothing done, while an earlier install cannot
// be put right. A package whose unpack folder would be the program
// folder, a folder above it or one in it (any but "updater", beside the
// folder's own "updater.zip"), judged on the real paths, is refused before
// any change and stays where it is. A package whose zip directory is
// refused (over the limits above, two entries for one path, an entry that
// could not be extracted, a record running past the directory) is deleted,
// and nothing else is changed: no journal or unpack folder is made. One
// with a "manifest.json"
// that is no regular file, or with an item that would replace the user's
// data (IsProgramDataName), is refused after unpacking, and undone.
int ApplyUpdatePackage(const FilePath& program, const FilePath& package,
                       const ProgramLauncher& launch);
int ApplyUpdatePackage(const FilePath& program, const FilePath& package);

}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_PROCESS_H_
