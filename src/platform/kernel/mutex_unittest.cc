/*
 * Tests the mutexes of mutex.h: re-entry and release counting, abandonment when an owning thread
 * ends, the in-process name table, and named mutexes seen from child processes. Probes from
 * another thread go through TryTake, which tries a zero-timeout wait and releases whatever it
 * took, so a probe never changes who owns the mutex. The cross-process tests run the
 * named_mutex_child entry with an action word and read its exit code. The hold action coordinates
 * through two more named mutexes, because only the existence and the ownership of a name cross
 * processes.
 */
#include "platform/kernel/mutex.h"

#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/thread_test_util.h"
#include "platform/kernel/wait.h"
#include "testing/child_process.h"

namespace {

// Makes a zero-timeout wait on the mutex passed in `parameter` and returns the result. When the
// wait took the mutex, including an abandoned take, it releases it at once so the test sees no
// lasting change.
DWORD WINAPI TryTake(LPVOID parameter) {
  DWORD result = WaitForSingleObject(static_cast<HANDLE>(parameter), 0);
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(parameter);
  return result;
}

// Runs TryTake on a fresh thread. The tests read WAIT_TIMEOUT as "another thread owns it" and
// WAIT_OBJECT_0 as "it was free".
DWORD TakeOnOtherThread(HANDLE mutex) { return platform::RunThreadToEnd(TryTake, mutex); }

TEST(MutexTest, OwnerReentersAndMustReleaseAsOften) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(nullptr, mutex);
  // The mutex was created owned and is now taken a second time, so the count is two. The first
  // release still leaves it owned, which is why the next probe times out, and only the second
  // release frees it.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
  EXPECT_EQ(WAIT_TIMEOUT, TakeOnOtherThread(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WAIT_TIMEOUT, TakeOnOtherThread(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WAIT_OBJECT_0, TakeOnOtherThread(mutex));
  // The last error is cleared first, so the ERROR_NOT_OWNER check proves that this failed release
  // set it.
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_OWNER), GetLastError());
  CloseHandle(mutex);
}

TEST(MutexTest, OwnerEndingWithoutReleaseAbandonsIt) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  // The thread takes the mutex and ends while still owning it. The first wait below therefore
  // reports WAIT_ABANDONED but does own the mutex and needs one release; later waits see a plain
  // WAIT_OBJECT_0.
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID m) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(m), INFINITE); },
      mutex, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(mutex, 0));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

// Widens each ASCII byte to a char16_t; the backslash and the slash stay part of the name.
std::u16string UniqueName(const char* what) {
  std::string name = std::string("wuzo\\test/") + what;
  return std::u16string(name.begin(), name.end());
}

TEST(MutexTest, NamedMutexOpensTheSameObjectInProcess) {
  const std::u16string name = UniqueName("same");
  HANDLE first = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(nullptr, first);
  // The first create makes the object, so the last error is ERROR_SUCCESS. The second create opens
  // the same object, reports ERROR_ALREADY_EXISTS and ignores its FALSE initial owner.
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  // Ownership belongs to the thread, not the handle, so this thread can release through `second`
  // what it took through `first`.
  EXPECT_EQ(WAIT_TIMEOUT, TakeOnOtherThread(second));
  EXPECT_TRUE(ReleaseMutex(second));  // owned through the first handle
  EXPECT_EQ(WAIT_OBJECT_0, TakeOnOtherThread(second));
  CloseHandle(first);
  CloseHandle(second);
  // With both handles closed the name is gone, so this create makes a new object and does not
  // report ERROR_ALREADY_EXISTS.
  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  CloseHandle(again);
}

