/*
 * Checks which value each interlocked call returns: the new value for increment and decrement, the
 * prior value for the others. It also checks that compare-exchange stores only on a match, for
 * both 32-bit and pointer-sized words.
 */
#include "platform/kernel/interlocked.h"

#include "gtest/gtest.h"

namespace {

TEST(InterlockedTest, ReturnValuesFollowThePlatform) {
  LONG value = 5;
  EXPECT_EQ(6, InterlockedIncrement(&value));
  EXPECT_EQ(5, InterlockedDecrement(&value));
  EXPECT_EQ(5, InterlockedExchange(&value, 9));
  EXPECT_EQ(9, InterlockedExchangeAdd(&value, 3));
  EXPECT_EQ(12, value);
  // The comparand 0 does not match 12, so the current value comes back and nothing is stored.
  EXPECT_EQ(12, InterlockedCompareExchange(&value, 1, 0));  // no match: unchanged
  EXPECT_EQ(12, value);
  EXPECT_EQ(12, InterlockedCompareExchange(&value, 1, 12));
  EXPECT_EQ(1, value);
}

TEST(InterlockedTest, PointerFormsKeepTheWholePointer) {
  int a = 0, b = 0;
  PVOID slot = &a;
  EXPECT_EQ(&a, InterlockedExchangePointer(&slot, &b));
  EXPECT_EQ(&b, slot);
  EXPECT_EQ(&b, InterlockedCompareExchangePointer(&slot, &a, nullptr));
  EXPECT_EQ(&b, slot);
  EXPECT_EQ(&b, InterlockedCompareExchangePointer(&slot, &a, &b));
  EXPECT_EQ(&a, slot);
  static_assert(sizeof(slot) == sizeof(uintptr_t), "pointer-sized");
}

}  // namespace
