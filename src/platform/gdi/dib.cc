/*
 * Creates the bitmap objects behind HBITMAP handles and reports them through Describe.
 * BitmapObject owns zero-filled pixel storage whose rows are padded to four bytes. CreateDibBitmap
 * checks a BITMAPINFO, settles the format on RGB565 or 32 bpp, and for a bottom-up header points
 * the surface at the last stored row with a negated stride. The public entry points check their
 * own arguments before building and registering an object.
 */
#include "platform/gdi/dib.h"

#include <cstring>
#include <limits>

#include "platform/kernel/last_error.h"

namespace platform {

namespace {

// Bytes per row, rounded up to a multiple of four: width 3 at 16 bpp gives 6 bytes, then (6 + 3) &
// ~3 = 8.
int StrideFor(int width, int bpp) { return ((width * bpp / 8) + 3) & ~3; }

}  // namespace

BitmapObject::BitmapObject(int width, int height, int bpp) : GdiObject(OBJ_BITMAP) {
  surface_.width = width;
  surface_.height = height;
  surface_.bpp = bpp;
  surface_.stride = StrideFor(width, bpp);
  // Storage is stride × height bytes, all zero, and bits starts at its first byte; CreateDibBitmap
  // may later move bits and negate the stride.
  storage_.assign(static_cast<size_t>(surface_.stride) * height, 0);
  surface_.bits = storage_.data();
}

int BitmapObject::Describe(int size, void* buffer) const {
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = surface_.width;
  bm.bmHeight = surface_.height;
  // The stride is negative for a bottom-up DIB, so its absolute value is reported.
  bm.bmWidthBytes = surface_.stride < 0 ? -surface_.stride : surface_.stride;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(surface_.bpp);
  bm.bmBits = is_dib_ ? const_cast<uint8_t*>(storage_.data()) : nullptr;
  // With no buffer only the needed size is returned. A DIB given a buffer too small for DIBSECTION
  // falls back to the plain BITMAP, and a buffer smaller than that gets 0.
  if (!buffer) return is_dib_ ? sizeof(DIBSECTION) : sizeof(BITMAP);
  if (is_dib_ && size >= static_cast<int>(sizeof(DIBSECTION))) {
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = header_;
    std::memcpy(ds.dsBitfields, masks_, sizeof(masks_));
    std::memcpy(buffer, &ds, sizeof(ds));
    return sizeof(DIBSECTION);
  }
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  std::memcpy(buffer, &bm, sizeof(bm));
  return sizeof(BITMAP);
}

HBITMAP CreateDibBitmap(const BITMAPINFO* info, void** bits) {
  // Cleared first, so every failure leaves the caller's pointer null.
  if (bits) *bits = nullptr;
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int width = h.biWidth;
  // Only the magnitude sizes the storage; the sign of biHeight picks the row order further down.
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  int bpp = h.biBitCount;
  DWORD masks[3] = {0, 0, 0};
  bool ok = h.biSize >= sizeof(BITMAPINFOHEADER) && width > 0 && height > 0 && h.biPlanes == 1;
  if (ok && bpp == 16) {
    std::memcpy(masks, info->bmiColors, sizeof(masks));
    ok = h.biCompression == BI_BITFIELDS && masks[0] == 0xF800 && masks[1] == 0x07E0 &&
         masks[2] == 0x001F;
  } else if (ok && (bpp == 24 || bpp == 32)) {
    ok = h.biCompression == BI_RGB ||
         (h.biCompression == BI_BITFIELDS &&
          std::memcmp(info->bmiColors, "\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0", 12) == 0);
    // 24 bpp is stored as 32 bpp, with fixed masks.
    bpp = 32;
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  } else {
    ok = false;
  }
  // Refuse sizes whose pixels would not fit memory sensibly (2^29 pixels).
  if (ok && static_cast<int64_t>(width) * height >= (int64_t{1} << 29)) ok = false;
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<BitmapObject>(width, height, bpp);
  obj->is_dib_ = true;
  if (h.biHeight > 0) {
    // Bottom-up: the first row in memory is the bottom one.
    obj->surface_.bits =
        obj->storage_.data() + static_cast<size_t>(height - 1) * obj->surface_.stride;
    obj->surface_.stride = -obj->surface_.stride;
  }
  // The header is kept as passed, so Describe reports the caller's biHeight sign and bit count.
  obj->header_ = h;
  std::memcpy(obj->masks_, masks, sizeof(masks));
  if (bits) *bits = obj->storage_.data();
  return static_cast<HBITMAP>(RegisterGdiObject(obj));
}

HBITMAP StockDefaultBitmap() {
  static HBITMAP stock =
      static_cast<HBITMAP>(RegisterStockGdiObject(std::make_shared<BitmapObject>(1, 1, 16)));
  return stock;
}

}  // namespace platform

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  // The DC and offset are unused. Only DIB_RGB_COLORS without a section is accepted, and bits is
  // cleared here because CreateDibBitmap is never reached on this path.
  if (usage != DIB_RGB_COLORS || section) {
    if (bits) *bits = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::CreateDibBitmap(info, bits);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  // Same pixel limit as DIB sections. The result is a 16 bpp object that is not a DIB, so Describe
  // gives a BITMAP with null bmBits.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height >= (int64_t{1} << 29)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return static_cast<HBITMAP>(
      platform::RegisterGdiObject(std::make_shared<platform::BitmapObject>(width, height, 16)));
}
