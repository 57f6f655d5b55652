// scripts/run.sh as a person runs it on a desktop (a private X server): the
// demo (its broker, service and scripted phone) and the program in a window
// that stays until it is closed. However the run is ended, by closing the
// window, by Ctrl+C in its terminal or by closing that terminal (a hang-up
// to the whole job), the script ends, everything it started ends with it,
// nothing it made for itself is left, and the demo service has written what
// it keeps for the next run.
//
// The broker script that run.sh and scripts/test.sh start their brokers with
// is ended the same ways at each step of a broker's start, before its node
// answers too: the broker ends with it.
//
// A part of the demo that ends while the program runs (killed here) is
// named by run.sh at once, with how to start again, and the run ends as
// above.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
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
// The broker's node start script.
constexpr char kBrokerServer[] = "/usr/lib/rabbitmq/bin/rabbitmq-server";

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

// Every process now for which `wanted` (its pid, name and process group)
// holds, each watched.
std::vector<Watched> WatchProcesses(
    const std::function<bool(pid_t pid, const std::string& name, pid_t group)>& wanted) {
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
    const size_t open = stat.find('(');
    const std::string name = stat.substr(open + 1, close - open - 1);
    if (sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) != 3 ||
        !wanted(std::stoi(pid), name, pgrp))
      continue;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, std::stoi(pid), 0));
    if (fd >= 0) found.push_back({std::stoi(pid), name, fd});
  }
  return found;
}

// Every process of the process group `group` now, each watched.
std::vector<Watched> WatchGroup(pid_t group) {
  return WatchProcesses([group](pid_t, const std::string&, pid_t in) { return in == group; });
}

// The NUL-separated words of a process's file `what` (environ, cmdline).
std::vector<std::string> ProcessWords(pid_t pid, const char* what) {
  const std::string all = ReadText("/proc/" + std::to_string(pid) + "/" + what);
  std::vector<std::string> variables;
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    variables.push_back(all.substr(start, end - start));
    start = end == std::string::npos ? all.size() : end + 1;
  }
  return variables;
}

// The program's environment, "NAME=value" each.
std::vector<std::string> Environment(pid_t pid) { return ProcessWords(pid, "environ"); }

// Every process now of the broker that the script of process `job` started,
// in a process group of its own: each carries the node's name, which holds
// the script's pid. The port mapper that a node starts is the machine's,
// shared by every node, and is left out.
std::vector<Watched> WatchBroker(pid_t job) {
  const std::string node = "RABBITMQ_NODENAME=wuzo-test-" + std::to_string(job) + "-";
  return WatchProcesses([&node](pid_t pid, const std::string& name, pid_t) {
    if (name == "epmd") return false;
    for (const std::string& variable : Environment(pid))
      if (variable.rfind(node, 0) == 0) return true;
    return false;
  });
}

// Whether `process` ended within `timeout_ms` (its pidfd turns readable).
bool Ends(const Watched& process, int timeout_ms) {
  pollfd ended{process.fd, POLLIN, 0};
  return poll(&ended, 1, timeout_ms) == 1;
}

// Checks that each of `processes` ends within `timeout_ms`; one that does
// not is killed, so that a failed case leaves nothing behind.
void ExpectEachEnds(const std::vector<Watched>& processes, int timeout_ms) {
  for (const Watched& process : processes) {
    EXPECT_TRUE(Ends(process, timeout_ms)) << process.pid << " " << process.name;
    syscall(SYS_pidfd_send_signal, process.fd, SIGKILL, nullptr, 0);
    close(process.fd);
  }
}

// The scripts' environment for a desktop user: this one's without the
// tests' variables (their broker among them), with `own` added.
std::vector<std::string> UserEnvironment(const std::vector<std::string>& own) {
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) {
    const std::string variable = *v;
    if (variable.rfind("WUZO_", 0) != 0 && variable.rfind("DISPLAY=", 0) != 0 &&
        variable.rfind("TMPDIR=", 0) != 0)
      variables.push_back(variable);
  }
  variables.insert(variables.end(), own.begin(), own.end());
  return variables;
}

