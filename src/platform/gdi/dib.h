// Bitmaps: DIB sections (top-down or bottom-up headers; 16-bit RGB565 with
// BI_BITFIELDS masks, or 32-bit) and compatible bitmaps. New pixels are zero.
#ifndef WUZO_PLATFORM_DIB_H_
#define WUZO_PLATFORM_DIB_H_

#include <memory>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/gdi_surface.h"
#include "platform/win_types.h"

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

namespace platform {

// The GDI object behind an HBITMAP. Rows are stored top-down whatever the
// header said; a bottom-up header only flips how callers index the bits.
class BitmapObject : public GdiObject {
 public:
  BitmapObject(int width, int height, int bpp);
  int Describe(int size, void* buffer) const override;

  const Surface& surface() const { return surface_; }
  bool is_dib() const { return is_dib_; }

 private:
  friend HBITMAP CreateDibBitmap(const BITMAPINFO*, void**);
  std::vector<uint8_t> storage_;
  Surface surface_;
  bool is_dib_ = false;
  BITMAPINFOHEADER header_{};
  DWORD masks_[3] = {0, 0, 0};
};

HBITMAP CreateDibBitmap(const BITMAPINFO* info, void** bits);

// The 1×1 stock bitmap a new memory DC starts with.
HBITMAP StockDefaultBitmap();

}  // namespace platform

// 16 bpp (BI_RGB means 555, which we refuse; BI_BITFIELDS must carry the 565
// masks) and 24/32 bpp (24 is stored as 32) are accepted. `section` must be
// null: there are no file mappings to back a section here.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A bitmap in the screen's format (RGB565), zero-filled.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);

#endif  // WUZO_PLATFORM_DIB_H_
