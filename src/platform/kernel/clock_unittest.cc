/*
 * Checks the clock layer: conversions against known values, rejection of bad fields, round trips
 * with the day of the week, the top of the FILETIME range, and local conversions under fixed
 * zones. It also checks concurrent local-time lookups with TZ unset, and both the real and the
 * virtual clocks. Zone-dependent tests set TZ through ScopedTimeZone, which restores it and reruns
 * tzset when it goes out of scope. Virtual-clock tests use a fixture whose TearDown switches back
 * to the real clocks, so that a test asserting real clocks does not depend on test order.
 */
#include "platform/kernel/clock.h"

#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/clock_test_util.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"

namespace {

using platform::MakeSystemTime;

// This fails the calling test and returns 0 when st is invalid.
ULONGLONG ToFileTime(const SYSTEMTIME& st) {
  return platform::FileTimeToUInt64(platform::FileTimeOf(st));
}

TEST(ClockTest, SystemTimeToFileTimeKnownValues) {
  EXPECT_EQ(0u, ToFileTime(MakeSystemTime(1601, 1, 1)));
  // 11644473600 seconds from 1601 to 1970 times 10^7 ticks per second. In the next case, 123 ms
  // adds 1230000 ticks.
  EXPECT_EQ(116444736000000000u, ToFileTime(MakeSystemTime(1970, 1, 1)));
  // 2009-02-13 23:31:30 UTC is Unix time 1234567890.
  EXPECT_EQ((1234567890ull + 11644473600ull) * 10000000 + 1230000,
            ToFileTime(MakeSystemTime(2009, 2, 13, 23, 31, 30, 123)));
}

TEST(ClockTest, SystemTimeToFileTimeRejectsInvalidFields) {
  // 2009 is not a leap year, 1900 is a century year and not a leap year, and 1600 and 30828 lie
  // outside the year range. Each other entry breaks one field limit.
  const SYSTEMTIME kInvalid[] = {
      MakeSystemTime(2010, 13, 1),
      MakeSystemTime(2010, 0, 1),
      MakeSystemTime(2010, 1, 0),
      MakeSystemTime(2010, 1, 32),
      MakeSystemTime(2010, 4, 31),
      MakeSystemTime(2009, 2, 29),
      MakeSystemTime(1900, 2, 29),
      MakeSystemTime(2010, 1, 1, 24),
      MakeSystemTime(2010, 1, 1, 0, 60),
      MakeSystemTime(2010, 1, 1, 0, 0, 60),
      MakeSystemTime(2010, 1, 1, 0, 0, 0, 1000),
      MakeSystemTime(1600, 12, 31),
      MakeSystemTime(30828, 1, 1),
  };
  for (const SYSTEMTIME& st : kInvalid) {
    // Sentinel words show that a failed call leaves the output untouched.
    FILETIME ft = {123, 456};
    // Clearing the last error shows that the failure itself set ERROR_INVALID_PARAMETER.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft))
        << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour << ":" << st.wMinute
        << ":" << st.wSecond << "." << st.wMilliseconds;
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(123u, ft.dwLowDateTime);
    EXPECT_EQ(456u, ft.dwHighDateTime);
  }
  // 2000 is divisible by 400 and so a leap year; the last entry is the latest instant accepted.
  const SYSTEMTIME kValid[] = {MakeSystemTime(2000, 2, 29), MakeSystemTime(2012, 2, 29),
                               MakeSystemTime(2010, 4, 30),
                               MakeSystemTime(30827, 12, 31, 23, 59, 59, 999)};
  for (const SYSTEMTIME& st : kValid) {
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth;
  }
}

TEST(ClockTest, FileTimeToSystemTimeRoundTripsWithDayOfWeek) {
  struct Case {
    SYSTEMTIME time;
    WORD day_of_week;
  };
  // 1601-01-01 being a Monday anchors the (days + 1) % 7 formula; the other cases check it far
  // from that date.
  const Case kCases[] = {
      {MakeSystemTime(1601, 1, 1), 1},                      // Monday
      {MakeSystemTime(1970, 1, 1), 4},                      // Thursday
      {MakeSystemTime(2000, 2, 29, 12, 34, 56, 789), 2},    // Tuesday
      {MakeSystemTime(2026, 12, 14, 5, 7, 54), 1},          // Monday
      {MakeSystemTime(30827, 12, 31, 23, 59, 59, 999), 5},  // Friday
  };
  for (const Case& c : kCases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(c.time.wYear, back.wYear);
    EXPECT_EQ(c.time.wMonth, back.wMonth);
    EXPECT_EQ(c.time.wDay, back.wDay);
    EXPECT_EQ(c.time.wHour, back.wHour);
    EXPECT_EQ(c.time.wMinute, back.wMinute);
    EXPECT_EQ(c.time.wSecond, back.wSecond);
    EXPECT_EQ(c.time.wMilliseconds, back.wMilliseconds);
    EXPECT_EQ(c.day_of_week, back.wDayOfWeek) << c.time.wYear;
  }
}

TEST(ClockTest, FileTimeToSystemTimeRange) {
  // 2^63-1 is the largest accepted value, and 2^63 below must be rejected.
  FILETIME largest = platform::UInt64ToFileTime(0x7FFFFFFFFFFFFFFFull);
  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&largest, &st));
  EXPECT_EQ(30828, st.wYear);
  EXPECT_EQ(9, st.wMonth);
  EXPECT_EQ(14, st.wDay);
  EXPECT_EQ(2, st.wHour);
  EXPECT_EQ(48, st.wMinute);
  EXPECT_EQ(5, st.wSecond);
  EXPECT_EQ(477, st.wMilliseconds);
  FILETIME too_large = platform::UInt64ToFileTime(0x8000000000000000ull);
  EXPECT_FALSE(FileTimeToSystemTime(&too_large, &st));
}

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
 public:
  // The old value is copied because setenv may invalidate the pointer that getenv returned.
  explicit ScopedTimeZone(const char* tz) {
    const char* old = getenv("TZ");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_old_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_old_ = false;
  std::string old_;
};