// Starts `bash script args...` as a job of its own, as a shell starts it (a
// terminal's signals go to the whole process group), with `variables` as
// its environment and what it says written to `said` (an open file or
// pipe); its pid, or 0.
pid_t StartJob(const std::string& script, const std::vector<std::string>& args,
               std::vector<std::string> variables, int said) {
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {"bash", script};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, said, 1);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t job = 0;
  if (posix_spawnp(&job, "bash", &actions, &attributes, argv.data(), envp.data()) != 0) job = 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return job;
}

// The same with what it says in the file `said`.
pid_t StartJob(const std::string& script, const std::vector<std::string>& args,
               std::vector<std::string> variables, const std::string& said) {
  const int file = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return 0;
  const pid_t job = StartJob(script, args, std::move(variables), file);
  close(file);
  return job;
}

// What a job says on a pipe, read as it comes.
class Said {
 public:
  // The pipe's read end, which this owns.
  explicit Said(int fd) : fd_(fd) {}
  ~Said() { close(fd_); }
  Said(const Said&) = delete;
  Said& operator=(const Said&) = delete;

  // Reads what comes until `done()` holds, checked after each read and each
  // event on `also` (a file descriptor, or -1), and whether it held within
  // `timeout_ms`. `on_also` consumes an event on `also`.
  bool Await(const std::function<bool()>& done, int timeout_ms, int also = -1,
             const std::function<void()>& on_also = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
      if (ended_ && also < 0) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      pollfd ready[2] = {{ended_ ? -1 : fd_, POLLIN, 0}, {also, POLLIN, 0}};
      if (left <= 0 || poll(ready, 2, static_cast<int>(left)) <= 0) return false;
      if (ready[0].revents) {
        char chunk[4096];
        const ssize_t got = read(fd_, chunk, sizeof(chunk));
        if (got > 0)
          text_.append(chunk, static_cast<size_t>(got));
        else
          ended_ = true;
      }
      if (ready[1].revents && on_also) on_also();
    }
    return true;
  }
  // Whether it said `words` within `timeout_ms`.
  bool AwaitWords(const std::string& words, int timeout_ms) {
    return Await([&] { return text_.find(words) != std::string::npos; }, timeout_ms);
  }
  const std::string& text() const { return text_; }

 private:
  const int fd_;
  std::string text_;
  bool ended_ = false;
};

// Starts run.sh with `variables` as a job whose output `*said` reads; its
// pid, or 0.
pid_t StartRunScript(const std::vector<std::string>& variables, std::unique_ptr<Said>* said) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return 0;
  const pid_t job =
      StartJob(wuzo_testing::TestSourceDir() + "/scripts/run.sh", {}, variables, out[1]);
  close(out[1]);
  *said = std::make_unique<Said>(out[0]);
  return job;
}

// Whether the program has started in the program folder `folder` within
// `timeout_ms` (its log says so; written only by the program), reading
// what the job says meanwhile.
bool AwaitProgramStart(const std::string& folder, Said* said, int timeout_ms) {
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY) < 0) {
    if (watch >= 0) close(watch);
    return false;
  }
  const std::string log = folder + "/debug.log";
  const bool started = said->Await(
      [&] { return ReadText(log).find("app start") != std::string::npos; }, timeout_ms, watch,
      [watch] {
        char events[4096];
        while (read(watch, events, sizeof(events)) > 0) {
        }
      });
  close(watch);
  return started;
}

