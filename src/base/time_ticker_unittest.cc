/*
 * Checks that a seventeenth Start reuses the top level, and that Stop with no open level leaves
 * the depth at -1.
 */
#include "base/time_ticker.h"

#include "gtest/gtest.h"
#include "platform/kernel/clock.h"

namespace {

TEST(TimeTickerTest, SeventeenStartsKeepSixteenLevels) {
  platform::UseVirtualClock(100, FILETIME{0, 0x01d00000});
  for (int i = 0; i < 17; ++i) TimeTicker::Start();
  EXPECT_EQ(TimeTicker::STACK_DEPTH - 1, TimeTicker::CurrentDepth());
  // Every level was opened at the same tick, so each Stop logs 25 ms.
  platform::AdvanceVirtualClock(25);
  for (int i = 0; i < 16; ++i) TimeTicker::Stop(__FILE__, __LINE__, "level");
  EXPECT_EQ(-1, TimeTicker::CurrentDepth());
  // Without an open level Stop does nothing.
  TimeTicker::Stop(__FILE__, __LINE__, "unmatched");
  EXPECT_EQ(-1, TimeTicker::CurrentDepth());
  platform::UseRealClock();
}

}  // namespace
