/*
 * Default behaviour for PlatformDevice: making pixels opaque does nothing, and the clip is given
 * to GDI as a single rectangle.
 */
#include "app/gfx/platform_device.h"

namespace skia {

void PlatformDevice::MakeOpaque(int, int, int, int) {}

void PlatformDevice::LoadClipRegionToDC(HDC dc, const SkRegion& region) {
  HRGN rgn;
  if (region.isEmpty()) {
    // A zero-size rectangle, so an empty region clips everything away instead of nothing.
    rgn = CreateRectRgn(0, 0, 0, 0);
  } else {
    const SkIRect& b = region.getBounds();
    rgn = CreateRectRgn(b.fLeft, b.fTop, b.fRight, b.fBottom);
  }
  SelectClipRgn(dc, rgn);
  // SelectClipRgn keeps its own copy, so the region can be freed at once.
  DeleteObject(rgn);
}

}  // namespace skia
