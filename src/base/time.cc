#include "base/time.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "base/lock.h"
#include "base/logging.h"
#include "platform/kernel/clock.h"

namespace base {

namespace {

constexpr int64_t kMaxMillisecondsOnTicks = 60000;
constexpr int64_t kTickWrapMicroseconds = (int64_t{1} << 32) * 1000;

// The tick clock's rollover state and the anchor of Time::Now. One lock
// guards both, so a reader never pairs new start ticks with an old start
// time (or the reverse) while another thread re-anchors.
struct ClockState {
  base::Lock lock;
  int64_t rollover = 0;  // microseconds of undone wraps
  DWORD last_tick = 0;
  Time start_time;
  TimeTicks start_ticks;
};

ClockState& State() {
  // Never deleted: Now() stays usable from destructors that run at exit.
  static ClockState* state = new ClockState;
  return *state;
}

// REQUIRES: the state's lock is held.
TimeTicks TicksLocked(ClockState& state) {
  const DWORD tick = timeGetTime();
  if (tick < state.last_tick) state.rollover += kTickWrapMicroseconds;
  state.last_tick = tick;
  return TimeTicks::FromInternalValue(static_cast<int64_t>(tick) * 1000 + state.rollover);
}

Time SystemClock() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  FILETIME file_time;
  SystemTimeToFileTime(&now, &file_time);
  return Time::FromFileTime(file_time);
}

// REQUIRES: the state's lock is held.
void AnchorLocked(ClockState& state) {
  state.start_ticks = TicksLocked(state);
  state.start_time = SystemClock();
}

}  // namespace

// static
Time Time::Now() {
  ClockState& state = State();
  base::AutoLock hold(state.lock);
  if (state.start_time.is_null()) AnchorLocked(state);
  TimeDelta elapsed = TicksLocked(state) - state.start_ticks;
  while (elapsed.InMilliseconds() > kMaxMillisecondsOnTicks) {
    AnchorLocked(state);
    elapsed = TicksLocked(state) - state.start_ticks;
  }
  return state.start_time + elapsed;
}

// static
Time Time::FromFileTime(FILETIME file_time) {
  return Time(static_cast<int64_t>(platform::FileTimeToUInt64(file_time)) / 10);
}

FILETIME Time::ToFileTime() const {
  DCHECK(us_ >= 0) << "Time is less than 0, negative values are not representable in FILETIME";
  // A stored time can be any count (rows from builds that took a peer's
  // time unchecked): where the product would overflow, the largest file
  // time stands in, which no date conversion takes.
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max() / 10;
  if (us_ > kLargest || us_ < -kLargest) return platform::UInt64ToFileTime(~ULONGLONG{0});
  return platform::UInt64ToFileTime(static_cast<ULONGLONG>(us_ * 10));
}

// static
Time Time::FromDoubleT(double seconds) {
  // Peers send any number: out of range saturates instead of overflowing,
  // and never below what ToDoubleT can take back.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min() + kTimeTToMicrosecondsOffset;
  const double us = seconds * 1000000 + kTimeTToMicrosecondsOffset;
  if (std::isnan(us)) return Time();
  if (us >= 9223372036854775807.0) return Time(std::numeric_limits<int64_t>::max());
  if (us <= static_cast<double>(kMin)) return Time(kMin);
  return Time(static_cast<int64_t>(us));
}

double Time::ToDoubleT() const {
  if (is_null()) return 0;
  return static_cast<double>(us_ - kTimeTToMicrosecondsOffset) / 1000000;
}

// static
Time Time::FromExploded(bool is_local, const Exploded& exploded) {
  // A field beyond 16 bits would wrap into a valid-looking one.
  for (int field : {exploded.year, exploded.month, exploded.day_of_month, exploded.hour,
                    exploded.minute, exploded.second, exploded.millisecond}) {
    if (field < 0 || field > 0xFFFF) {
      DCHECK(false) << "Unable to convert time";
      return Time();
    }
  }
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(exploded.year);
  st.wMonth = static_cast<WORD>(exploded.month);
  st.wDayOfWeek = static_cast<WORD>(exploded.day_of_week);
  st.wDay = static_cast<WORD>(exploded.day_of_month);
  st.wHour = static_cast<WORD>(exploded.hour);
  st.wMinute = static_cast<WORD>(exploded.minute);
  st.wSecond = static_cast<WORD>(exploded.second);
  st.wMilliseconds = static_cast<WORD>(exploded.millisecond);
  FILETIME file_time;
  if (!SystemTimeToFileTime(&st, &file_time)) {
    DCHECK(false) << "Unable to convert time";
    return Time();
  }
  if (is_local) {
    FILETIME utc;
    if (LocalFileTimeToFileTime(&file_time, &utc)) file_time = utc;
  }
  return FromFileTime(file_time);
}

void Time::Explode(bool is_local, Exploded* exploded) const {
  FILETIME file_time = ToFileTime();
  SYSTEMTIME st;
  bool ok = true;
  if (is_local) {
    FILETIME local;
    ok = FileTimeToLocalFileTime(&file_time, &local);
    file_time = local;
  }
  if (!ok || !FileTimeToSystemTime(&file_time, &st)) {
    DCHECK(false) << "Unable to convert time, don't know why";
    // Zero every field, so no caller formats an unwritten one.
    *exploded = Exploded();
    return;
  }
  exploded->year = st.wYear;
  exploded->month = st.wMonth;
  exploded->day_of_week = st.wDayOfWeek;
  exploded->day_of_month = st.wDay;
  exploded->hour = st.wHour;
  exploded->minute = st.wMinute;
  exploded->second = st.wSecond;
  exploded->millisecond = st.wMilliseconds;
}

// static
TimeTicks TimeTicks::Now() {
  ClockState& state = State();
  base::AutoLock hold(state.lock);
  return TicksLocked(state);
}

}  // namespace base
