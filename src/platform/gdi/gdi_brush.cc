/*
 * Fixes the system colour table and turns brushes and colours into pixels. FillRect resolves its
 * brush to one COLORREF, whether the brush is a registered BrushObject or a small integer naming a
 * system colour. It then clips the rectangle against the DC's clip region and hands each resulting
 * rectangle to FillSurfaceRect, which writes RGB565 or 32-bit pixels. System colour brushes and
 * stock brushes are registered as stock objects once, on the first call that needs them.
 */
#include "platform/gdi/gdi_brush.h"

#include "platform/gdi/dib.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/kernel/last_error.h"

namespace platform {

namespace {

// The phone's colour scheme, fixed so that screens look the same everywhere.
constexpr COLORREF kSysColors[] = {
    RGB(0xC8, 0xC8, 0xC8),  // COLOR_SCROLLBAR
    RGB(0x3A, 0x6E, 0xA5),  // COLOR_BACKGROUND
    RGB(0x31, 0x6A, 0xC5),  // COLOR_ACTIVECAPTION
    RGB(0x80, 0x80, 0x80),  // COLOR_INACTIVECAPTION
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_MENU
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_WINDOW
    RGB(0x00, 0x00, 0x00),  // COLOR_WINDOWFRAME
    RGB(0x00, 0x00, 0x00),  // COLOR_MENUTEXT
    RGB(0x00, 0x00, 0x00),  // COLOR_WINDOWTEXT
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_CAPTIONTEXT
    RGB(0xC0, 0xC0, 0xC0),  // COLOR_ACTIVEBORDER
    RGB(0xC0, 0xC0, 0xC0),  // COLOR_INACTIVEBORDER
    RGB(0x80, 0x80, 0x80),  // COLOR_APPWORKSPACE
    RGB(0x31, 0x6A, 0xC5),  // COLOR_HIGHLIGHT
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_HIGHLIGHTTEXT
    RGB(0xD6, 0xD3, 0xCE),  // COLOR_BTNFACE
    RGB(0x84, 0x82, 0x84),  // COLOR_BTNSHADOW
    RGB(0x80, 0x80, 0x80),  // COLOR_GRAYTEXT
    RGB(0x00, 0x00, 0x00),  // COLOR_BTNTEXT
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_INACTIVECAPTIONTEXT
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_BTNHIGHLIGHT
    RGB(0x42, 0x41, 0x42),  // COLOR_3DDKSHADOW
    RGB(0xD6, 0xD3, 0xCE),  // COLOR_3DLIGHT
    RGB(0x00, 0x00, 0x00),  // COLOR_INFOTEXT
    RGB(0xFF, 0xFF, 0xE1),  // COLOR_INFOBK
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_STATIC
    RGB(0x00, 0x00, 0x00),  // COLOR_STATICTEXT
};
// 27 entries, indexed by the COLOR_ constants.
constexpr int kSysColorCount = sizeof(kSysColors) / sizeof(kSysColors[0]);

// Drops the flag and returns -1 for anything outside the table: COLOR_BTNFACE with the flag gives
// 15, and 27 gives -1. A negative index stays negative because the sign bit is kept.
int SysColorIndex(int index) {
  index &= ~SYS_COLOR_INDEX_FLAG;
  return index >= 0 && index < kSysColorCount ? index : -1;
}

}  // namespace

// Writes every pixel of r, right and bottom excluded, with no bounds check, so r must already lie
// inside the surface. Surfaces not at 16 bpp are written as 32-bit 0xAARRGGBB pixels with opaque
// alpha.
void FillSurfaceRect(const Surface& s, const RECT& r, COLORREF color) {
  unsigned red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
  if (s.bpp == 16) {
    uint16_t v = PackRgb565(red, green, blue);
    for (int y = r.top; y < r.bottom; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(s.Row(y));
      for (int x = r.left; x < r.right; ++x) row[x] = v;
    }
  } else {
    // COLORREF keeps red in the low byte, so the channels are reordered: RGB(0x31, 0x6A, 0xC5)
    // becomes 0xFF316AC5.
    uint32_t v = 0xFF000000u | (red << 16) | (green << 8) | blue;
    for (int y = r.top; y < r.bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(s.Row(y));
      for (int x = r.left; x < r.right; ++x) row[x] = v;
    }
  }
}

}  // namespace platform

HBRUSH CreateSolidBrush(COLORREF color) {
  // The high byte of the COLORREF is dropped; brushes made here are never hollow.
  return static_cast<HBRUSH>(platform::RegisterGdiObject(
      std::make_shared<platform::BrushObject>(color & 0xFFFFFF, false)));
}

DWORD GetSysColor(int index) {
  int i = platform::SysColorIndex(index);
  // Out-of-range indexes read as 0, which is black.
  return i < 0 ? 0 : platform::kSysColors[i];
}

HBRUSH GetSysColorBrush(int index) {
  // Filled once, on the first call, with one stock brush per table entry.
  static HBRUSH brushes[platform::kSysColorCount] = {};
  static bool made = [] {
    for (int i = 0; i < platform::kSysColorCount; ++i)
      brushes[i] = static_cast<HBRUSH>(platform::RegisterStockGdiObject(
          std::make_shared<platform::BrushObject>(platform::kSysColors[i], false)));
    return true;
  }();
  (void)made;
  int i = platform::SysColorIndex(index);
  return i < 0 ? nullptr : brushes[i];
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = platform::DCFromHandle(hdc);
  if (!dc || !rect) return 0;
  COLORREF color;
  uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // Handle values 1 to 27 are a system colour index + 1: (HBRUSH)(COLOR_WINDOW + 1), value 6,
  // reads kSysColors[5], which is white. Zero and larger values are looked up as brush objects.
  if (value > 0 && value <= static_cast<uintptr_t>(platform::kSysColorCount)) {
    color = platform::kSysColors[value - 1];
  } else {
    auto b = platform::LookupGdiObjectAs<platform::BrushObject>(brush);
    if (!b) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // A hollow brush reports success without painting.
    if (b->hollow) return 1;
    color = b->color;
  }
  platform::Surface s = dc->surface();
  if (!s.IsValid()) return 0;
  // Only the part of the rectangle inside the clip region is painted, one clip rectangle at a
  // time.
  platform::GdiRegion clip = dc->ClipRegion();
  clip.Intersect(*rect);
  for (const RECT& r : clip.Rects()) platform::FillSurfaceRect(s, r, color);
  return 1;
}

HGDIOBJ GetStockObject(int index) {
  // Built on the first call: slots 0 to 4 get the five greys from white to black, and the
  // NULL_BRUSH slot gets a hollow brush.
  static HGDIOBJ brushes[6] = {};
  static bool made = [] {
    const COLORREF colors[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                RGB(64, 64, 64), RGB(0, 0, 0)};
    for (int i = 0; i < 5; ++i)
      brushes[i] = platform::RegisterStockGdiObject(
          std::make_shared<platform::BrushObject>(colors[i], false));
    brushes[NULL_BRUSH] =
        platform::RegisterStockGdiObject(std::make_shared<platform::BrushObject>(0, true));
    return true;
  }();
  (void)made;
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return brushes[index];
  // Both font indexes return the same stock system font; any other index gives null.
  if (index == SYSTEM_FONT || index == DEFAULT_GUI_FONT) return platform::StockSystemFont();
  return nullptr;
}
