/*
 * Checks re-entry and exclusion by having a fresh thread try the section at each nesting depth and
 * report whether it got in.
 */
#include "platform/kernel/critical_section.h"

#include "gtest/gtest.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/thread_test_util.h"
#include "platform/kernel/wait.h"

namespace {

// Returns 1 only when it entered, leaving at once so the section is free again.
DWORD WINAPI TryFromOtherThread(LPVOID parameter) {
  auto* section = static_cast<LPCRITICAL_SECTION>(parameter);
  if (!TryEnterCriticalSection(section)) return 0;
  LeaveCriticalSection(section);
  return 1;
}

DWORD TryOnOtherThread(LPCRITICAL_SECTION section) {
  return platform::RunThreadToEnd(TryFromOtherThread, section);
}

TEST(CriticalSectionTest, OwnerReentersAndOthersWaitUntilTheLastLeave) {
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 2000));
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  // At depth 2 another thread must be refused.
  EXPECT_EQ(0u, TryOnOtherThread(&section));
  LeaveCriticalSection(&section);
  // At depth 1 the section is still held.
  EXPECT_EQ(0u, TryOnOtherThread(&section));
  LeaveCriticalSection(&section);
  // After the last leave another thread gets in.
  EXPECT_EQ(1u, TryOnOtherThread(&section));
  DeleteCriticalSection(&section);
}

}  // namespace
