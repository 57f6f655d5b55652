// The program's entry: the choice of command-line mode, the single-instance
// check and the user-interface process's start-up, stages and shut-down.
#ifndef WUZO_SHELL_APP_ENTRY_H_
#define WUZO_SHELL_APP_ENTRY_H_

#include <functional>

namespace views {
class Window;
}

namespace shell {

// The process entry with the wide argument vector (program name first).
// Returns the process exit code.
int WuzoMain(int argc, const char16_t* const* argv);

// The exit code of a user-interface start whose desktop window
// ($WUZO_DISPLAY=sdl) cannot open.
constexpr int kExitNoDesktopWindow = 3;

// The user-interface path: the single-instance check, then AppMain. 0, or
// kExitNoDesktopWindow when a desktop window was asked for and cannot open:
// the start is then logged with SDL's reason, told on the standard error and
// goes no further.
int RunApp(int argc, const char16_t* const* argv);

// 0 when this is the only user-interface process and start-up may go on;
// any other value means this process must end.
int CheckSingleInstance();

// Start-up, the stages and shut-down. 1 when the thread's runtime cannot be
// set up, else 0.
int AppMain(int argc, const char16_t* const* argv);

// For tests of the start-up: `observer` (null: none) is told of each stage's
// window (splash, first run, main) once it shows, before its stage runs.
void SetStageObserverForTesting(std::function<void(views::Window* window)> observer);

// The contact synchronisation processes, each started with the watching
// window's handle in decimal. They report through that window's messages.
int RemoteSyncProcessMain(int argc, const char16_t* const* argv);
int LocalSyncProcessMain(int argc, const char16_t* const* argv);

}  // namespace shell

#endif  // WUZO_SHELL_APP_ENTRY_H_