TEST(ClockTest, LocalFileTimeUsesTheOffsetInForceAtTheDate) {
  // In this POSIX zone, standard time is five hours behind UTC, and daylight time runs from the
  // second Sunday of March to the first Sunday of November. The third case crosses back into the
  // previous year and keeps its milliseconds.
  ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  struct Case {
    SYSTEMTIME utc;
    SYSTEMTIME local;
  };
  const Case kCases[] = {
      {MakeSystemTime(2010, 1, 15, 12), MakeSystemTime(2010, 1, 15, 7)},  // standard time, -5 h
      {MakeSystemTime(2010, 7, 15, 12), MakeSystemTime(2010, 7, 15, 8)},  // daylight time, -4 h
      {MakeSystemTime(2010, 1, 1, 3, 0, 0, 250), MakeSystemTime(2009, 12, 31, 22, 0, 0, 250)},
  };
  for (const Case& c : kCases) {
    const FILETIME utc = platform::UInt64ToFileTime(ToFileTime(c.utc));
    FILETIME local, back;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(ToFileTime(c.local), platform::FileTimeToUInt64(local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    // The round trip checks the two-step offset correction in LocalFileTimeToFileTime.
    EXPECT_EQ(platform::FileTimeToUInt64(utc), platform::FileTimeToUInt64(back));
  }
}

TEST(ClockTest, LocalFileTimeOutsideTheRangeFails) {
  // CST-8 is eight hours ahead of UTC under the POSIX sign rule. Local 0 would need a UTC time
  // eight hours before 1601, so that conversion fails, while UTC 0 becomes 8 * 3600 * 10^7 ticks
  // local.
  ScopedTimeZone zone("CST-8");
  FILETIME earliest = platform::UInt64ToFileTime(0), out;
  SetLastError(0);
  EXPECT_FALSE(LocalFileTimeToFileTime(&earliest, &out));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  ASSERT_TRUE(FileTimeToLocalFileTime(&earliest, &out));
  EXPECT_EQ(8ull * 3600 * 10000000, platform::FileTimeToUInt64(out));
}

// Worker threads take the local time while the UI thread does (a log line's
// stamp, a clock in the status bar). With TZ unset each look reloads the
// zone; the thread checker must see those in order.
TEST(ClockTest, LocalTimeFromSeveralThreadsAtOnceAgrees) {
  const char* tz = getenv("TZ");
  // The value is copied before unsetenv, which may invalidate the pointer.
  const std::string old = tz ? tz : "";
  unsetenv("TZ");
  const FILETIME utc = platform::UInt64ToFileTime(ToFileTime(MakeSystemTime(2010, 7, 15, 12)));
  FILETIME expected;
  // The expected value comes from a single thread first; each of the 4 threads must then match it
  // 100 times.
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &expected));
  std::atomic<int> disagreements{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        FILETIME local;
        if (!FileTimeToLocalFileTime(&utc, &local) ||
            platform::FileTimeToUInt64(local) != platform::FileTimeToUInt64(expected))
          ++disagreements;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // TZ is set again only if it was set before; tzset runs in either case.
  if (tz) setenv("TZ", old.c_str(), 1);
  tzset();
  EXPECT_EQ(0, disagreements.load());
}

TEST(ClockTest, RealClocksMove) {
  ASSERT_FALSE(platform::IsVirtualClock());
  SYSTEMTIME now;
  GetSystemTime(&now);
  EXPECT_GE(now.wYear, 2024);
  const DWORD first = GetTickCount();
  const DWORD second = timeGetTime();
  // The unsigned difference stays correct even if the tick count wraps between the two reads.
  EXPECT_LT(second - first, 1000u);
}

class VirtualClockTest : public testing::Test {
 protected:
  void SetUp() override {
    // The start is 2010-06-01 08:00 UTC, a Tuesday.
    start_ = platform::UInt64ToFileTime(ToFileTime(MakeSystemTime(2010, 6, 1, 8)));
  }
  void TearDown() override { platform::UseRealClock(); }

  FILETIME start_;
};

TEST_F(VirtualClockTest, TickCountWrapsAndSystemTimeFollows) {
  // The start is 16 ms below 2^32. Adding 32 gives 4294967312 = 2^32 + 16, so the tick reads 16
  // and the system time 08:00:00.032.
  platform::UseVirtualClock(4294967280u, start_);
  EXPECT_TRUE(platform::IsVirtualClock());
  EXPECT_EQ(4294967280u, GetTickCount());
  EXPECT_EQ(4294967280u, timeGetTime());
  platform::AdvanceVirtualClock(32);
  EXPECT_EQ(16u, GetTickCount());
  EXPECT_EQ(16u, timeGetTime());
  EXPECT_EQ(4294967312ull, platform::VirtualNowMs());
  SYSTEMTIME now;
  GetSystemTime(&now);
  EXPECT_EQ(8, now.wHour);
  EXPECT_EQ(32, now.wMilliseconds);
  // Time never goes back.
  platform::AdvanceVirtualClockTo(100);
  EXPECT_EQ(4294967312ull, platform::VirtualNowMs());
}

TEST_F(VirtualClockTest, SystemTimeCanBeSetWithoutMovingTicks) {
  platform::UseVirtualClock(1000, start_);
  const FILETIME later =
      platform::UInt64ToFileTime(ToFileTime(MakeSystemTime(2011, 3, 4, 5, 6, 7)));
  platform::SetVirtualSystemTime(later);
  EXPECT_EQ(1000u, GetTickCount());
  SYSTEMTIME now;
  GetSystemTime(&now);
  EXPECT_EQ(2011, now.wYear);
  EXPECT_EQ(3, now.wMonth);
  EXPECT_EQ(7, now.wSecond);
  // 61000 ms is 1 min 1 s, taking 05:06:07 to 05:07:08.
  platform::AdvanceVirtualClock(61000);
  GetSystemTime(&now);
  EXPECT_EQ(8, now.wSecond);
  EXPECT_EQ(7, now.wMinute);
}

TEST_F(VirtualClockTest, LocalTimeFollowsTheVirtualSystemTime) {
  ScopedTimeZone zone("CST-8");
  // 08:00 UTC plus 8 h is 16:00 local, and 2 is Tuesday with Sunday as 0.
  platform::UseVirtualClock(0, start_);
  SYSTEMTIME local;
  GetLocalTime(&local);
  EXPECT_EQ(2010, local.wYear);
  EXPECT_EQ(16, local.wHour);
  EXPECT_EQ(2, local.wDayOfWeek);  // Tuesday
}

TEST_F(VirtualClockTest, AdvancingWakesWaiters) {
  platform::UseVirtualClock(0, start_);
  bool woke = false;
  std::thread waiter([&woke] {
    std::unique_lock<std::mutex> hold(platform::WaitLock());
    // The predicate takes only the clock's mutex, so it is allowed under the wait lock. If the
    // advance runs first, the predicate is true at once and the wait returns.
    platform::WaitCondition().wait(hold, [] { return platform::VirtualNowMs() >= 5000; });
    woke = true;
  });
  platform::AdvanceVirtualClockTo(5000);
  waiter.join();
  EXPECT_TRUE(woke);
  // The tick count follows the advance to 5000.
  EXPECT_EQ(5000u, GetTickCount());
}

}  // namespace
