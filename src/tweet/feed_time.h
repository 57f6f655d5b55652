// The time label of a feed item: "刚刚" (just now) within five minutes either
// way, the clock time for an item of today, else month, day and clock time.
// Pure functions; any thread.
#ifndef WUZO_TWEET_FEED_TIME_H_
#define WUZO_TWEET_FEED_TIME_H_

#include <string>

#include "base/time.h"

namespace tweet {

// The label of an item of `time`, seen at `now`. Dates compare in local time.
std::u16string FormatFeedTime(base::Time time, base::Time now);

// The label of an item of `time`, seen now.
std::u16string FormatFeedTime(base::Time time);

}  // namespace tweet

#endif  // WUZO_TWEET_FEED_TIME_H_
