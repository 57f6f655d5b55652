// The program in a desktop window, as a real process on a private X server:
// the window opens at the start (before any page paints) and closing it, as
// a window manager's close button does, ends the run with the screen saved;
// a window that cannot open ends the start with SDL's reason.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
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
    ASSERT_TRUE(page_kit_testing::InstallThemePack(Folder()));
  }

  // Starts the program on this program folder with the test's environment,
  // less the variables named in `dropped`, and `added` added; its standard
  // error goes into the file `errors`. The process id, or 0.
  static pid_t StartProgram(const std::vector<std::string>& added, const std::string& errors,
                            const std::vector<std::string>& dropped = {}) {
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
      const std::string name = std::string(*v).substr(0, std::string(*v).find('='));
      if (std::find(dropped.begin(), dropped.end(), name) == dropped.end())
        variables.push_back(*v);
    }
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
  // Listen for the program's window before the program starts.
  Display* x = platform_testing::OpenDisplayToldOfMaps(server);
  ASSERT_NE(nullptr, x);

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

// A display nobody answers, as a user meets it (SDL picks its driver itself,
// and falls back to one that draws into memory), and with a driver forced:
// each ends the start at once, with a failing exit and the reason.
TEST_F(DesktopRunTest, AWindowThatCannotOpenEndsTheStartWithTheReason) {
  struct Case {
    const char* driver;  // SDL_VIDEODRIVER, or null: the user's plain run
    const char* reason;  // part of what the user is told after "SDL_Init: "
  };
  const Case cases[] = {
      {nullptr, "SDL chose its \"offscreen\" video driver, which shows no window"},
      {"x11", ""},
      {"offscreen", "SDL chose its \"offscreen\" video driver, which shows no window"},
      {"dummy", "SDL chose its \"dummy\" video driver, which shows no window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver ? c.driver : "no driver named");
    const std::string display = NowhereDisplay();
    const std::string errors = Folder() + "/errors.txt";
    std::vector<std::string> added = {"DISPLAY=" + display, "WUZO_DISPLAY=sdl",
                                      "WUZO_SCREEN=240x320", "WUZO_RUN_SECONDS=20"};
    if (c.driver) added.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
    // Were the failure missed, the run would go on unseen and end with 0.
    const pid_t pid = StartProgram(added, errors, {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
    ASSERT_NE(0, pid);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(kExitNoDesktopWindow, WEXITSTATUS(status));
    // The user is told where and why, and the log keeps the same words.
    const std::string said = "desktop window cannot open on DISPLAY " + display + " (SDL_Init: ";
    const std::string told = Read(errors);
    EXPECT_NE(std::string::npos, told.find("the " + said)) << told;
    EXPECT_NE(std::string::npos, told.find(c.reason)) << told;
    const std::string log = Read(Folder() + "/debug.log");
    EXPECT_NE(std::string::npos,
              log.find("desktop window cannot open on DISPLAY " + display + ": SDL_Init: "))
        << log;
    // Nothing of a run followed: no page, no first-run mark.
    EXPECT_EQ(std::string::npos, log.find("app start")) << log;
    std::filesystem::remove(Folder() + "/debug.log");
  }
}

}  // namespace
}  // namespace shell
