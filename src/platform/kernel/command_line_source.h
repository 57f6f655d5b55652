// The process's command line as the platform reports it: the program's
// arguments, argv[0] first, joined by single spaces (no quoting is added).
#ifndef WUZO_PLATFORM_COMMAND_LINE_SOURCE_H_
#define WUZO_PLATFORM_COMMAND_LINE_SOURCE_H_

#include "platform/win_types.h"

namespace platform {

// Records the arguments main() received; GetCommandLineW reports them from
// then on. Without it the arguments the kernel started the process with are
// used. Call before other threads ask for the command line.
void SetProcessArguments(int argc, const char* const* argv);

}  // namespace platform

// The command line, valid for the life of the process.
LPWSTR GetCommandLineW();

#endif  // WUZO_PLATFORM_COMMAND_LINE_SOURCE_H_
