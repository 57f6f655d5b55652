/*
 * Checks that SetLastError on another thread leaves this thread's value unchanged.
 */
#include "platform/kernel/last_error.h"

#include "gtest/gtest.h"
#include "platform/windows.h"

#include <pthread.h>

namespace {

void* SetOnOtherThread(void*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

TEST(LastErrorTest, IsPerThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  pthread_t t;
  ASSERT_EQ(0, pthread_create(&t, nullptr, SetOnOtherThread, nullptr));
  // Joining first ensures the other thread's store has happened before the read.
  pthread_join(t, nullptr);
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

}  // namespace