// How `job`, ended, ended: its exit code, or 128 and the signal that ended
// it, as a shell tells it.
int EndOf(pid_t job) {
  int status = 0;
  if (waitpid(job, &status, 0) != job) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
  // Listen for the program's window before the script starts.
  Display* x = platform_testing::OpenDisplayToldOfMaps(server);
  ASSERT_NE(nullptr, x);

  platform::ScopedTestFolder phone, temporary, logs;
  // A desktop user's: no run time, no broker of the tests.
  const std::vector<std::string> variables = UserEnvironment(
      {"DISPLAY=" + server.display(), "WUZO_SCREEN=240x320", "WUZO_PROGRAM_DIR=" + phone.Native(),
       "TMPDIR=" + temporary.Native(), "WUZO_BUILD_DIR=" WUZO_BUILD_DIR, "WUZO_NO_BUILD=1"});
  const std::string said = logs.Native("said.txt");
  const pid_t job =
      StartJob(wuzo_testing::TestSourceDir() + "/scripts/run.sh", {}, variables, said);
  ASSERT_NE(0, job);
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
  std::vector<Watched> started = WatchGroup(job);
  const std::vector<Watched> broker = WatchBroker(job);
  if (access(kBrokerServer, X_OK) == 0) {
    EXPECT_FALSE(broker.empty()) << ReadText(said);
  }
  started.insert(started.end(), broker.begin(), broker.end());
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
  EXPECT_EQ(GetParam().exit_code, EndOf(job)) << ReadText(said);
  ExpectEachEnds(started, kEndMs);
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

// A step of a broker's start at which its script is ended by a signal to
// its whole job, through the script's own seam.
struct BrokerStopCase {
  const char* script;  // from the source folder
  const char* step;    // a step test_broker.sh names
  int signal;
};

void PrintTo(const BrokerStopCase& stop, std::ostream* out) {
  *out << stop.script << " at " << stop.step << " by " << strsignal(stop.signal);
}

class BrokerStopTest : public testing::TestWithParam<BrokerStopCase> {};

TEST_P(BrokerStopTest, AScriptEndedWhileItsBrokerStartsEndsTheBroker) {
  if (access(kBrokerServer, X_OK) != 0) GTEST_SKIP() << "no rabbitmq-server";
  const BrokerStopCase& stop = GetParam();
  platform::ScopedTestFolder phone, temporary, logs;
  // run.sh headless, as far as its broker's start.
  const std::vector<std::string> variables = UserEnvironment(
      {"WUZO_PROGRAM_DIR=" + phone.Native(), "TMPDIR=" + temporary.Native(),
       "WUZO_BUILD_DIR=" WUZO_BUILD_DIR, "WUZO_NO_BUILD=1",
       std::string("WUZO_BROKER_STOP_AT=") + stop.step,
       std::string("WUZO_BROKER_STOP_SIGNAL=") + sigabbrev_np(stop.signal)});
  const std::string said = logs.Native("said.txt");
  const std::string script = wuzo_testing::TestSourceDir() + "/" + stop.script;
  // The broker script runs a command once its broker is up: here none comes.
  const std::vector<std::string> args =
      script.find("test_broker.sh") != std::string::npos
          ? std::vector<std::string>{WUZO_BUILD_DIR, "false"}
          : std::vector<std::string>();
  const pid_t job = StartJob(script, args, variables, said);
  ASSERT_NE(0, job);
  const Watched script_process{job, stop.script, static_cast<int>(syscall(SYS_pidfd_open, job, 0))};
  ASSERT_TRUE(Ends(script_process, kWindowMs)) << ReadText(said);
  close(script_process.fd);
  EXPECT_EQ(128 + stop.signal, EndOf(job)) << ReadText(said);
  const std::string text = ReadText(said);
  const std::string seam = " stops itself at " + std::string(stop.step);
  const size_t at = text.find(seam);
  ASSERT_NE(std::string::npos, at) << text;
  const size_t line = text.rfind('\n', at) + 1;
  const size_t in = text.find(" in ", line);
  ASSERT_LT(in, at) << text;
  const std::string folder = text.substr(in + 4, at - in - 4);
  EXPECT_EQ(0u, folder.rfind("/tmp/wuzo_broker.", 0)) << folder;
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  ExpectEachEnds(WatchBroker(job), kEndMs);
  ExpectEachEnds(WatchGroup(job), kEndMs);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temporary.Native()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(std::vector<std::string>(), left);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BrokerStopTest,
    testing::Values(BrokerStopCase{"tests/broker/test_broker.sh", "auth", SIGHUP},
                    BrokerStopCase{"tests/broker/test_broker.sh", "forked", SIGINT},
                    BrokerStopCase{"tests/broker/test_broker.sh", "spawned", SIGTERM},
                    BrokerStopCase{"tests/broker/test_broker.sh", "up", SIGHUP},
                    BrokerStopCase{"scripts/run.sh", "forked", SIGTERM},
                    BrokerStopCase{"scripts/run.sh", "spawned", SIGHUP}),
    [](const testing::TestParamInfo<BrokerStopCase>& info) {
      const std::string script = info.param.script;
      return std::string(script.find("run.sh") != std::string::npos ? "RunScript" : "BrokerScript") +
             "_" + info.param.step + "_" + sigabbrev_np(info.param.signal);
    });

// A broker whose server ends as it starts (a node that cannot come up)
// fails the start at once, with the node's log, rather than after every
// attempt a slow node is given.
TEST(BrokerStartTest, AServerThatEndsAtItsStartFailsTheStartAtOnce) {
  if (access(kBrokerServer, X_OK) != 0) GTEST_SKIP() << "no rabbitmq-server";
  platform::ScopedTestFolder temporary, logs;
  const std::vector<std::string> variables =
      UserEnvironment({"TMPDIR=" + temporary.Native(), "WUZO_BROKER_STOP_AT=server-ends"});
  const std::string said = logs.Native("said.txt");
  const pid_t job = StartJob(wuzo_testing::TestSourceDir() + "/tests/broker/test_broker.sh",
                             {WUZO_BUILD_DIR, "true"}, variables, said);
  ASSERT_NE(0, job);
  const Watched script_process{job, "test_broker.sh",
                               static_cast<int>(syscall(SYS_pidfd_open, job, 0))};
  // Well within what the attempts on a node still starting take.
  ASSERT_TRUE(Ends(script_process, kEndMs)) << ReadText(said);
  close(script_process.fd);
  EXPECT_NE(0, EndOf(job)) << ReadText(said);
  EXPECT_NE(std::string::npos, ReadText(said).find("did not start; its log:")) << ReadText(said);
  ExpectEachEnds(WatchGroup(job), kEndMs);
}

// run.sh headless with the whole demo, for far longer than a test takes,
// once its program runs.
class HeadlessRunTest : public testing::Test {
 protected:
  // A case that failed before the run's end ends it as a kill does.
  void TearDown() override {
    if (job_ > 0 && !ended_) {
      kill(-job_, SIGTERM);
      EndOf(job_);
      ExpectEachEnds(started_, kEndMs);
    }
    if (script_.fd >= 0) close(script_.fd);
  }

  // Starts the run and waits for its program, watching every process the
  // run started and its broker's. `more` adds to the run's settings.
  void StartRun(const std::vector<std::string>& more = {}) {
    if (access(kBrokerServer, X_OK) != 0) GTEST_SKIP() << "no rabbitmq-server: no whole demo";
    std::vector<std::string> variables = UserEnvironment(
        {"WUZO_PROGRAM_DIR=" + phone_.Native(), "TMPDIR=" + temporary_.Native(),
         "WUZO_BUILD_DIR=" WUZO_BUILD_DIR, "WUZO_NO_BUILD=1", "WUZO_SCREEN=240x320",
         "WUZO_RUN_SECONDS=3600"});
    variables.insert(variables.end(), more.begin(), more.end());
    job_ = StartRunScript(variables, &said_);
    ASSERT_NE(0, job_);
    script_ = {job_, "run.sh", static_cast<int>(syscall(SYS_pidfd_open, job_, 0))};
    ASSERT_LE(0, script_.fd);
    ASSERT_TRUE(AwaitProgramStart(phone_.Native(), said_.get(), kWindowMs)) << said_->text();
    started_ = WatchGroup(job_);
    const std::vector<Watched> broker = WatchBroker(job_);
    started_.insert(started_.end(), broker.begin(), broker.end());
    const std::string program = std::filesystem::canonical(WUZO_PROGRAM);
    bool program_seen = false;
    for (const Watched& process : started_) {
      std::error_code error;
      program_seen |= std::filesystem::read_symlink(
                          "/proc/" + std::to_string(process.pid) + "/exe", error) == program;
    }
    EXPECT_TRUE(program_seen) << said_->text();
    const size_t named = said_->text().find(BrokerNode());
    ASSERT_NE(std::string::npos, named) << said_->text();
    const size_t at = said_->text().find('@', named);
    broker_folder_ = "/tmp/wuzo_broker." + said_->text().substr(named + BrokerNode().size(),
                                                                at - named - BrokerNode().size());
    ASSERT_TRUE(std::filesystem::exists(broker_folder_)) << broker_folder_;
  }

  // Checks that the run ended within `timeout_ms` with `exit_code` (else
  // ends it as a kill does, so that a failed case leaves nothing behind),
  // that everything it started ended and that nothing it made is left.
  void ExpectEnd(int exit_code, int timeout_ms) {
    const bool ended =
        said_ ? said_->Await([&] { return Ends(script_, 0); }, timeout_ms, script_.fd)
              : Ends(script_, timeout_ms);
    EXPECT_TRUE(ended) << (said_ ? said_->text() : std::string());
    if (!ended) kill(-job_, SIGTERM);
    EXPECT_EQ(exit_code, EndOf(job_)) << (said_ ? said_->text() : std::string());
    ended_ = true;
    ExpectEachEnds(started_, kEndMs);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary_.Native()))
      left.push_back(entry.path().filename());
    EXPECT_EQ(std::vector<std::string>(), left);
    EXPECT_FALSE(std::filesystem::exists(broker_folder_)) << broker_folder_;
    EXPECT_FALSE(std::filesystem::exists(phone_.Native("demo.env")));
  }

  // How the run names its broker's node: "wuzo-test-<job>-<folder suffix>@".
  std::string BrokerNode() const { return "test broker: wuzo-test-" + std::to_string(job_) + "-"; }

  platform::ScopedTestFolder phone_, temporary_;
  std::unique_ptr<Said> said_;
  pid_t job_ = 0;
  Watched script_{0, "run.sh", -1};
  std::vector<Watched> started_;
  std::string broker_folder_;
  bool ended_ = false;  // the job, reaped
};

