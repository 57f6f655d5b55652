// A drawing device of the 2D kit whose pixels GDI can draw into as well.
// The canvas's clip follows into the device's memory DC (as its bounding
// rectangle); its matrix does not.
#ifndef WUZO_APP_GFX_PLATFORM_DEVICE_H_
#define WUZO_APP_GFX_PLATFORM_DEVICE_H_

#include "gfx_kit/sk_device.h"
#include "gfx_kit/sk_region.h"
#include "platform/windows.h"

namespace skia {

class PlatformDevice : public SkDevice {
 public:
  explicit PlatformDevice(const SkBitmap& bitmap) : SkDevice(bitmap) {}

  // The memory DC over the device's pixels with the current clip loaded.
  virtual HDC GetBitmapDC() = 0;
  // Copies `src_rect` of the device (all of it when null) to (x, y) of `dc`.
  virtual void DrawToHDC(HDC dc, int x, int y, const RECT* src_rect) = 0;
  // Sets the alpha of a rectangle to opaque on devices that have alpha.
  virtual void MakeOpaque(int x, int y, int width, int height);
  virtual bool IsVectorial() = 0;

  // Selects the region's bounding rectangle into `dc` as its clip; an empty
  // region clips everything away.
  static void LoadClipRegionToDC(HDC dc, const SkRegion& region);
};

}  // namespace skia

#endif  // WUZO_APP_GFX_PLATFORM_DEVICE_H_
