/*
 * Tests CreateThread and its handle. Ids are nonzero and belong to the thread itself. The handle
 * stays unsignalled with STILL_ACTIVE until the routine returns, then stays signalled with the
 * exit code. Closing the handle early leaves the thread running, and eight threads contending on a
 * re-entered critical section and on interlocked increments lose no update.
 */
#include "platform/kernel/thread.h"

#include <unistd.h>

#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/critical_section.h"
#include "platform/kernel/event.h"
#include "platform/kernel/interlocked.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/wait.h"

namespace {

DWORD WINAPI WaitThenReturn(LPVOID parameter) {
  WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
  return 42;
}

DWORD WINAPI ReportId(LPVOID parameter) {
  *static_cast<DWORD*>(parameter) = GetCurrentThreadId();
  return 0;
}

TEST(ThreadTest, HandleIsSignalledAtTheEndAndKeepsTheExitCode) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn, go, 0, &id);
  ASSERT_NE(nullptr, thread);
  EXPECT_NE(0u, id);
  EXPECT_NE(GetCurrentThreadId(), id);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(STILL_ACTIVE, code);
  // The thread is held in its wait on `go`, so its handle is still unsignalled here.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 0));
  SetEvent(go);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
  // It stays signalled, and valid until closed.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0));
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(42u, code);
  EXPECT_TRUE(CloseHandle(thread));
  CloseHandle(go);
}

TEST(ThreadTest, IdsAreTheThreadsOwn) {
  DWORD reported = 0;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ReportId, &reported, 0, &id);
  WaitForSingleObject(thread, INFINITE);
  EXPECT_EQ(id, reported);
  EXPECT_EQ(static_cast<DWORD>(getpid()), GetCurrentProcessId());
  CloseHandle(thread);
}

TEST(ThreadTest, HandleClosedWhileRunningDoesNotDisturbTheThread) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Pair {
    HANDLE go, done;
  } pair = {go, done};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* pair = static_cast<Pair*>(p);
        WaitForSingleObject(pair->go, INFINITE);
        SetEvent(pair->done);
        return 0;
      },
      &pair, 0, nullptr);
  // Closing the handle here, before `go` is set, shows that the thread outlives its handle. After
  // that, `done` is the only way to see that it ran.
  ASSERT_TRUE(CloseHandle(thread));
  SetEvent(go);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, INFINITE));
  CloseHandle(go);
  CloseHandle(done);
}

// `plain` is touched only inside the critical section and `interlocked` only through
// InterlockedIncrement, so each counter checks one of the two mechanisms.
struct Contended {
  CRITICAL_SECTION section;
  long plain = 0;
  LONG interlocked = 0;
};

DWORD WINAPI Hammer(LPVOID parameter) {
  auto* shared = static_cast<Contended*>(parameter);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&shared->section);
    EnterCriticalSection(&shared->section);  // re-entry by the owner
    ++shared->plain;
    LeaveCriticalSection(&shared->section);
    LeaveCriticalSection(&shared->section);
    InterlockedIncrement(&shared->interlocked);
  }
  return 0;
}

TEST(ThreadTest, ThreadsUnderContentionLoseNoUpdate) {
  Contended shared;
  InitializeCriticalSection(&shared.section);
  std::vector<HANDLE> threads;
  for (int i = 0; i < 8; ++i) threads.push_back(CreateThread(nullptr, 0, Hammer, &shared, 0, nullptr));
  // bWaitAll is TRUE, so all eight threads have ended and both counters are final before they are
  // checked.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(static_cast<DWORD>(threads.size()),
                                                  threads.data(), TRUE, INFINITE));
  // Eight threads doing 20000 rounds each give 160000 on both counters; a lost update on either
  // would leave it lower.
  EXPECT_EQ(8 * 20000, shared.plain);
  EXPECT_EQ(8 * 20000, shared.interlocked);
  for (HANDLE thread : threads) CloseHandle(thread);
  DeleteCriticalSection(&shared.section);
}

}  // namespace
