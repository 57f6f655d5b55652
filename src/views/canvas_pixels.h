// For tests: the RGB565 pixels of a canvas, and the pure colours as such.
#ifndef WUZO_VIEWS_CANVAS_PIXELS_H_
#define WUZO_VIEWS_CANVAS_PIXELS_H_

#include <cstdint>

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_bitmap.h"

namespace views {

inline constexpr uint16_t kWhite565 = 0xFFFF;
inline constexpr uint16_t kRed565 = 0xF800;
inline constexpr uint16_t kGreen565 = 0x07E0;
inline constexpr uint16_t kBlue565 = 0x001F;

inline uint16_t PixelAt(gfx::Canvas& canvas, int x, int y) {
  return *canvas.getTopPlatformDevice().accessBitmap(false).getAddr16(x, y);
}

}  // namespace views

#endif  // WUZO_VIEWS_CANVAS_PIXELS_H_
