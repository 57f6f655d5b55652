// The program in a desktop window, as a real process on a private X server:
// the window opens at the start (before any page paints) and closing it, as
// a window manager's close button does, ends the run with the screen saved;
// a window that cannot open ends the start with SDL's reason.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/app_entry.h"

#include "gtest/gtest.h"
#include "page_kit/page_test_child.h"
#include "testing/program_folder_test.h"

// Brings in Xlib, whose macros clash with other headers: it comes last.
#include "platform/display/x_server_test_util.h"

namespace shell {
namespace {

class DesktopRunTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    ASSERT_TRUE(shell_testing::InstallThemePack(Folder()));
  }

  // Starts the program on this program folder with the test's environment
  // and `variables` added, its standard error into the file `errors`; the
  // process id, or 0.
  static pid_t StartProgram(const std::vector<std::string>& added, const std::string& errors) {
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) variables.push_back(*v);
    variables.push_back("WUZO_PROGRAM_DIR=" + Folder());
    variables.insert(variables.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const char* argv[] = {WUZO_PROGRAM, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, WUZO_PROGRAM, &actions, nullptr, const_cast<char**>(argv),
                    envp.data()) != 0)
      pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// A display name no X server answers: ":N" with no socket for N.
std::string NowhereDisplay() {
  int n = 60000;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  return ":" + std::to_string(n);
}

TEST_F(DesktopRunTest, TheWindowOpensAtTheStartAndClosingItEndsTheRun) {
  platform_testing::XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(nullptr, x);
  // Listen for the program's window before the program starts.
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);

  const std::string png = Folder() + "/screen.png";
  // A run time far beyond the test's: only the close can end it in time.
  const pid_t pid = StartProgram({"DISPLAY=" + server.display(), "WUZO_DISPLAY=sdl",
                                  "WUZO_SCREEN=240x320", "WUZO_RUN_SECONDS=3600",
                                  "WUZO_SCREEN_PNG=" + png},
                                 Folder() + "/errors.txt");
  ASSERT_NE(0, pid);

  // Blocks until the window is shown; the test's own time limit bounds it.
  Window window = 0;
  while (!window) {
    XEvent e;
    XNextEvent(x, &e);
    if (e.type == MapNotify) window = e.xmap.window;
  }
  platform_testing::RequestWindowClose(x, window);

  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  XCloseDisplay(x);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(DesktopRunTest, AWindowThatCannotOpenEndsTheStartWithSdlsReason) {
  const std::string display = NowhereDisplay();
  const std::string errors = Folder() + "/errors.txt";
  // Were the failure missed, the headless run would end by itself, with 0.
  const pid_t pid = StartProgram({"DISPLAY=" + display, "WUZO_DISPLAY=sdl", "SDL_VIDEODRIVER=x11",
                                  "WUZO_SCREEN=240x320", "WUZO_RUN_SECONDS=20"},
                                 errors);
  ASSERT_NE(0, pid);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(kExitNoDesktopWindow, WEXITSTATUS(status));
  // The user is told where and why, and the log keeps SDL's own words.
  const std::string said = "desktop window cannot open on DISPLAY " + display + " (SDL_Init: ";
  const std::string told = Read(errors);
  EXPECT_NE(std::string::npos, told.find("the " + said)) << told;
  const std::string log = Read(Folder() + "/debug.log");
  EXPECT_NE(std::string::npos,
            log.find("desktop window cannot open on DISPLAY " + display + ": SDL_Init: "))
      << log;
  // Nothing of a run followed: no page, no first-run mark.
  EXPECT_EQ(std::string::npos, log.find("app start")) << log;
}

}  // namespace
}  // namespace shell
