// Time: an absolute wall-clock instant, microseconds since 1601-01-01 UTC
// (the platform's file-time epoch); 0 is the null time.
// TimeDelta: a signed interval in microseconds.
// TimeTicks: a monotonic clock in microseconds built on the platform's 32-bit
// millisecond tick counter with its wrap-around undone (it never goes back
// as long as it is read at least once every 49.7 days).
//
// Time::Now runs on the tick clock and re-reads the system clock at the first
// call and whenever more than 60000 ms of ticks have passed since the last
// reading, so a changed system clock shows within a minute. All three types
// are values; Now() is safe on every thread.
#ifndef WUZO_BASE_TIME_H_
#define WUZO_BASE_TIME_H_

#include <cstdint>

#include "platform/win_types.h"

namespace base {

class TimeDelta {
 public:
  TimeDelta() = default;

  static TimeDelta FromMicroseconds(int64_t us) { return TimeDelta(us); }
  static TimeDelta FromMilliseconds(int64_t ms) { return TimeDelta(ms * 1000); }
  static TimeDelta FromSeconds(int64_t s) { return TimeDelta(s * 1000000); }
  static TimeDelta FromMinutes(int64_t minutes) { return TimeDelta(minutes * 60000000); }

  // Truncated toward zero.
  int64_t InMinutes() const { return delta_ / 60000000; }
  int64_t InSeconds() const { return delta_ / 1000000; }
  int64_t InMilliseconds() const { return delta_ / 1000; }
  // A positive remainder rounds up: 1 us gives 1, 1000 us gives 1.
  int64_t InMillisecondsRoundedUp() const { return (delta_ + 999) / 1000; }
  double InMillisecondsF() const { return static_cast<double>(delta_) * 0.001; }
  int64_t InMicroseconds() const { return delta_; }
  int64_t ToInternalValue() const { return delta_; }

  TimeDelta operator+(TimeDelta other) const { return TimeDelta(delta_ + other.delta_); }
  TimeDelta operator-(TimeDelta other) const { return TimeDelta(delta_ - other.delta_); }
  TimeDelta& operator+=(TimeDelta other) {
    delta_ += other.delta_;
    return *this;
  }
  TimeDelta& operator-=(TimeDelta other) {
    delta_ -= other.delta_;
    return *this;
  }
  TimeDelta operator-() const { return TimeDelta(-delta_); }

  bool operator==(TimeDelta other) const { return delta_ == other.delta_; }
  bool operator!=(TimeDelta other) const { return delta_ != other.delta_; }
  bool operator<(TimeDelta other) const { return delta_ < other.delta_; }
  bool operator<=(TimeDelta other) const { return delta_ <= other.delta_; }
  bool operator>(TimeDelta other) const { return delta_ > other.delta_; }
  bool operator>=(TimeDelta other) const { return delta_ >= other.delta_; }

 private:
  explicit TimeDelta(int64_t us) : delta_(us) {}

  int64_t delta_ = 0;
};

class Time {
 public:
  // A broken-down date, in local time or UTC.
  struct Exploded {
    int year;          // four digits
    int month;         // 1-12
    int day_of_week;   // 0 = Sunday
    int day_of_month;  // 1-31
    int hour;          // 0-23
    int minute;        // 0-59
    int second;        // 0-59
    int millisecond;   // 0-999
  };

  // Microseconds from 1601-01-01 to 1970-01-01.
  static constexpr int64_t kTimeTToMicrosecondsOffset = 11644473600000000LL;

  Time() = default;  // the null time

  // The current time.
  static Time Now();

  static Time FromInternalValue(int64_t us) { return Time(us); }
  int64_t ToInternalValue() const { return us_; }
  bool is_null() const { return us_ == 0; }

  // File time (100 ns units since 1601) / 10, truncated.
  static Time FromFileTime(FILETIME file_time);
  // Microseconds x 10. A negative time fails a debug check and is returned
  // all the same; one whose product does not fit in 64 bits gives the
  // largest file time.
  FILETIME ToFileTime() const;

  // Seconds since 1970-01-01 UTC; 0.0 is 1970, not the null time. A time
  // beyond what a Time holds saturates; NaN gives the null time.
  static Time FromDoubleT(double seconds);
  // The null time gives 0.
  double ToDoubleT() const;

  // From a broken-down date in local time (is_local) or UTC. An invalid date
  // (month 13, February 30, ...) gives the null time.
  static Time FromExploded(bool is_local, const Exploded& exploded);
  // To a broken-down date in local time (is_local) or UTC. When the time
  // cannot be converted every field is set to 0.
  void Explode(bool is_local, Exploded* exploded) const;

  Time operator+(TimeDelta delta) const { return Time(us_ + delta.InMicroseconds()); }
  Time operator-(TimeDelta delta) const { return Time(us_ - delta.InMicroseconds()); }
  TimeDelta operator-(Time other) const { return TimeDelta::FromMicroseconds(us_ - other.us_); }
  Time& operator+=(TimeDelta delta) {
    us_ += delta.InMicroseconds();
    return *this;
  }
  Time& operator-=(TimeDelta delta) {
    us_ -= delta.InMicroseconds();
    return *this;
  }

  bool operator==(Time other) const { return us_ == other.us_; }
  bool operator!=(Time other) const { return us_ != other.us_; }
  bool operator<(Time other) const { return us_ < other.us_; }
  bool operator<=(Time other) const { return us_ <= other.us_; }
  bool operator>(Time other) const { return us_ > other.us_; }
  bool operator>=(Time other) const { return us_ >= other.us_; }

 private:
  explicit Time(int64_t us) : us_(us) {}

  int64_t us_ = 0;
};

class TimeTicks {
 public:
  TimeTicks() = default;

  // The current tick count.
  static TimeTicks Now();

  static TimeTicks FromInternalValue(int64_t us) { return TimeTicks(us); }
  int64_t ToInternalValue() const { return ticks_; }
  bool is_null() const { return ticks_ == 0; }

  TimeTicks operator+(TimeDelta delta) const { return TimeTicks(ticks_ + delta.InMicroseconds()); }
  TimeTicks operator-(TimeDelta delta) const { return TimeTicks(ticks_ - delta.InMicroseconds()); }
  TimeDelta operator-(TimeTicks other) const {
    return TimeDelta::FromMicroseconds(ticks_ - other.ticks_);
  }

  bool operator==(TimeTicks other) const { return ticks_ == other.ticks_; }
  bool operator!=(TimeTicks other) const { return ticks_ != other.ticks_; }
  bool operator<(TimeTicks other) const { return ticks_ < other.ticks_; }
  bool operator<=(TimeTicks other) const { return ticks_ <= other.ticks_; }
  bool operator>(TimeTicks other) const { return ticks_ > other.ticks_; }
  bool operator>=(TimeTicks other) const { return ticks_ >= other.ticks_; }

 private:
  explicit TimeTicks(int64_t us) : ticks_(us) {}

  int64_t ticks_ = 0;
};

}  // namespace base

#endif  // WUZO_BASE_TIME_H_
