/*
 * Converts colours channel by channel with the platform's RGB macros, dropping alpha on the way
 * out and forcing it opaque on the way in; path-to-region conversion is not done and yields null.
 */
#include "app/gfx/skia_utils.h"

COLORREF SkColorToCOLORREF(SkColor color) {
  return RGB(SkColorGetR(color), SkColorGetG(color), SkColorGetB(color));
}

SkColor COLORREFToSkColor(COLORREF color) {
  return SkColorSetRGB(GetRValue(color), GetGValue(color), GetBValue(color));
}

namespace gfx {

SkColor GetSysSkColor(int index) { return COLORREFToSkColor(GetSysColor(index)); }

HRGN CreateNativeRegionFromPath(const SkPath&) { return nullptr; }

}  // namespace gfx
