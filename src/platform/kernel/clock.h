// The platform's clocks: the 32-bit millisecond tick counters, the system
// clock (UTC) and the conversions between SYSTEMTIME, FILETIME (100 ns units
// since 1601-01-01 UTC) and local time.
//
// Tick counters count milliseconds of CLOCK_MONOTONIC truncated to 32 bits,
// so they wrap about every 49.7 days, as on the phone. The system clock is
// CLOCK_REALTIME.
//
// Tests can switch the whole process to a virtual clock (UseVirtualClock):
// then neither clock moves unless told to, both the tick count and the system
// time can be set, and timed waits of the kernel layer move time forward when
// nothing else can run. Every function here is thread-safe.
#ifndef WUZO_PLATFORM_CLOCK_H_
#define WUZO_PLATFORM_CLOCK_H_

#include "platform/win_types.h"

// Milliseconds since an arbitrary start; wraps at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();

// The current UTC and local date and time, with the day of the week.
void GetSystemTime(LPSYSTEMTIME system_time);
void GetLocalTime(LPSYSTEMTIME local_time);

// Converts a date and time to a FILETIME. wDayOfWeek is ignored. Returns
// FALSE (last error ERROR_INVALID_PARAMETER) and leaves `file_time` untouched
// unless year is 1601-30827, month 1-12, day within that month (leap years
// counted), hour < 24, minute and second < 60 and milliseconds < 1000.
BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, LPFILETIME file_time);

// Converts a FILETIME to a date and time, day of the week included. Returns
// FALSE (ERROR_INVALID_PARAMETER) for values of 2^63 and above.
BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME system_time);

// Convert between UTC and the local time zone (TZ, as tzset reads it). The
// offset applied is the one in force at the date converted (daylight saving
// included), not the offset of today. FALSE (ERROR_INVALID_PARAMETER) when
// the result would fall outside the FILETIME range.
BOOL FileTimeToLocalFileTime(const FILETIME* file_time, LPFILETIME local_file_time);
BOOL LocalFileTimeToFileTime(const FILETIME* local_file_time, LPFILETIME file_time);

namespace platform {

// FILETIME as one 64-bit count and back.
ULONGLONG FileTimeToUInt64(const FILETIME& file_time);
FILETIME UInt64ToFileTime(ULONGLONG value);

// Switches the process to the virtual clock, starting with tick count
// `start_tick` and system time `start_time`. Calling it again restarts the
// virtual clock at the new values.
void UseVirtualClock(DWORD start_tick, const FILETIME& start_time);

// Switches back to the real clocks.
void UseRealClock();

// True while the virtual clock is on.
bool IsVirtualClock();

// REQUIRES: the virtual clock is on. The virtual time in milliseconds as a
// 64-bit count that never wraps; its low 32 bits are the tick count. Timed
// waits take their deadlines on this scale. Safe with the wait lock held.
ULONGLONG VirtualNowMs();

// REQUIRES: the virtual clock is on. Moves virtual time forward by `ms`, or
// to `now_ms` (no effect when that is not later), moving the tick count and
// the system time together, then wakes every waiter (NotifyWaitersLocked) so
// timed waits re-test their deadlines. The ...Locked form is for callers that
// already hold the wait lock of kernel_object.h; the others take it.
void AdvanceVirtualClock(ULONGLONG ms);
void AdvanceVirtualClockTo(ULONGLONG now_ms);
void AdvanceVirtualClockToLocked(ULONGLONG now_ms);

// REQUIRES: the virtual clock is on. Sets the virtual system time without
// moving the tick count (as when the user changes the phone's clock).
void SetVirtualSystemTime(const FILETIME& system_time);

}  // namespace platform

#endif  // WUZO_PLATFORM_CLOCK_H_
