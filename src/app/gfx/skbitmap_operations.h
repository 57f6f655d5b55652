// Pixel-level operations on the kit's 32-bit premultiplied bitmaps.
#ifndef WUZO_APP_GFX_SKBITMAP_OPERATIONS_H_
#define WUZO_APP_GFX_SKBITMAP_OPERATIONS_H_

#include "gfx_kit/sk_bitmap.h"

class SkBitmapOperations {
 public:
  // Per channel, the integer part of first × (1 − alpha) + second × alpha.
  // Alpha below 1/255 gives (a shared copy of) `first`, above 254/255
  // `second`. REQUIRES: both 32-bit and of equal size.
  static SkBitmap CreateBlendedBitmap(const SkBitmap& first, const SkBitmap& second, double alpha);
  // A bitmap of the mask's size: `color` under `image` (tiled), cut out by
  // the mask's alpha. REQUIRES: image and mask 32-bit.
  static SkBitmap CreateMaskedBitmap(SkColor color, const SkBitmap& image, const SkBitmap& mask);
};

#endif  // WUZO_APP_GFX_SKBITMAP_OPERATIONS_H_