// Ctrl+C ends a run whose output went through a pipe to a program that
// Ctrl+C ended first (`run.sh | tee run.log`): what the run says as it stops
// goes nowhere, and it still stops everything.
TEST_F(HeadlessRunTest, ARunWhoseReaderIsGoneStillStopsEverything) {
  StartRun();
  if (IsSkipped() || HasFatalFailure()) return;
  said_.reset();
  ASSERT_EQ(0, kill(-job_, SIGINT));
  ExpectEnd(130, kEndMs);
}

// A part of the demo, killed while the program runs, and what run.sh says.
struct PartCase {
  const char* name;
  const char* program;  // the file name its process runs
  const char* command;  // its first argument, or null for any
  const char* said;     // the part as run.sh names it
};

void PrintTo(const PartCase& part, std::ostream* out) { *out << part.name; }

// The part's process: in the job's process group, or the broker's.
std::vector<Watched> WatchPart(pid_t job, const PartCase& part) {
  const std::vector<Watched> broker = WatchBroker(job);
  std::vector<Watched> found = WatchProcesses([&](pid_t pid, const std::string&, pid_t group) {
    bool in_broker = false;
    for (const Watched& process : broker) in_broker |= process.pid == pid;
    if (group != job && !in_broker) return false;
    const std::vector<std::string> words = ProcessWords(pid, "cmdline");
    return !words.empty() && std::filesystem::path(words[0]).filename() == part.program &&
           (!part.command || (words.size() > 1 && words[1] == part.command));
  });
  for (const Watched& process : broker) close(process.fd);
  return found;
}

