// The program in a desktop window, as a real process on a private X server:
// the window opens at the start (before any page paints) and closing it, as
// a window manager's close button does, ends the run with the screen saved.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "shell/page_test_child.h"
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
};

TEST_F(DesktopRunTest, TheWindowOpensAtTheStartAndClosingItEndsTheRun) {
  platform_testing::XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(nullptr, x);
  // Listen for the program's window before the program starts.
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);

  const std::string png = Folder() + "/screen.png";
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) variables.push_back(*v);
  // A run time far beyond the test's: only the close can end it in time.
  for (const std::string& v :
       {"DISPLAY=" + server.display(), std::string("WUZO_DISPLAY=sdl"),
        std::string("WUZO_SCREEN=240x320"), "WUZO_PROGRAM_DIR=" + Folder(),
        std::string("WUZO_RUN_SECONDS=3600"), "WUZO_SCREEN_PNG=" + png})
    variables.push_back(v);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const char* argv[] = {WUZO_PROGRAM, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(0, posix_spawn(&pid, WUZO_PROGRAM, nullptr, nullptr, const_cast<char**>(argv),
                           envp.data()));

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

}  // namespace
}  // namespace shell
