/*
 * Keeps a process-wide table of named child entry points and starts them as fresh processes of the
 * same executable. Static ChildRegistrar objects fill the table before main() runs. SpawnChild
 * re-runs /proc/self/exe with "--wuzo-child <name>" and the caller's args, passing the parent's
 * environment with the given variables overridden. WaitChild turns the ended child's status into
 * one number, and RunChild chains the two.
 */
#include "testing/child_process.h"

#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace wuzo_testing {

namespace {

std::map<std::string, ChildMain>& Registry() {
  // A function-local static is built on first use, so registrars in other files' static
  // initialisers never reach an unconstructed map.
  static std::map<std::string, ChildMain> registry;
  return registry;
}

}  // namespace

// Registering a name twice keeps the later entry.
ChildRegistrar::ChildRegistrar(const char* name, ChildMain main) { Registry()[name] = main; }

ChildMain FindChild(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

int SpawnChild(const std::string& name, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& env) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return -1;
  // readlink does not end the text with a null, and one byte was left free for it.
  exe[n] = '\0';

  std::vector<std::string> argv_store = {exe, "--wuzo-child", name};
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e) {
    bool overridden = false;
    for (auto& kv : env) {
      size_t len = kv.first.size();
      // A variable matches only when the whole name is followed by '=', so key "PATH" overrides
      // "PATH=..." but not "PATHX=...".
      if (strncmp(*e, kv.first.c_str(), len) == 0 && (*e)[len] == '=') overridden = true;
    }
    if (!overridden) env_store.push_back(*e);
  }
  // The overrides are appended after the inherited variables they replaced.
  for (auto& kv : env) env_store.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid;
  if (posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

int WaitChild(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGKILL (9) yields 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int RunChild(const std::string& name, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& env) {
  int pid = SpawnChild(name, args, env);
  return pid < 0 ? -1 : WaitChild(pid);
}

}  // namespace wuzo_testing