// Child: argv[1] the mutex name, argv[2] what to do.
//   "exists":   exit 0 if the mutex already exists, 1 if it did not.
//   "try":      exit 0 if it could be taken at once, 1 if not.
//   "own-exit": take it and end without releasing it.
//   "hold":     take it, create the mutex argv[3] (ready), then wait for the
//               mutex argv[4], which the parent owns, release and end.
WUZO_CHILD_MAIN(named_mutex_child) {
  // The failure exits 2 (bad arguments or action), 3 (create failed), 4 (the wait on the mutex
  // failed) and 5 (the wait on argv[4] failed) are kept apart from the action results 0 and 1.
  if (argc < 3) return 2;
  std::string narrow = argv[1];
  std::u16string name(narrow.begin(), narrow.end());
  std::string action = argv[2];
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (!mutex) return 3;
  // Read right after CreateMutexW, before any wait can change the last error.
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (action == "exists") return existed ? 0 : 1;
  if (action == "try") return WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0 ? 0 : 1;
  if (action == "own-exit") {
    if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 4;
    // _exit ends the process without a ReleaseMutex, so only the end of the process can free the
    // mutex.
    _exit(0);
  }
  if (action == "hold" && argc >= 5) {
    if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 4;
    std::string ready(argv[3]), go(argv[4]);
    // Keeping ready_mutex open makes its name exist for the parent, which takes that as the sign
    // that this child now owns `mutex`.
    HANDLE ready_mutex = CreateMutexW(nullptr, FALSE, std::u16string(ready.begin(), ready.end()).c_str());
    HANDLE go_mutex = CreateMutexW(nullptr, FALSE, std::u16string(go.begin(), go.end()).c_str());
    // Blocks until the parent releases go_mutex, which the parent created owned.
    if (WaitForSingleObject(go_mutex, INFINITE) != WAIT_OBJECT_0) return 5;
    ReleaseMutex(mutex);
    CloseHandle(ready_mutex);
    return 0;
  }
  return 2;
}

// The inverse of UniqueName: narrows each char16_t to a char, which loses nothing for the ASCII
// names used here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(MutexTest, NamedMutexExistsForOtherProcessesWhileHeldOpen) {
  const std::u16string name = UniqueName("Wuzo_WidgetWin_0");
  // The child's 1 shows the name did not exist before this process opened it, 0 shows it exists
  // while the handle is open, and 1 again after CloseHandle shows the name ends with the last
  // handle.
  EXPECT_EQ(1, wuzo_testing::RunChild("named_mutex_child", {Narrow(name), "exists"}));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(nullptr, mutex);
  EXPECT_EQ(0, wuzo_testing::RunChild("named_mutex_child", {Narrow(name), "exists"}));
  CloseHandle(mutex);
  EXPECT_EQ(1, wuzo_testing::RunChild("named_mutex_child", {Narrow(name), "exists"}));
}

TEST(MutexTest, OwnershipExcludesOtherProcessesAndDiesWithItsProcess) {
  const std::u16string name = UniqueName("owned");
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  // The mutex is owned by this thread, so the child cannot take it at once and exits 1. After the
  // release the child takes it, ends still owning it, and exits 0.
  EXPECT_EQ(1, wuzo_testing::RunChild("named_mutex_child", {Narrow(name), "try"}));
  ReleaseMutex(mutex);
  EXPECT_EQ(0, wuzo_testing::RunChild("named_mutex_child", {Narrow(name), "try"}));
  // A holder that ends without releasing leaves it free.
  EXPECT_EQ(0, wuzo_testing::RunChild("named_mutex_child", {Narrow(name), "own-exit"}));
  // The own-exit child ended still owning the mutex, and this thread can now take it with
  // WAIT_OBJECT_0.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

TEST(MutexTest, AWaitBlocksWhileAnotherProcessOwnsIt) {
  const std::u16string name = UniqueName("held");
  const std::u16string ready = UniqueName("ready");
  const std::u16string go = UniqueName("go");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // Created owned, so the child in the hold action blocks on it until this thread releases it
  // below.
  HANDLE go_mutex = CreateMutexW(nullptr, TRUE, go.c_str());
  int child = wuzo_testing::SpawnChild(
      "named_mutex_child", {Narrow(name), "hold", Narrow(ready), Narrow(go)});
  ASSERT_GT(child, 0);
  // Wait until the child holds the mutex: it then makes `ready` exist. No
  // event crosses processes, so this polls.
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (;;) {
    // Each probe opens and closes its own handle. ERROR_ALREADY_EXISTS means the child holds
    // `ready` open, which it does only after it owns `mutex`.
    HANDLE probe = CreateMutexW(nullptr, FALSE, ready.c_str());
    bool exists = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(probe);
    if (exists) break;
    WaitForSingleObject(never, 1);
  }
  CloseHandle(never);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(mutex, 0));
  ReleaseMutex(go_mutex);
  // Releasing `go` lets the child release `mutex` and end, so this INFINITE wait then returns with
  // the mutex taken.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, INFINITE));
  ReleaseMutex(mutex);
  // 0 means the child reached the normal end of the hold action.
  EXPECT_EQ(0, wuzo_testing::WaitChild(child));
  CloseHandle(go_mutex);
  CloseHandle(mutex);
}

}  // namespace
