// The companion service as a real process: findable by class and title, one
// per program folder, and ended with exit code 0 by WM_CLOSE.
#include <signal.h>

#include <string>

#include "gtest/gtest.h"
#include "installhook/service_window_test_util.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/user/message.h"
#include "testing/test_time.h"

namespace {

using installhook_testing::kServiceClass;
using installhook_testing::kServiceTitle;

// One bound for every wait in these tests: for the service's window to appear and for a process to
// end.
const int kStartMs = wuzo_testing::StretchedMs(10000);

class ServiceProcess {
 public:
  ServiceProcess() {
    // Called before the child starts so that WUZO_PROGRAM_DIR is already set and the service
    // inherits the shared test program folder.
    installhook_testing::TestProgramFolder();
    std::u16string path = platform::PlatformPath(WUZO_SERVICE);
    // When CreateProcessW fails, `started_` stays false, and the destructor then leaves `info_`'s
    // handles untouched.
    started_ = CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, nullptr, &info_) != FALSE;
  }
  DWORD process_id() const { return info_.dwProcessId; }
  ~ServiceProcess() {
    if (!started_) return;
    // A zero wait tells whether the process has already ended. Only a running one is terminated,
    // so an early failed assertion does not leave a service holding the named mutex for later
    // tests.
    if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(info_.hProcess, 9);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  bool started() const { return started_; }
  // The exit code once the process ended within `ms`, else -1.
  long EndedWith(DWORD ms) {
    DWORD code = 0;
    // A timeout and a failed exit-code read both give -1, which no test expects as an exit code.
    if (WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(info_.hProcess, &code)) {
      return -1;
    }
    return static_cast<long>(code);
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION info_{};
};

TEST(WuzoServiceTest, ItsWindowIsFoundAndCloseEndsIt) {
  ServiceProcess service;
  ASSERT_TRUE(service.started());
  HWND window = installhook_testing::WaitForWindow(kServiceClass, kServiceTitle, kStartMs);
  ASSERT_NE(nullptr, window);
  // A different title finds nothing, so the find matches both class and title.
  EXPECT_EQ(nullptr, FindWindowW(kServiceClass, u"another title"));
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(0, service.EndedWith(kStartMs));
  EXPECT_EQ(nullptr, FindWindowW(kServiceClass, kServiceTitle));
}

TEST(WuzoServiceTest, ASecondStartEndsAtOnceAndLeavesTheFirst) {
  ServiceProcess first;
  ASSERT_TRUE(first.started());
  HWND window = installhook_testing::WaitForWindow(kServiceClass, kServiceTitle, kStartMs);
  ASSERT_NE(nullptr, window);
  ServiceProcess second;
  ASSERT_TRUE(second.started());
  // The second start finds the named mutex already there and returns 0 without making a window.
  EXPECT_EQ(0, second.EndedWith(kStartMs));
  // The same window handle shows that the first service was left running.
  EXPECT_EQ(window, FindWindowW(kServiceClass, kServiceTitle));
  EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(0, first.EndedWith(kStartMs));
}

// A service that cannot answer (stopped here, busy on a loaded phone) is
// passed over by a find; a second start must still see it running.
TEST(WuzoServiceTest, ASecondStartBesideAStoppedOneEndsAtOnce) {
  ServiceProcess first;
  ASSERT_TRUE(first.started());
  HWND window = installhook_testing::WaitForWindow(kServiceClass, kServiceTitle, kStartMs);
  ASSERT_NE(nullptr, window);
  // SIGSTOP freezes the first service, so it cannot answer a find. The second start can only learn
  // of it through the named mutex.
  ASSERT_EQ(0, kill(static_cast<pid_t>(first.process_id()), SIGSTOP));
  ServiceProcess second;
  ASSERT_TRUE(second.started());
  const long second_ended = second.EndedWith(kStartMs);
  // The first service is resumed before any EXPECT, so it can still handle the WM_CLOSE below and
  // end with 0.
  ASSERT_EQ(0, kill(static_cast<pid_t>(first.process_id()), SIGCONT));
  EXPECT_EQ(0, second_ended);
  EXPECT_EQ(window, FindWindowW(kServiceClass, kServiceTitle));
  EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(0, first.EndedWith(kStartMs));
}

}  // namespace
