// Decodes PNG, JPEG and GIF images (format taken from the data) into 32-bit
// premultiplied bitmaps, flagged opaque when every pixel has alpha 255. A GIF
// gives its first frame. Images of 2^29 pixels or more are refused.
// Reentrant: any thread may decode.
#ifndef WUZO_GFX_KIT_SK_IMAGE_DECODER_H_
#define WUZO_GFX_KIT_SK_IMAGE_DECODER_H_

#include <cstddef>

#include "gfx_kit/sk_bitmap.h"

class SkImageDecoder {
 public:
  enum Format {
    kUnknown_Format,
    kGIF_Format,
    kJPEG_Format,
    kPNG_Format,
  };
  enum Mode {
    kDecodeBounds_Mode,  // only the size is set, no pixels
    kDecodePixels_Mode,
  };

  static Format GetFormat(const void* buffer, size_t size);

  // Decodes `size` bytes into `bitmap`. On failure false and `bitmap` is
  // left as it was. `pref` is a hint; the result is always 32-bit.
  static bool DecodeMemory(const void* buffer, size_t size, SkBitmap* bitmap,
                           SkBitmap::Config pref = SkBitmap::kNo_Config,
                           Mode mode = kDecodePixels_Mode);
  // As DecodeMemory, over the whole file at `path`.
  static bool DecodeFile(const char path[], SkBitmap* bitmap,
                         SkBitmap::Config pref = SkBitmap::kNo_Config,
                         Mode mode = kDecodePixels_Mode);
};

#endif  // WUZO_GFX_KIT_SK_IMAGE_DECODER_H_
