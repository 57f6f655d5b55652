// The "update" mode: a copy of the program ("clone" + its file name) that
// waits for the user-interface process to end, installs a downloaded patch
// package into the program folder and starts the program again.
//
// The package is a zip whose top level holds "X.patch" files (binary patches
// that turn the installed file X into its new version) and any other files
// or directories, which replace the items of the same name. Installing is
// all-or-nothing: every patch is applied into a new file beside its target
// first; only when all succeeded are the items renamed into place, the
// replaced ones kept aside until the end, so a failure at any step puts back
// what was installed. The program is started again whatever the outcome,
// so a failed update never leaves the user without it.
#ifndef WUZO_SHELL_UPDATE_PROCESS_H_
#define WUZO_SHELL_UPDATE_PROCESS_H_

#include <functional>

#include "base/file_path.h"

namespace shell {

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
int UpdateProcessMain(int argc, const char16_t* const* argv);

// Installs `package` into the folder of `program` and then starts `program`
// through `launch`. The unpack folder (the package path without its
// extension) is emptied before unzipping, and it and the package are deleted
// afterwards. Returns 0 when every item was installed; 1 when the package
// could not be unpacked, a patch failed or an item could not be moved, in
// which case the installed program is as it was before.
int ApplyUpdatePackage(const FilePath& program, const FilePath& package,
                       const ProgramLauncher& launch);
int ApplyUpdatePackage(const FilePath& program, const FilePath& package);

}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_PROCESS_H_
