// Child processes for tests that need real processes of their own program
// (two writers of one log file, a second phone finding the first one's window).
//
// A test program declares a child entry with WUZO_CHILD_MAIN(name) { ... } and
// starts it with SpawnChild("name", args). The child runs in a fresh process of
// the same test executable, entered through the shared test main().
#ifndef WUZO_TESTING_CHILD_PROCESS_H_
#define WUZO_TESTING_CHILD_PROCESS_H_

#include <string>
#include <utility>
#include <vector>

namespace wuzo_testing {

using ChildMain = int (*)(int argc, char** argv);

class ChildRegistrar {
 public:
  ChildRegistrar(const char* name, ChildMain main);
};

// Returns the registered entry for `name`, or null.
ChildMain FindChild(const std::string& name);

// Starts child `name` with `args` (seen by it as argv[1..]) and extra
// environment variables. Returns the process id, or -1 if it could not start.
int SpawnChild(const std::string& name, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& env = {});

// Waits for a child started by SpawnChild. Returns its exit code, or
// 128 + the signal number when a signal ended it, or -1 on error.
int WaitChild(int pid);

// Runs a child to its end; returns WaitChild's result.
int RunChild(const std::string& name, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace wuzo_testing

#define WUZO_CHILD_MAIN(name)                                               \
  static int name##_child_main(int argc, char** argv);                      \
  static ::wuzo_testing::ChildRegistrar name##_child_registrar(#name,       \
                                                               name##_child_main); \
  static int name##_child_main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)

#endif  // WUZO_TESTING_CHILD_PROCESS_H_
