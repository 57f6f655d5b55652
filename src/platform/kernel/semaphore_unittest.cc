/*
 * Tests semaphores through their public calls only. Each zero-timeout wait takes one from the
 * count, a release past the maximum fails and keeps the count, bad counts, names and non-semaphore
 * handles are refused with their errors, and a release wakes a thread blocked in an infinite wait.
 */
#include "platform/kernel/semaphore.h"

#include "gtest/gtest.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

namespace {

TEST(SemaphoreTest, EachWaitTakesOneFromTheCount) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 2, 3, nullptr);
  ASSERT_NE(nullptr, semaphore);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore, 0));
  LONG previous = -1;
  // After the two waits the count is 0, so a release of 3 reaches the maximum exactly and reports
  // 0 as the count before it.
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
  EXPECT_EQ(0, previous);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore, 0));
  CloseHandle(semaphore);
}

TEST(SemaphoreTest, ReleasePastTheMaximumFailsAndKeepsTheCount) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 2, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TOO_MANY_POSTS), GetLastError());
  LONG previous = -1;
  // The failed release of 2 left the count at 1. Adding 1 reaches the maximum of 2, so the next
  // release of 1 fails, and so does a release of 0.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(1, previous);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
  CloseHandle(semaphore);
}

TEST(SemaphoreTest, BadCountsNamesAndHandlesAreRefused) {
  const struct {
    LONG initial;
    LONG maximum;
    const char16_t* name;
    DWORD error;
  } cases[] = {
      {0, 0, nullptr, ERROR_INVALID_PARAMETER},
      {-1, 5, nullptr, ERROR_INVALID_PARAMETER},
      {6, 5, nullptr, ERROR_INVALID_PARAMETER},
      {0, 5, u"shared", ERROR_NOT_SUPPORTED},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(nullptr, CreateSemaphoreW(nullptr, c.initial, c.maximum, c.name));
    EXPECT_EQ(c.error, GetLastError());
  }
  // An event handle is a live kernel object of another type, so looking it up as a semaphore fails
  // with ERROR_INVALID_HANDLE.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  CloseHandle(event);
}

DWORD WINAPI WaitTwice(LPVOID param) {
  HANDLE semaphore = static_cast<HANDLE>(param);
  return WaitForSingleObject(semaphore, INFINITE) == WAIT_OBJECT_0 &&
                 WaitForSingleObject(semaphore, INFINITE) == WAIT_OBJECT_0
             ? 0
             : 1;
}

TEST(SemaphoreTest, AReleaseWakesABlockedWaiter) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 100, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, WaitTwice, semaphore, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  // These are two separate releases because the thread may already be blocked in its first wait or
  // may not have started yet. Either way it ends only after taking both.
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(0u, code);
  CloseHandle(thread);
  CloseHandle(semaphore);
}

}  // namespace
