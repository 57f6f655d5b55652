/*
 * Tests that ScopedHandle closes the handle it owns and holds INVALID_HANDLE_VALUE as empty.
 */
#include "base/scoped_handle.h"

#include "gtest/gtest.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"

namespace {

TEST(ScopedHandleTest, ClosesWhatItHolds) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(nullptr, event);
  {
    ScopedHandle holder(event);
    EXPECT_TRUE(holder.IsValid());
    EXPECT_EQ(event, holder.Get());
  }
  // A second close fails, which shows the holder closed the event when it left scope.
  EXPECT_FALSE(CloseHandle(event));  // already closed by the holder
}

TEST(ScopedHandleTest, InvalidHandleIsStoredAsZero) {
  ScopedHandle holder(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(holder.IsValid());
  EXPECT_EQ(nullptr, holder.Get());
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  holder.Set(event);
  // Set on the empty holder closed nothing; Close now closes the event.
  holder.Close();
  EXPECT_FALSE(holder.IsValid());
  EXPECT_FALSE(CloseHandle(event));
}

}  // namespace
