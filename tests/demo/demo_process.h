// For tests of the demo: a process of the demo tool (WUZO_DEMO_TOOL), as
// scripts/run.sh starts them.
#ifndef WUZO_TESTS_DEMO_DEMO_PROCESS_H_
#define WUZO_TESTS_DEMO_DEMO_PROCESS_H_

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace demo {

// A demo tool process with its standard output on a pipe; killed (SIGTERM)
// and reaped when it goes. `env` ("NAME=value") is added to this process's
// environment for it; with `errors`, its standard error goes to that file.
class DemoProcess {
 public:
  explicit DemoProcess(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {},
                       const std::string& errors = std::string()) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (!errors.empty())
      posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    std::vector<std::string> all = {WUZO_DEMO_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings(env);
    std::vector<char*> envp;
    for (std::string& each : env_strings) envp.push_back(each.data());
    for (char** each = environ; *each; ++each) envp.push_back(*each);
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, WUZO_DEMO_TOOL, &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
  }
  ~DemoProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // The first line it writes within `timeout_ms`; empty when none came.
  std::string ReadLine(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line;
    while (line.empty() || line.back() != '\n') {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{out_, POLLIN, 0};
      char c;
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
          read(out_, &c, 1) != 1) {
        return std::string();
      }
      line.push_back(c);
    }
    return line;
  }

  // Its exit code once it ended by itself.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  bool started() const { return pid_ > 0; }
  // Sends it `signal`, as a terminal or the run script does.
  bool Signal(int signal) { return pid_ > 0 && kill(pid_, signal) == 0; }

  // For the demo service: the URL it serves at once it is ready, or empty
  // when it did not say so within `timeout_ms`.
  std::string ServerUrl(int timeout_ms) {
    const std::string ready = ReadLine(timeout_ms);
    const size_t at = ready.find("\"server_url\":\"");
    if (at == std::string::npos) return std::string();
    return ready.substr(at + 14, ready.find('"', at + 14) - at - 14);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace demo

#endif  // WUZO_TESTS_DEMO_DEMO_PROCESS_H_
