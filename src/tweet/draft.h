// Draft and DraftImage: a feed post kept in wuzo.db (tables draft and
// draft_image) until a publishing queue has sent it. Value records.
#ifndef WUZO_TWEET_DRAFT_H_
#define WUZO_TWEET_DRAFT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "gfx_kit/sk_bitmap.h"
#include "tweet/upload_buffer.h"

struct DraftImage {
  int32_t image_id = 0;
  // The service's id once uploaded: all 64 bits of the stored value.
  int64_t server_id = 0;
  // Empty until the picture is uploaded.
  std::u16string url;
  // The picture file's bytes, filled only for a picture still to upload.
  UploadBuffer upload;
  SkBitmap bitmap;
};

struct Draft {
  int32_t draft_id = 0;
  std::u16string content;
  // Id of the post being reposted; empty for a new post.
  std::u16string retweet_objid;
  std::u16string retweet_typeid;
  std::vector<DraftImage> images;
  int32_t group_id = 0;
  bool is_sync = false;
};

#endif  // WUZO_TWEET_DRAFT_H_