class DemoPartTest : public HeadlessRunTest, public testing::WithParamInterface<PartCase> {};

TEST_P(DemoPartTest, APartEndedWhileTheProgramRunsIsSaidAtOnceAndEndsTheRun) {
  StartRun();
  if (IsSkipped() || HasFatalFailure()) return;
  const PartCase& part = GetParam();
  const std::vector<Watched> killed = WatchPart(job_, part);
  ASSERT_EQ(1u, killed.size()) << said_->text();
  ASSERT_EQ(0, syscall(SYS_pidfd_send_signal, killed[0].fd, SIGKILL, nullptr, 0));
  close(killed[0].fd);

  // The broker's node ends under its start script, which then ends by itself.
  const std::string words = std::string(part.said) + " ended";
  const bool told = said_->AwaitWords(words, kEndMs);
  EXPECT_TRUE(told) << said_->text();
  // Without word the run would go on for its hour: it is ended at once.
  ExpectEnd(1, told ? kEndMs : 0);
  said_->Await([] { return false; }, kEndMs);  // the rest, up to its end
  const std::string text = said_->text();
  const size_t at = text.find(words);
  ASSERT_NE(std::string::npos, at);
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find(" while the program ran")) << line;
  EXPECT_NE(std::string::npos, line.find("Start it again with: bash ")) << line;
  EXPECT_NE(std::string::npos, line.find("scripts/run.sh")) << line;
}

