// Dates for the tests of the clock and of what is built on it.
#ifndef WUZO_PLATFORM_CLOCK_TEST_UTIL_H_
#define WUZO_PLATFORM_CLOCK_TEST_UTIL_H_

#include <gtest/gtest.h>

#include "platform/kernel/clock.h"

namespace platform {

// The SYSTEMTIME of the given fields; the day of the week is left 0.
inline SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0,
                                 int second = 0, int ms = 0) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}

// The FILETIME of `st`; fails the calling test if `st` is not a valid time.
inline FILETIME FileTimeOf(const SYSTEMTIME& st) {
  FILETIME ft = {};
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return ft;
}

// The FILETIME of the given fields.
inline FILETIME MakeFileTime(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0, int ms = 0) {
  return FileTimeOf(MakeSystemTime(year, month, day, hour, minute, second, ms));
}

}  // namespace platform

#endif  // WUZO_PLATFORM_CLOCK_TEST_UTIL_H_
