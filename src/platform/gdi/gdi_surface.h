// A view of pixels that GDI draws into: a DIB section, a window's surface or
// the screen. 16-bit surfaces are RGB565, 32-bit ones 0x00RRGGBB words (the
// top byte set to 0xFF where GDI draws). Rows are top-down.
#ifndef WUZO_PLATFORM_GDI_SURFACE_H_
#define WUZO_PLATFORM_GDI_SURFACE_H_

#include <cstdint>

#include "platform/win_types.h"

namespace platform {

struct Surface {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next (negative: bottom-up memory)
  int bpp = 16;    // 16 or 32

  bool IsValid() const { return bits && width > 0 && height > 0 && (bpp == 16 || bpp == 32); }
  RECT Bounds() const { return RECT{0, 0, width, height}; }
  uint8_t* Row(int y) const { return bits + static_cast<intptr_t>(y) * stride; }
};

// Pixel conversions shared by the GDI: 565 ↔ 8-bit channels. Narrowing
// truncates; widening replicates the high bits so that white stays white.
inline uint16_t PackRgb565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline void UnpackRgb565(uint16_t p, unsigned* r, unsigned* g, unsigned* b) {
  unsigned r5 = p >> 11, g6 = (p >> 5) & 0x3F, b5 = p & 0x1F;
  *r = (r5 << 3) | (r5 >> 2);
  *g = (g6 << 2) | (g6 >> 4);
  *b = (b5 << 3) | (b5 >> 2);
}

// Fills `rect` (already clipped to the surface) with a COLORREF.
void FillSurfaceRect(const Surface& surface, const RECT& rect, COLORREF color);

}  // namespace platform

#endif  // WUZO_PLATFORM_GDI_SURFACE_H_
