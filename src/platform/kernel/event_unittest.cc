/*
 * Exercises event objects only through the public calls: creation, SetEvent, ResetEvent,
 * EventModify and zero-timeout waits. The tests cover the difference between manual-reset and
 * auto-reset events, the initial state, the sharing of named events, and failures on handles that
 * name nothing.
 */
#include "platform/kernel/event.h"

#include "gtest/gtest.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/wait.h"

namespace {

TEST(EventTest, ManualResetStaysSignalledAutoResetIsTakenByOneWait) {
  struct Case {
    BOOL manual;
    DWORD second_wait;
  } cases[] = {{TRUE, WAIT_OBJECT_0}, {FALSE, WAIT_TIMEOUT}};
  // Each case runs the same steps, and only the result of the second wait after SetEvent differs
  // between the two reset modes.
  for (const Case& c : cases) {
    HANDLE event = CreateEventW(nullptr, c.manual, FALSE, nullptr);
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 0));
    // The first successful wait takes an auto-reset event back to unsignalled, so a second wait
    // times out, while a manual-reset event stays signalled.
    EXPECT_EQ(c.second_wait, WaitForSingleObject(event, 0)) << "manual " << c.manual;
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));
    CloseHandle(event);
  }
}

TEST(EventTest, InitialStateAndEventModify) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 0));
  EXPECT_TRUE(EventModify(event, EVENT_RESET));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));
  EXPECT_TRUE(EventModify(event, EVENT_SET));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 0));
  // Clearing the last error first proves that the failing EventModify itself set
  // ERROR_NOT_SUPPORTED.
  SetLastError(0);
  EXPECT_FALSE(EventModify(event, EVENT_PULSE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED), GetLastError());
  CloseHandle(event);
}

TEST(EventTest, NamedEventIsSharedAndReportsThatItExists) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"wuzo test event");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  // The second create names an existing event, so its own manual and initial-state arguments do
  // not apply.
  HANDLE second = CreateEventW(nullptr, FALSE, TRUE, u"wuzo test event");
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(second, 0));  // the first one's state
  SetEvent(second);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 0));
  CloseHandle(first);
  CloseHandle(second);
  // Once both handles are closed the name is free again, so creating it reports ERROR_SUCCESS
  // rather than ERROR_ALREADY_EXISTS.
  HANDLE again = CreateEventW(nullptr, TRUE, FALSE, u"wuzo test event");
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  CloseHandle(again);
}

TEST(EventTest, BadHandlesFail) {
  SetLastError(0);
  // An arbitrary value that was never registered in the handle table.
  EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(0x12345678)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(reinterpret_cast<HANDLE>(0x12345678), 0));
}

}  // namespace
