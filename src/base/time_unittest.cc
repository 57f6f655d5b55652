/*
 * Tests the tick clock's wrap handling, Now's re-anchoring on a virtual clock, TimeDelta
 * truncation and rounding, file-time and double conversions with saturation, and exploding dates
 * in UTC, in a set time zone and for counts that have no date.
 */
#include "base/time.h"

#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/clock_test_util.h"

namespace base {
namespace {

using platform::MakeFileTime;

class TimeClockTest : public testing::Test {
 protected:
  // Each clock test switches to a virtual clock; restoring the real one here keeps later tests off
  // it.
  void TearDown() override { platform::UseRealClock(); }
};

TEST_F(TimeClockTest, TicksUndoTheCounterWrap) {
  // The counter starts 16 below its 32-bit wrap, so 32 ms later it reads 16.
  platform::UseVirtualClock(4294967280u, MakeFileTime(2010, 1, 1, 0, 0, 0));
  const TimeTicks before = TimeTicks::Now();
  platform::AdvanceVirtualClock(32);
  ASSERT_EQ(16u, timeGetTime());
  const TimeTicks after = TimeTicks::Now();
  // The read of 16 is below the last one, so 2^32 ms are added: 16000 + 4294967296000 -
  // 4294967280000 = 32000 us.
  EXPECT_EQ(32000, (after - before).InMicroseconds());
}

TEST_F(TimeClockTest, NowReanchorsOnTheSystemClockAfterSixtySeconds) {
  const FILETIME start = MakeFileTime(2010, 1, 1, 12, 0, 0);
  platform::UseVirtualClock(1000, start);
  // Whatever anchor earlier calls left is more than 60 s of ticks old now.
  platform::AdvanceVirtualClock(61000);
  const Time anchored = Time::Now();
  // The virtual system clock advances with the ticks, so the fresh anchor reads start plus 61 s.
  EXPECT_EQ(Time::FromFileTime(start) + TimeDelta::FromSeconds(61), anchored);

  // The system clock is set an hour forward; Now keeps running on the ticks.
  platform::SetVirtualSystemTime(MakeFileTime(2010, 1, 1, 13, 1, 1));
  platform::AdvanceVirtualClock(59000);
  // 59000 ms of ticks since the anchor is within the 60000 ms limit, so the hour jump does not
  // show yet.
  EXPECT_EQ(anchored + TimeDelta::FromSeconds(59), Time::Now());
  platform::AdvanceVirtualClock(1000);
  // Exactly 60000 ms is not more than the limit, so there is still no re-read.
  EXPECT_EQ(anchored + TimeDelta::FromSeconds(60), Time::Now());

  // 61 s after the anchor the system clock is read again and the jump shows.
  platform::AdvanceVirtualClock(1000);
  // 61000 ms exceeds the limit; the system clock now reads 13:01:01 plus 61 s.
  EXPECT_EQ(Time::FromFileTime(MakeFileTime(2010, 1, 1, 13, 2, 2)), Time::Now());
}

TEST_F(TimeClockTest, RealNowIsCloseToTheSystemClock) {
  SYSTEMTIME st;
  GetSystemTime(&st);
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  const TimeDelta difference = Time::Now() - Time::FromFileTime(ft);
  // Now can run on ticks for up to 60 s between system-clock readings, hence that bound plus a
  // second.
  EXPECT_LT(
      difference.InMilliseconds() < 0 ? -difference.InMilliseconds() : difference.InMilliseconds(),
      60000 + 1000);
  const TimeTicks first = TimeTicks::Now();
  EXPECT_LE(first, TimeTicks::Now());
}

TEST(TimeDeltaTest, MillisecondConversions) {
  struct Case {
    int64_t us;
    int64_t ms, rounded_up, minutes;
    double ms_f;
  };
  // Each row gives microseconds, then truncated ms, rounded-up ms, truncated minutes and
  // fractional ms; for example, 119999999 us is 119999 ms truncated, 120000 rounded up and 1
  // minute.
  const Case kCases[] = {
      {0, 0, 0, 0, 0.0},
      {1, 0, 1, 0, 0.001},
      {999, 0, 1, 0, 0.999},
      {1000, 1, 1, 0, 1.0},
      {1001, 1, 2, 0, 1.001},
      {-1500, -1, 0, 0, -1.5},
      {119999999, 119999, 120000, 1, 119999.999},
      {-60000000, -60000, -59999, -1, -60000.0},
  };
  for (const Case& c : kCases) {
    const TimeDelta delta = TimeDelta::FromMicroseconds(c.us);
    EXPECT_EQ(c.ms, delta.InMilliseconds()) << c.us;
    EXPECT_EQ(c.rounded_up, delta.InMillisecondsRoundedUp()) << c.us;
    EXPECT_EQ(c.minutes, delta.InMinutes()) << c.us;
    EXPECT_DOUBLE_EQ(c.ms_f, delta.InMillisecondsF()) << c.us;
  }
  EXPECT_EQ(TimeDelta::FromMicroseconds(5000), TimeDelta::FromMilliseconds(5));
}

TEST(TimeTest, FileTimeAndDoubleConversions) {
  const Time epoch = Time::FromFileTime(platform::UInt64ToFileTime(116444736000000000ull));
  // A file time of 116444736000000000 divided by 10 is the 1970 offset, so this Time is the Unix
  // epoch.
  EXPECT_EQ(11644473600000000, epoch.ToInternalValue());
  EXPECT_EQ(116444736000000000ull, platform::FileTimeToUInt64(epoch.ToFileTime()));
  EXPECT_EQ(5, Time::FromFileTime(platform::UInt64ToFileTime(59)).ToInternalValue());

  const Time zero = Time::FromDoubleT(0.0);
  EXPECT_FALSE(zero.is_null());
  EXPECT_EQ(epoch, zero);
  EXPECT_EQ(0.0, zero.ToDoubleT());
  EXPECT_EQ(0.0, Time().ToDoubleT());
  EXPECT_TRUE(Time().is_null());
  EXPECT_EQ(1234567890.5, Time::FromDoubleT(1234567890.5).ToDoubleT());
  EXPECT_EQ(-1.0, Time::FromDoubleT(-1.0).ToDoubleT());
}

TEST(TimeTest, DoubleTimesBeyondTheRangeSaturate) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min() + Time::kTimeTToMicrosecondsOffset;
  const struct {
    double seconds;
    int64_t internal;
  } cases[] = {
      {1e300, kMax},
      {9.3e12, kMax},
      {std::numeric_limits<double>::infinity(), kMax},
      {-1e300, kMin},
      {-9.3e12, kMin},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.internal, Time::FromDoubleT(c.seconds).ToInternalValue()) << c.seconds;
  }
}

