// For tests of the companion service: one program folder for the whole test
// program, and a wait for a window that another process of that folder makes.
#ifndef WUZO_INSTALLHOOK_SERVICE_WINDOW_TEST_UTIL_H_
#define WUZO_INSTALLHOOK_SERVICE_WINDOW_TEST_UTIL_H_

#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/kernel/program_folder.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace installhook_testing {

constexpr char16_t kServiceClass[] = u"wuzo_service";
constexpr char16_t kServiceTitle[] = u"service";

// The program folder of this test program, made on first use and named in
// WUZO_PROGRAM_DIR (the platform reads it once per process, so every test
// of the program shares it; the programs the tests start inherit it). It is
// removed when the test program ends.
inline const platform::ScopedTestFolder& TestProgramFolder() {
  static const platform::ScopedTestFolder folder;
  static const bool named = setenv("WUZO_PROGRAM_DIR", folder.Native().c_str(), 1) == 0;
  (void)named;
  return folder;
}

// Finds the window of `class_name` and `title`, waiting up to `timeout_ms`
// for another process to make it. A process's windows become findable when
// its socket appears in the folder's run folder, so the wait watches that
// folder instead of retrying on a timer. Null when none came in time.
inline HWND WaitForWindow(const char16_t* class_name, const char16_t* title, int timeout_ms) {
  const std::string run_folder = platform::DeviceFolder("run");
  int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) return nullptr;
  inotify_add_watch(watch, run_folder.c_str(), IN_CREATE | IN_MOVED_TO);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  HWND found = nullptr;
  while (!(found = FindWindowW(class_name, title))) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char events[4096];
    while (read(watch, events, sizeof(events)) > 0) {
    }
  }
  if (!found) found = FindWindowW(class_name, title);
  close(watch);
  return found;
}

}  // namespace installhook_testing

#endif  // WUZO_INSTALLHOOK_SERVICE_WINDOW_TEST_UTIL_H_
