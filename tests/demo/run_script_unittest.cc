// scripts/run.sh as a person runs it on a desktop (a private X server): the
// demo (its broker, service and scripted phone) and the program in a window
// that stays until it is closed. However the run is ended, by closing the
// window, by Ctrl+C in its terminal or by closing that terminal (a hang-up
// to the whole job), the script ends, everything it started ends with it,
// nothing it made for itself is left, and the demo service has written what
// it keeps for the next run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "testing/test_source_dir.h"
#include "testing/test_time.h"

// Brings in Xlib, whose macros clash with other headers: it comes last.
#include "platform/display/x_server_test_util.h"

extern char** environ;

namespace {

// The script's start to the window: the broker takes most of it.
const int kWindowMs = wuzo_testing::StretchedMs(75000);
const int kEndMs = wuzo_testing::StretchedMs(30000);

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A process of this machine, watched until it ends (a pidfd).
struct Watched {
  pid_t pid;
  std::string name;
  int fd;
};

// Every process of the process group `group` now, each watched.
std::vector<Watched> WatchGroup(pid_t group) {
  std::vector<Watched> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (name) state ppid pgrp ...": the name may hold spaces.
    const std::string stat = ReadText(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0, pgrp = 0;
    if (sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) != 3 ||
        pgrp != group)
      continue;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, std::stoi(pid), 0));
    if (fd < 0) continue;
    const size_t open = stat.find('(');
    found.push_back({std::stoi(pid), stat.substr(open + 1, close - open - 1), fd});
  }
  return found;
}

// Whether `process` ended within `timeout_ms` (its pidfd turns readable).
bool Ends(const Watched& process, int timeout_ms) {
  pollfd ended{process.fd, POLLIN, 0};
  return poll(&ended, 1, timeout_ms) == 1;
}

// The program's environment, "NAME=value" each.
std::vector<std::string> Environment(pid_t pid) {
  const std::string all = ReadText("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> variables;
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    variables.push_back(all.substr(start, end - start));
    start = end == std::string::npos ? all.size() : end + 1;
  }
  return variables;
}

enum class End { kCloseWindow, kCtrlC, kHangUp };

struct EndCase {
  End end;
  const char* name;
  int exit_code;  // the script's
};

void PrintTo(const EndCase& end, std::ostream* out) { *out << end.name; }

class RunScriptTest : public testing::TestWithParam<EndCase> {};

TEST_P(RunScriptTest, TheRunEndsWithEverythingItStartedAndKeepsTheDemo) {
  platform_testing::XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(nullptr, x);
  // Listen for the program's window before the script starts.
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);

  platform::ScopedTestFolder phone, temporary, logs;
  // A desktop user's environment: no run time, no broker of the tests.
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) {
    const std::string variable = *v;
    if (variable.rfind("WUZO_", 0) != 0 && variable.rfind("DISPLAY=", 0) != 0 &&
        variable.rfind("TMPDIR=", 0) != 0)
      variables.push_back(variable);
  }
  variables.insert(variables.end(), {"DISPLAY=" + server.display(), "WUZO_SCREEN=240x320",
                                     "WUZO_PROGRAM_DIR=" + phone.Native(),
                                     "TMPDIR=" + temporary.Native(),
                                     "WUZO_BUILD_DIR=" WUZO_BUILD_DIR, "WUZO_NO_BUILD=1"});
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string script = wuzo_testing::TestSourceDir() + "/scripts/run.sh";
  const std::string said = logs.Native("said.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // A job of its own, as a shell starts it: the terminal's signals go to
  // the whole group.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const char* argv[] = {"bash", script.c_str(), nullptr};
  pid_t job = 0;
  ASSERT_EQ(0, posix_spawnp(&job, "bash", &actions, &attributes, const_cast<char**>(argv),
                            envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  const Watched script_process{job, "run.sh", static_cast<int>(syscall(SYS_pidfd_open, job, 0))};
  ASSERT_LE(0, script_process.fd);

  // The window shows once the demo is up.
  Window window = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowMs);
  while (!window) {
    while (!window && XPending(x)) {
      XEvent e;
      XNextEvent(x, &e);
      if (e.type == MapNotify) window = e.xmap.window;
    }
    if (window) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    ASSERT_GT(left, 0) << "no window came; the script said:\n" << ReadText(said);
    pollfd ready[2] = {{ConnectionNumber(x), POLLIN, 0}, {script_process.fd, POLLIN, 0}};
    ASSERT_LE(0, poll(ready, 2, static_cast<int>(left)));
    ASSERT_FALSE(ready[1].revents) << "the script ended before the window; it said:\n"
                                   << ReadText(said);
  }
  ASSERT_TRUE(std::filesystem::exists(phone.Native("demo.env"))) << ReadText(said);
  const std::vector<Watched> started = WatchGroup(job);
  const std::string program = std::filesystem::canonical(WUZO_PROGRAM);
  bool program_seen = false;
  for (const Watched& process : started) {
    std::error_code error;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(process.pid) + "/exe", error) !=
        program)
      continue;
    program_seen = true;
    // Nothing ends the window's run but its user.
    for (const std::string& variable : Environment(process.pid))
      EXPECT_NE(0u, variable.rfind("WUZO_RUN_SECONDS=", 0)) << variable;
  }
  EXPECT_TRUE(program_seen);

  switch (GetParam().end) {
    case End::kCloseWindow:
      platform_testing::RequestWindowClose(x, window);
      break;
    case End::kCtrlC:
      ASSERT_EQ(0, kill(-job, SIGINT));
      break;
    case End::kHangUp:
      ASSERT_EQ(0, kill(-job, SIGHUP));
      break;
  }
  ASSERT_TRUE(Ends(script_process, kEndMs)) << ReadText(said);
  int status = 0;
  ASSERT_EQ(job, waitpid(job, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(GetParam().exit_code, WEXITSTATUS(status)) << ReadText(said);
  for (const Watched& process : started) {
    EXPECT_TRUE(Ends(process, kEndMs)) << process.pid << " " << process.name;
    close(process.fd);
  }
  close(script_process.fd);
  XCloseDisplay(x);

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temporary.Native()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(std::vector<std::string>(), left);
  EXPECT_FALSE(std::filesystem::exists(phone.Native("demo.env")));
  const nlohmann::json kept =
      nlohmann::json::parse(ReadText(phone.Native("demo_service.json")), nullptr, false);
  EXPECT_TRUE(kept.is_object() && kept.contains("accounts")) << ReadText(said);
}

INSTANTIATE_TEST_SUITE_P(Ends, RunScriptTest,
                         testing::Values(EndCase{End::kCloseWindow, "CloseWindow", 0},
                                         EndCase{End::kCtrlC, "CtrlC", 130},
                                         EndCase{End::kHangUp, "HangUp", 129}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
