// Conversions between the kit's colours and paths and the platform's.
#ifndef WUZO_APP_GFX_SKIA_UTILS_H_
#define WUZO_APP_GFX_SKIA_UTILS_H_

#include "gfx_kit/sk_path.h"
#include "gfx_kit/sk_types.h"
#include "platform/windows.h"

// 0x00BBGGRR from an ARGB colour; the alpha is dropped.
COLORREF SkColorToCOLORREF(SkColor color);
// An opaque ARGB colour; the COLORREF's top byte is ignored.
SkColor COLORREFToSkColor(COLORREF color);

namespace gfx {

// The platform's system colour `index` as an opaque ARGB colour.
SkColor GetSysSkColor(int index);

// Window regions are never made from paths on this platform: always null,
// and callers then set no window region.
HRGN CreateNativeRegionFromPath(const SkPath& path);

}  // namespace gfx

#endif  // WUZO_APP_GFX_SKIA_UTILS_H_
