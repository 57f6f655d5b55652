// UploadBuffer: the bytes of a file to upload (a draft's picture, a chat
// picture or voice clip) with the kind of image they hold. Copies share the
// bytes.
#ifndef WUZO_TWEET_UPLOAD_BUFFER_H_
#define WUZO_TWEET_UPLOAD_BUFFER_H_

#include <cstdint>

#include "base/ref_counted_bytes.h"
#include "base/scoped_refptr.h"

struct UploadBuffer {
  enum ImageType : int32_t { kUnknown = 0, kGif = 1, kJpeg = 2, kPng = 3 };

  int32_t image_type = kUnknown;
  // Never null: a new buffer holds a new, empty byte vector.
  scoped_refptr<RefCountedBytes> bytes{new RefCountedBytes};
};

#endif  // WUZO_TWEET_UPLOAD_BUFFER_H_
