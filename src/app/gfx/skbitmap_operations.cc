/*
 * Two per-pixel passes over 32-bit bitmaps, each reading the source rows directly while their
 * pixels are locked. One is a linear blend of two equal-sized bitmaps; the other puts a colour
 * under a tiled image and scales the result by a mask's alpha. Both build the result in a fresh
 * ARGB bitmap and return it without pixels when allocation fails.
 */
#include "app/gfx/skbitmap_operations.h"

#include <algorithm>

#include "base/logging.h"

namespace {

// One 8-bit channel of a pixel word.
unsigned Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

}  // namespace

SkBitmap SkBitmapOperations::CreateBlendedBitmap(const SkBitmap& first, const SkBitmap& second,
                                                 double alpha) {
  DCHECK(first.width() == second.width() && first.height() == second.height());
  // Near either end the input bitmap itself is returned, sharing its pixels rather than copying
  // them.
  if (alpha < 1.0 / 255) return first;
  if (alpha > 254.0 / 255) return second;
  SkBitmap blended;
  blended.setConfig(SkBitmap::kARGB_8888_Config, first.width(), first.height());
  if (!blended.allocPixels()) return blended;
  blended.eraseARGB(0, 0, 0, 0);
  first.lockPixels();
  second.lockPixels();
  for (int y = 0; y < first.height(); ++y) {
    const uint32_t* a = first.getAddr32(0, y);
    const uint32_t* b = second.getAddr32(0, y);
    uint32_t* out = blended.getAddr32(0, y);
    for (int x = 0; x < first.width(); ++x) {
      uint32_t pixel = 0;
      for (int shift : {24, 16, 8, 0}) {
        // All four channels, alpha included, mix the same way: black and white at 0.5 give 127.5
        // for each colour channel, which truncates to 0x7F.
        double v = Channel(a[x], shift) * (1.0 - alpha) + Channel(b[x], shift) * alpha;
        pixel |= static_cast<uint32_t>(static_cast<unsigned>(v)) << shift;
      }
      out[x] = pixel;
    }
  }
  second.unlockPixels();
  first.unlockPixels();
  return blended;
}

SkBitmap SkBitmapOperations::CreateMaskedBitmap(SkColor color, const SkBitmap& image,
                                                const SkBitmap& mask) {
  DCHECK(image.config() == SkBitmap::kARGB_8888_Config);
  DCHECK(mask.config() == SkBitmap::kARGB_8888_Config);
  SkBitmap result;
  result.setConfig(SkBitmap::kARGB_8888_Config, mask.width(), mask.height());
  // Returning before the loop also keeps the modulo below from dividing by a zero image size.
  if (image.empty() || !result.allocPixels()) return result;
  const double ca = SkColorGetA(color), cr = SkColorGetR(color), cg = SkColorGetG(color),
               cb = SkColorGetB(color);
  image.lockPixels();
  mask.lockPixels();
  for (int y = 0; y < mask.height(); ++y) {
    // y and x wrap modulo the image size, so a 1×1 image fills the whole mask.
    const uint32_t* image_row = image.getAddr32(0, y % image.height());
    const uint32_t* mask_row = mask.getAddr32(0, y);
    uint32_t* out = result.getAddr32(0, y);
    for (int x = 0; x < mask.width(); ++x) {
      uint32_t ip = image_row[x % image.width()];
      // a weighs the image against the colour, and m then scales the whole result by the mask's
      // alpha.
      double a = Channel(ip, 24) / 255.0;
      double m = Channel(mask_row[x], 24) / 255.0;
      auto mix = [&](double image_channel, double color_channel) {
        return static_cast<unsigned>((image_channel * a + color_channel * (1.0 - a)) * m);
      };
      // The image's alpha is added to the colour's, capped at 255: an opaque pixel under a mask
      // alpha of 128 gives int(255 × 128/255) = 128.
      unsigned alpha = static_cast<unsigned>(std::min(255.0, ca + Channel(ip, 24)) * m);
      out[x] = (alpha << 24) | (mix(Channel(ip, 16), cr) << 16) | (mix(Channel(ip, 8), cg) << 8) |
               mix(Channel(ip, 0), cb);
    }
  }
  mask.unlockPixels();
  image.unlockPixels();
  return result;
}
