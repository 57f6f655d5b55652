// The program folder: the executable's folder, or $WUZO_PROGRAM_DIR when set.
// One program folder is one phone: its databases, debug.log, theme pack and the
// device/ folder with the phone stand-ins live there, and named mutexes,
// window look-up across processes and the registry are scoped to it.
#ifndef WUZO_PLATFORM_PROGRAM_FOLDER_H_
#define WUZO_PLATFORM_PROGRAM_FOLDER_H_

#include <string>

namespace platform {

// Absolute UTF-8 path of the program folder, without a trailing slash.
// Read once per process.
const std::string& ProgramFolder();

// Absolute UTF-8 path of the running executable.
const std::string& ExecutablePath();

// ProgramFolder() + "/device/" + `sub`, created (with parents) when missing.
// Returns the path even if creation failed; callers report their own error.
std::string DeviceFolder(const std::string& sub);

}  // namespace platform

#endif  // WUZO_PLATFORM_PROGRAM_FOLDER_H_