TEST(TimeTest, ExplodedRoundTripInUTC) {
  // The fields are in the order year, month, day of week, day of month, and so on: 2009-02-13
  // 23:31:30.123 UTC, which is 1234567890.123 s after 1970.
  const Time::Exploded exploded = {2009, 2, 5, 13, 23, 31, 30, 123};  // a Friday
  const Time time = Time::FromExploded(false, exploded);
  EXPECT_EQ(1234567890.123, time.ToDoubleT());
  Time::Exploded back = {};
  time.Explode(false, &back);
  EXPECT_EQ(2009, back.year);
  EXPECT_EQ(2, back.month);
  EXPECT_EQ(5, back.day_of_week);
  EXPECT_EQ(13, back.day_of_month);
  EXPECT_EQ(23, back.hour);
  EXPECT_EQ(31, back.minute);
  EXPECT_EQ(30, back.second);
  EXPECT_EQ(123, back.millisecond);
}

TEST(TimeTest, InvalidExplodedDatesGiveTheNullTime) {
  // Month 13, February 29 of a non-leap year, hour 24, a month beyond 16 bits and a negative year;
  // each must fail both as local time and as UTC.
  const Time::Exploded kInvalid[] = {
      {2010, 13, 0, 1, 0, 0, 0, 0},    {2010, 2, 0, 29, 0, 0, 0, 0}, {2010, 1, 0, 1, 24, 0, 0, 0},
      {2010, 65537, 0, 1, 0, 0, 0, 0}, {-1, 1, 0, 1, 0, 0, 0, 0},
  };
  for (const Time::Exploded& exploded : kInvalid) {
    EXPECT_TRUE(Time::FromExploded(false, exploded).is_null()) << exploded.month;
    EXPECT_TRUE(Time::FromExploded(true, exploded).is_null()) << exploded.month;
  }
}

TEST(TimeTest, LocalExplodeUsesTheTimeZone) {
  const char* old = getenv("TZ");
  const std::string saved = old ? old : "";
  // In POSIX TZ syntax CST-8 is eight hours ahead of UTC, so 20:30 local is 12:30 UTC on the same
  // day.
  setenv("TZ", "CST-8", 1);
  tzset();
  const Time::Exploded local = {2010, 12, 0, 31, 20, 30, 0, 0};
  const Time time = Time::FromExploded(true, local);
  Time::Exploded utc = {};
  time.Explode(false, &utc);
  EXPECT_EQ(12, utc.hour);
  EXPECT_EQ(31, utc.day_of_month);
  Time::Exploded back = {};
  time.Explode(true, &back);
  EXPECT_EQ(20, back.hour);
  EXPECT_EQ(5, back.day_of_week);  // Friday
  // Restores the earlier TZ, or clears it if none was set, so later tests see the old zone.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// Any count can come back from a stored row: those without a date, down to
// the ends of the range where the file time would overflow, explode to 0.
TEST(TimeTest, ExplodeOfAnUnrepresentableTimeZeroesTheRecord) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  // Every count except -10 lies beyond plus or minus kMax/10 and takes the largest file time. -10
  // gives a negative product, which as an unsigned file time also has no date.
  const int64_t kUnrepresentable[] = {
      -10,
      kMin,
      kMax,
      kMax / 10 + 1,
      -(kMax / 10) - 1,
      Time::FromDoubleT(1e300).ToInternalValue(),
      Time::FromDoubleT(-1e300).ToInternalValue(),
  };
  for (int64_t us : kUnrepresentable) {
    for (bool is_local : {false, true}) {
      // The fields start nonzero, so a record left unwritten would fail the zero checks.
      Time::Exploded exploded = {1, 2, 3, 4, 5, 6, 7, 8};
      Time::FromInternalValue(us).Explode(is_local, &exploded);
      EXPECT_EQ(0, exploded.year) << us;
      EXPECT_EQ(0, exploded.month) << us;
      EXPECT_EQ(0, exploded.millisecond) << us;
    }
  }
  // kMax is past kMax/10, so the all-ones file time comes back.
  EXPECT_EQ(~0ull, platform::FileTimeToUInt64(Time::FromInternalValue(kMax).ToFileTime()));
  // kMax/10 is the largest count whose product by 10 still fits, so it converts exactly.
  EXPECT_EQ((kMax / 10) * 10ull,
            platform::FileTimeToUInt64(Time::FromInternalValue(kMax / 10).ToFileTime()));
}

}  // namespace
}  // namespace base
