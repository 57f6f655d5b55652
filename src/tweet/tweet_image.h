// TweetImage: one picture of a feed item as the image table of wuzo.db keeps
// it: a thumbnail and an original-size image, each with its URL. A value
// record; copies share the bitmaps' pixels.
#ifndef WUZO_TWEET_TWEET_IMAGE_H_
#define WUZO_TWEET_TWEET_IMAGE_H_

#include <cstdint>
#include <string>

#include "gfx_kit/sk_bitmap.h"

struct TweetImage {
  // image_id of the row.
  int32_t id = 0;
  // URL of the thumbnail.
  std::u16string url;
  // The service's id of the image: all 64 bits of the stored value.
  int64_t server_id = 0;
  SkBitmap image;
  std::u16string original_url;
  SkBitmap original_image;
};

#endif  // WUZO_TWEET_TWEET_IMAGE_H_
