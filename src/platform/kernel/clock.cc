/*
 * Implements the tick counters, the system time and the SYSTEMTIME, FILETIME and local-time
 * conversions on top of the POSIX clocks, with one process-wide virtual clock that tests can
 * switch on. Readers of time test the virtual clock's atomic flag first. When it is set they read
 * its fields under its mutex; otherwise they query CLOCK_MONOTONIC or CLOCK_REALTIME. Dates go
 * through day counts relative to 1970-01-01, shifted by the days from 1601 to 1970 to reach
 * FILETIME's epoch. Advancing the virtual clock takes the kernel wait lock before the clock's own
 * mutex, then wakes waiters so that timed waits re-test their deadlines.
 */
#include "platform/kernel/clock.h"

#include <time.h>

#include <atomic>
#include <mutex>

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"

namespace {

constexpr int64_t kTicksPerMs = 10000;  // FILETIME units per millisecond
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysFrom1601To1970 = 134774;
// This is 11644473600 seconds. RealSystemTime adds it to Unix seconds, and LocalOffsetSecondsAt
// subtracts it to build a time_t.
constexpr int64_t kUnixEpochSeconds = kDaysFrom1601To1970 * kSecondsPerDay;
// 2^63-1 is the largest value the conversions accept. FileTimeToSystemTime turns it into
// 30828-09-14 02:48:05.477, and keeping values at or below it keeps their int64_t casts
// non-negative.
constexpr ULONGLONG kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

// now_ms and system_time are read and written only under lock. on is atomic so that readers can
// test it without the mutex and lock only when it is set.
struct VirtualClock {
  std::mutex lock;
  std::atomic<bool> on{false};
  // It is 64-bit, so it does not wrap; CurrentTick truncates it to 32 bits.
  ULONGLONG now_ms = 0;
  ULONGLONG system_time = 0;  // FILETIME units at now_ms
};

VirtualClock& Virtual() {
  // The object is never deleted, so it stays usable while static objects are being destroyed.
  static VirtualClock* clock = new VirtualClock;
  return *clock;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are counted from March so that a leap day falls at the end of a year; January and
  // February belong to the year before.
  year -= month <= 2;
  // era is the 400-year cycle of 146097 days, rounded toward minus infinity for negative years.
  // For 1970-01-01, year becomes 1969, era 4, year_of_era 369, day_of_year 306 and day_of_era
  // 135080, and 4*146097 + 135080 - 719468 = 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// Inverse of DaysFromCivil.
void CivilFromDays(int64_t days, int64_t* year, int* month, int* day) {
  // For days 0 this gives era 4, day_of_era 135080, year_of_era 369, day_of_year 306 and mp 10.
  // The result is day 1, month 1 and year 369 + 1600 + 1 = 1970.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // mp counts months from March, with 0 for March and 10 for January.
  const int64_t mp = (5 * day_of_year + 2) / 153;
  *day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = year_of_era + era * 400 + (*month <= 2);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1-12; SystemTimeToFileTime checks this before calling.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

ULONGLONG RealSystemTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // tv_nsec / 100 turns nanoseconds into 100 ns ticks and drops the remainder.
  return static_cast<ULONGLONG>((ts.tv_sec + kUnixEpochSeconds) * kTicksPerSecond +
                                ts.tv_nsec / 100);
}

ULONGLONG CurrentSystemTime() {
  VirtualClock& clock = Virtual();
  // The acquire load pairs with the release store in UseVirtualClock, so once on reads true the
  // start values are in place. The fields are still read under lock because the advance and set
  // functions change them.
  if (clock.on.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(clock.lock);
    return clock.system_time;
  }
  return RealSystemTime();
}

DWORD CurrentTick() {
  VirtualClock& clock = Virtual();
  if (clock.on.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(clock.lock);
    // Truncating to DWORD gives the 32-bit wrap: a now_ms of 4294967312 reads as 16.
    return static_cast<DWORD>(clock.now_ms);
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<DWORD>(static_cast<ULONGLONG>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

// The local time zone's offset from UTC, in seconds, at the instant `utc`
// (FILETIME units).
int64_t LocalOffsetSecondsAt(ULONGLONG utc) {
  // With TZ unset, every tzset() frees and copies the C library's saved
  // zone name. The library serialises that with a lock of its own, which
  // the thread checker cannot see; one of ours makes the order visible.
  static std::mutex zone_lock;
  std::lock_guard<std::mutex> hold(zone_lock);
  // tzset runs on every call, so a TZ change made since the last call takes effect.
  tzset();
  // Sub-second ticks are dropped because the offset is in whole seconds.
  time_t t = static_cast<time_t>(static_cast<int64_t>(utc / kTicksPerSecond) - kUnixEpochSeconds);
  tm parts;
  // If localtime_r fails, the offset is 0 and the conversion leaves the value as UTC.
  if (!localtime_r(&t, &parts)) return 0;
  // tm_gmtoff is positive east of UTC, for example 28800 under CST-8.
  return parts.tm_gmtoff;
}

bool AddSeconds(ULONGLONG value, int64_t seconds, ULONGLONG* result) {
  const int64_t delta = seconds * kTicksPerSecond;
  // This rejects results below zero: value 0 with seconds -28800 fails here.
  if (delta < 0 && value < static_cast<ULONGLONG>(-delta)) return false;
  const ULONGLONG sum = value + static_cast<ULONGLONG>(delta);
  // Results above 2^63-1 are outside the FILETIME range that the conversions accept.
  if (sum > kMaxFileTime) return false;
  *result = sum;
  return true;
}

}  // namespace

DWORD timeGetTime() { return CurrentTick(); }

DWORD GetTickCount() { return CurrentTick(); }

void GetSystemTime(LPSYSTEMTIME system_time) {
  const FILETIME now = platform::UInt64ToFileTime(CurrentSystemTime());
  FileTimeToSystemTime(&now, system_time);
}

void GetLocalTime(LPSYSTEMTIME local_time) {
  const FILETIME now = platform::UInt64ToFileTime(CurrentSystemTime());
  FILETIME local;
  // If the conversion fails, the local time shown is the UTC time.
  if (!FileTimeToLocalFileTime(&now, &local)) local = now;
  FileTimeToSystemTime(&local, local_time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, LPFILETIME file_time) {
  const SYSTEMTIME& st = *system_time;
  // The upper limit keeps the result at or below kMaxFileTime: 30827-12-31 23:59:59.999 lies
  // before 30828-09-14. Leap days come from DaysInMonth, and wDayOfWeek is not checked.
  const bool valid = st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 &&
                     st.wDay >= 1 && st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 &&
                     st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // This gives days since 1601-01-01; for 1601-01-01, -134774 + 134774 = 0.
  const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysFrom1601To1970;
  const int64_t seconds = days * kSecondsPerDay + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
  *file_time = platform::UInt64ToFileTime(
      static_cast<ULONGLONG>(seconds * kTicksPerSecond + st.wMilliseconds * kTicksPerMs));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME system_time) {
  const ULONGLONG value = platform::FileTimeToUInt64(*file_time);
  if (value > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Because value is at most 2^63-1, the cast stays non-negative; ticks below a millisecond are
  // dropped.
  const int64_t total_ms = static_cast<int64_t>(value / kTicksPerMs);
  const int64_t seconds = total_ms / 1000;
  const int64_t days = seconds / kSecondsPerDay;
  const int64_t second_of_day = seconds % kSecondsPerDay;
  int64_t year;
  int month, day;
  CivilFromDays(days - kDaysFrom1601To1970, &year, &month, &day);
  system_time->wYear = static_cast<WORD>(year);
  system_time->wMonth = static_cast<WORD>(month);
  // 1601-01-01 was a Monday (day 1; Sunday is 0).
  system_time->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  system_time->wDay = static_cast<WORD>(day);
  system_time->wHour = static_cast<WORD>(second_of_day / 3600);
  system_time->wMinute = static_cast<WORD>(second_of_day / 60 % 60);
  system_time->wSecond = static_cast<WORD>(second_of_day % 60);
  system_time->wMilliseconds = static_cast<WORD>(total_ms % 1000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* file_time, LPFILETIME local_file_time) {
  const ULONGLONG utc = platform::FileTimeToUInt64(*file_time);
  ULONGLONG local;
  // The offset is taken at the UTC instant itself, so a July date gets the daylight offset even in
  // winter.
  if (utc > kMaxFileTime || !AddSeconds(utc, LocalOffsetSecondsAt(utc), &local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *local_file_time = platform::UInt64ToFileTime(local);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local_file_time, LPFILETIME file_time) {
  const ULONGLONG local = platform::FileTimeToUInt64(*local_file_time);
  // The offset depends on the UTC instant we are looking for: guess it from
  // the local value, then correct it once with the offset at the guess.
  ULONGLONG guess, utc;
  // In EST5EDT, local 2010-07-15 08:00 read as UTC gives an offset of -4 h and a guess of 12:00.
  // The offset at 12:00 is also -4 h, so utc is 12:00. Only near a transition do the two offsets
  // differ, and the second one wins.
  if (local > kMaxFileTime || !AddSeconds(local, -LocalOffsetSecondsAt(local), &guess) ||
      !AddSeconds(local, -LocalOffsetSecondsAt(guess), &utc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *file_time = platform::UInt64ToFileTime(utc);
  return TRUE;
}

namespace platform {

ULONGLONG FileTimeToUInt64(const FILETIME& file_time) {
  return (static_cast<ULONGLONG>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
}

FILETIME UInt64ToFileTime(ULONGLONG value) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(value);
  result.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return result;
}

void UseVirtualClock(DWORD start_tick, const FILETIME& start_time) {
  VirtualClock& clock = Virtual();
  // The fields are set under lock before the flag is release-stored. Calling this again resets
  // both values.
  std::lock_guard<std::mutex> hold(clock.lock);
  clock.now_ms = start_tick;
  clock.system_time = FileTimeToUInt64(start_time);
  clock.on.store(true, std::memory_order_release);
}

// Only the flag changes; the fields keep their values until the next UseVirtualClock.
void UseRealClock() { Virtual().on.store(false, std::memory_order_release); }

bool IsVirtualClock() { return Virtual().on.load(std::memory_order_acquire); }

ULONGLONG VirtualNowMs() {
  VirtualClock& clock = Virtual();
  // This takes only the clock's mutex, so it can run while the wait lock is held, as in a wait
  // predicate.
  std::lock_guard<std::mutex> hold(clock.lock);
  return clock.now_ms;
}

void AdvanceVirtualClock(ULONGLONG ms) {
  std::lock_guard<std::mutex> hold(WaitLock());
  // Holding the wait lock across the read and the advance keeps another advance from slipping in
  // between them.
  AdvanceVirtualClockToLocked(VirtualNowMs() + ms);
}

void AdvanceVirtualClockTo(ULONGLONG now_ms) {
  std::lock_guard<std::mutex> hold(WaitLock());
  AdvanceVirtualClockToLocked(now_ms);
}

void AdvanceVirtualClockToLocked(ULONGLONG now_ms) {
  VirtualClock& clock = Virtual();
  {
    std::lock_guard<std::mutex> hold(clock.lock);
    // Time does not move back, and an equal or earlier target wakes nobody.
    if (now_ms <= clock.now_ms) return;
    // The system time moves by the same span; 32 ms adds 320000 ticks.
    clock.system_time += (now_ms - clock.now_ms) * kTicksPerMs;
    clock.now_ms = now_ms;
  }
  // This runs after clock.lock is released, with the caller still holding the wait lock that
  // NotifyWaitersLocked expects.
  NotifyWaitersLocked();
}

void SetVirtualSystemTime(const FILETIME& system_time) {
  VirtualClock& clock = Virtual();
  std::lock_guard<std::mutex> hold(clock.lock);
  // now_ms stays as it is, and later advances add to this new value.
  clock.system_time = FileTimeToUInt64(system_time);
}

}  // namespace platform
