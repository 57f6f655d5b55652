/*
 * Checks FormatFeedTime's labels. A time less than five minutes either side of now gets the
 * just-now label, even across midnight. Otherwise a time on now's calendar day shows as HH:MM, and
 * any other day shows as MM-DD HH:MM.
 */
#include "tweet/feed_time.h"

#include "gtest/gtest.h"

namespace tweet {
namespace {

base::Time Local(int year, int month, int day, int hour, int minute, int second = 0) {
  // Day of week is left 0. Passing true to FromExploded reads the fields as local time, so the
  // expected clock strings hold in any time zone.
  base::Time::Exploded e{year, month, 0, day, hour, minute, second, 0};
  return base::Time::FromExploded(true, e);
}

TEST(FeedTimeTest, LabelsByAgeAndDay) {
  const base::Time noon = Local(2026, 3, 14, 12, 0);
  struct Case {
    const char* what;
    base::Time time;
    base::Time now;
    std::u16string label;
  };
  // Exactly five minutes in either direction is already outside the just-now window. The year-old
  // case shows the date form even when month and day match.
  const Case cases[] = {
      {"4:59 old", noon - base::TimeDelta::FromSeconds(299), noon, u"刚刚"},
      {"3 minutes ahead", noon + base::TimeDelta::FromMinutes(3), noon, u"刚刚"},
      {"exactly 5 minutes old", noon - base::TimeDelta::FromMinutes(5), noon, u"11:55"},
      {"5 minutes ahead", noon + base::TimeDelta::FromMinutes(5), noon, u"12:05"},
      {"early today", Local(2026, 3, 14, 0, 7), noon, u"00:07"},
      {"yesterday 23:58 at 00:02", Local(2026, 3, 13, 23, 58), Local(2026, 3, 14, 0, 2), u"刚刚"},
      {"yesterday 23:58 at 00:10", Local(2026, 3, 13, 23, 58), Local(2026, 3, 14, 0, 10),
       u"03-13 23:58"},
      {"same day a year before", Local(2025, 3, 14, 9, 5), noon, u"03-14 09:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.label, FormatFeedTime(c.time, c.now)) << c.what;
}

}  // namespace
}  // namespace tweet
