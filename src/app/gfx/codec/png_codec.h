// PNG decoding into the kit's 32-bit premultiplied bitmaps, over libpng's
// progressive reader. Reentrant: the decoder's state lives on the caller's
// stack.
#ifndef WUZO_APP_GFX_CODEC_PNG_CODEC_H_
#define WUZO_APP_GFX_CODEC_PNG_CODEC_H_

#include <cstddef>

#include "gfx_kit/sk_bitmap.h"

namespace gfx {

class PNGCodec {
 public:
  // Decodes `input_size` bytes into a new ARGB8888 bitmap of the image's
  // size, flagged opaque when every pixel has alpha 255. Palette, grey, tRNS
  // and 16-bit images are expanded to 8-bit RGB(A); interlaced images are
  // combined pass by pass. False for a wrong signature, truncated or corrupt
  // data, and images of 2^29 pixels or more; `bitmap` is then not to be used.
  static bool Decode(const unsigned char* input, size_t input_size, SkBitmap* bitmap);
};

}  // namespace gfx

#endif  // WUZO_APP_GFX_CODEC_PNG_CODEC_H_
