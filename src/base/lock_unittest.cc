/*
 * Checks that a Lock lets only one thread hold it at a time, while letting the holder lock it
 * again.
 */
#include "base/lock.h"

#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"
#include "testing/test_time.h"

namespace {

// Long enough for any loaded machine; a wait this long has failed.
const DWORD kWaitLimitMs = static_cast<DWORD>(wuzo_testing::StretchedMs(30000));

struct Counter {
  base::Lock lock;
  int value = 0;
};

DWORD WINAPI AddMany(LPVOID parameter) {
  auto* counter = static_cast<Counter*>(parameter);
  for (int i = 0; i < 10000; ++i) {
    base::AutoLock hold(counter->lock);
    // If the lock were not re-entrant, each thread would deadlock here and the wait below would
    // time out.
    base::AutoLock again(counter->lock);  // re-entry
    counter->value++;
  }
  return 0;
}

TEST(LockTest, ReentrantAndExclusiveUnderContention) {
  Counter counter;
  std::vector<HANDLE> threads;
  for (int i = 0; i < 6; ++i) threads.push_back(CreateThread(nullptr, 0, AddMany, &counter, 0, nullptr));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(),
                                                   TRUE, kWaitLimitMs));
  for (HANDLE thread : threads) CloseHandle(thread);
  // Any lost update from two threads inside the lock at once would leave the total below 60000.
  EXPECT_EQ(6 * 10000, counter.value);
}

}  // namespace
