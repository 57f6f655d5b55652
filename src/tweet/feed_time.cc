/*
 * Labels a feed item's time. It shows 刚刚 within five minutes of now in either direction, HH:MM on
 * the same local calendar day, and MM-DD HH:MM otherwise. The one-argument form measures against
 * the current time.
 */
#include "tweet/feed_time.h"

#include <cstdio>

namespace tweet {

namespace {

constexpr int64_t kJustNowMinutes = 5;

std::u16string Ascii(const char* text) {
  std::u16string wide;
  // Used only for snprintf's ASCII digits, dashes, colons and space; each byte widens to one
  // UTF-16 unit.
  for (const char* c = text; *c; ++c) wide.push_back(static_cast<char16_t>(*c));
  return wide;
}

}  // namespace

std::u16string FormatFeedTime(base::Time time, base::Time now) {
  base::Time::Exploded then{};
  base::Time::Exploded today{};
  time.Explode(true, &then);
  now.Explode(true, &today);
  base::TimeDelta age = now - time;
  // Taking the absolute age makes a time up to five minutes in the future also read as just now.
  if (age < base::TimeDelta()) age = -age;
  if (age.InMinutes() < kJustNowMinutes) return u"刚刚";
  char text[32];
  // The days are compared using the local exploded fields. For example, Dec 31 23:58 seen at Jan 1
  // 00:10 is 12 minutes old and falls on another day, so it shows "12-31 23:58".
  if (then.year == today.year && then.month == today.month &&
      then.day_of_month == today.day_of_month) {
    std::snprintf(text, sizeof(text), "%02d:%02d", then.hour, then.minute);
  } else {
    std::snprintf(text, sizeof(text), "%02d-%02d %02d:%02d", then.month, then.day_of_month,
                  then.hour, then.minute);
  }
  return Ascii(text);
}

std::u16string FormatFeedTime(base::Time time) { return FormatFeedTime(time, base::Time::Now()); }

}  // namespace tweet
