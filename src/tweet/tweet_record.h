// TweetRecord: one feed item as the feed item view shows it: its author,
// time, pictures, tag and counts. A value record; a new one has its numbers
// zero, its texts and author empty and no pictures. Copies share the
// bitmaps' pixels.
#ifndef WUZO_TWEET_TWEET_RECORD_H_
#define WUZO_TWEET_TWEET_RECORD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/time.h"
#include "contact/contact.h"
#include "tweet/tweet_image.h"

struct TweetRecord {
  // 0 when the item is not stored here: its pictures are fetched by URL.
  int64_t id = 0;
  WuzoUser author;
  std::vector<TweetImage> images;
  // Shown in a green box when not empty.
  std::u16string tag;
  int32_t like_count = 0;
  base::Time time;
  int32_t comment_count = 0;
};

#endif  // WUZO_TWEET_TWEET_RECORD_H_
