#include "base/logging.h"

#include <memory>

#include "gtest/gtest.h"

namespace {

int g_calls = 0;
bool CountedCall() {
  ++g_calls;
  return false;
}

TEST(LoggingTest, DebugChecksEvaluateNothing) {
  g_calls = 0;
  DCHECK(CountedCall());
  DCHECK_EQ(CountedCall(), true);
  NOTREACHED();
  EXPECT_EQ(0, g_calls);
}

TEST(LoggingTest, CheckOpStringNamesBothValues) {
  std::unique_ptr<std::string> text(logging::MakeCheckOpString(0, 5, "0 == ranges_[0]"));
  EXPECT_EQ("0 == ranges_[0] (0 vs. 5)", *text);
}

TEST(LoggingDeathTest, FailedReleaseCheckStopsTheProcess) {
  EXPECT_DEATH(CHECK(1 == 2), "Check failed: 1 == 2. ");
}

}  // namespace