// A second phone runs on the first run's demo service and broker: when the
// first run ends (here because its service was killed), the second phone's
// run says so at once, with how to start both again, and ends, stopping its
// program.
TEST_F(HeadlessRunTest, ASecondPhoneEndsWithTheFirstRunsDemo) {
  StartRun({"WUZO_DEMO_PEER=0"});
  if (IsSkipped() || HasFatalFailure()) return;
  platform::ScopedTestFolder second_phone;
  int out[2];
  ASSERT_EQ(0, pipe2(out, O_CLOEXEC));
  const pid_t second = StartJob(
      wuzo_testing::TestSourceDir() + "/scripts/run.sh", {"--second-phone"},
      UserEnvironment({"WUZO_PROGRAM_DIR=" + phone_.Native(),
                       "WUZO_SECOND_PROGRAM_DIR=" + second_phone.Native(),
                       "TMPDIR=" + temporary_.Native(), "WUZO_BUILD_DIR=" WUZO_BUILD_DIR,
                       "WUZO_SCREEN=240x320", "WUZO_RUN_SECONDS=3600"}),
      out[1]);
  close(out[1]);
  Said second_said(out[0]);
  ASSERT_NE(0, second);
  const bool second_started =
      AwaitProgramStart(second_phone.Native(), &second_said, kWindowMs);
  std::vector<Watched> second_processes = WatchGroup(second);
  const Watched second_script{second, "run.sh --second-phone",
                              static_cast<int>(syscall(SYS_pidfd_open, second, 0))};
  if (!second_started) kill(-second, SIGTERM);
  ASSERT_TRUE(second_started) << second_said.text();

  const std::vector<Watched> service =
      WatchPart(job_, PartCase{"Service", "wuzo_demo", "service", "the demo service"});
  ASSERT_EQ(1u, service.size()) << said_->text();
  ASSERT_EQ(0, syscall(SYS_pidfd_send_signal, service[0].fd, SIGKILL, nullptr, 0));
  close(service[0].fd);
  ExpectEnd(1, kEndMs);

  const std::string words = "the first run's demo";
  const bool told = second_said.AwaitWords(words + " ", kEndMs);
  EXPECT_TRUE(told) << second_said.text();
  // Without word the second phone's run would go on for its hour.
  const bool ended = second_said.Await([&] { return Ends(second_script, 0); },
                                       told ? kEndMs : 0, second_script.fd);
  if (!ended) kill(-second, SIGTERM);
  EXPECT_EQ(1, EndOf(second)) << second_said.text();
  ExpectEachEnds(second_processes, kEndMs);
  close(second_script.fd);
  const std::string text = second_said.text();
  const size_t at = text.find(words);
  ASSERT_NE(std::string::npos, at);
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find(" ended while the program ran")) << line;
  EXPECT_NE(std::string::npos, line.find("WUZO_DEMO_PEER=0 bash ")) << line;
  EXPECT_NE(std::string::npos, line.find("scripts/run.sh --second-phone")) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, DemoPartTest,
    testing::Values(PartCase{"Service", "wuzo_demo", "service", "the demo service"},
                    PartCase{"Broker", "beam.smp", nullptr,
                             "the demo's message broker (RabbitMQ)"},
                    PartCase{"BrokerLogIn", "wuzo_broker_auth", nullptr,
                             "the message broker's log-in checks (wuzo_broker_auth)"},
                    PartCase{"SecondPhone", "wuzo_demo", "peer",
                             "小明's phone (the scripted second phone)"}),
    [](const testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

}  // namespace
