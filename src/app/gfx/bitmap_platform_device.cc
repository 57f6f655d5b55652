/*
 * Builds the 16-bit DIB-section device that both the kit and GDI draw into. Create makes the
 * section and wraps it in a ref-counted BitmapPlatformDeviceData. That object owns the HBITMAP, a
 * memory DC made on demand, and the current matrix and clip. setMatrixClip only records the matrix
 * and clip and marks them dirty; GetBitmapDC loads the clip into the DC the next time a DC is
 * asked for. A file-scope pointer holds an extra reference on the newest device until Create runs
 * again.
 */
#include "app/gfx/bitmap_platform_device.h"

#include "gfx_kit/sk_matrix.h"

namespace skia {

namespace {

// The process-wide reference to the most recently created device.
BitmapPlatformDevice* g_most_recent = nullptr;

}  // namespace

class BitmapPlatformDevice::BitmapPlatformDeviceData
    : public base::RefCountedThreadSafe<BitmapPlatformDeviceData> {
 public:
  explicit BitmapPlatformDeviceData(HBITMAP bitmap) : bitmap_(bitmap) {
    BITMAP bm;
    GetObjectW(bitmap, sizeof(bm), &bm);
    // The clip starts as the whole bitmap, with the size read back from the section itself.
    clip_region_.setRect(SkIRect::MakeWH(bm.bmWidth, bm.bmHeight));
  }

  HDC GetBitmapDC() {
    if (!hdc_) {
      hdc_ = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(hdc_, bitmap_);
      DeleteObject(old);
      // A fresh DC has no clip yet, so the current one must be loaded now
      // even when it has not changed since a previous DC was loaded.
      config_dirty_ = true;
    }
    // The clip is reloaded only when setMatrixClip has changed it since the last load, so repeated
    // paints skip the GDI call.
    if (config_dirty_) {
      config_dirty_ = false;
      PlatformDevice::LoadClipRegionToDC(hdc_, clip_region_);
    }
    return hdc_;
  }

  bool HasBitmapDC() const { return hdc_ != nullptr; }

  void ReleaseBitmapDC() {
    if (hdc_) {
      DeleteDC(hdc_);
      hdc_ = nullptr;
    }
  }

  void SetMatrixClip(const SkMatrix& transform, const SkRegion& region) {
    transform_ = transform;
    clip_region_ = region;
    config_dirty_ = true;
  }

  const SkMatrix& transform() const { return transform_; }

 private:
  friend class base::RefCountedThreadSafe<BitmapPlatformDeviceData>;
  // Runs when the last reference drops. The DC is deleted first, so the bitmap is no longer
  // selected into a DC when it is deleted.
  ~BitmapPlatformDeviceData() {
    ReleaseBitmapDC();
    DeleteObject(bitmap_);
  }

  HBITMAP bitmap_;
  HDC hdc_ = nullptr;
  bool config_dirty_ = true;
  SkMatrix transform_;
  SkRegion clip_region_;
};

BitmapPlatformDevice* BitmapPlatformDevice::Create(HDC screen_dc, int width, int height,
                                                   bool is_opaque, HANDLE shared_section) {
  // Both sides are set to 1, not only the zero one: a request for 0×5 becomes 1×1.
  if (width == 0 || height == 0) width = height = 1;
  // The previous device's process-wide reference is dropped first. If nothing else holds that
  // device, it and its section are freed here.
  if (g_most_recent) {
    g_most_recent->unref();
    g_most_recent = nullptr;
  }
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info = {};
  // Rows are padded to a multiple of 4 bytes. For width 7: 7 × 2 = 14, plus 3 is 17, masked down
  // to 16 bytes.
  int stride = (width * 2 + 3) & ~3;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes the section top-down, so row 0 is the top row, as the kit expects.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.header.biSizeImage = static_cast<DWORD>(stride) * height;
  info.header.biXPelsPerMeter = 1;
  info.header.biYPelsPerMeter = 1;
  // The BI_BITFIELDS masks give 5 bits of red, 6 of green and 5 of blue, matching the kit's RGB565
  // config.
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  void* pixels = nullptr;
  HBITMAP section = CreateDIBSection(screen_dc, reinterpret_cast<BITMAPINFO*>(&info),
                                     DIB_RGB_COLORS, &pixels, shared_section, 0);
  if (!section) return nullptr;

  SkBitmap bitmap;
  // The kit bitmap points at the section's own pixels with the same stride, so kit drawing and GDI
  // drawing land in the same memory. The section itself is freed by BitmapPlatformDeviceData.
  bitmap.setConfig(SkBitmap::kRGB_565_Config, width, height, stride);
  bitmap.setPixels(pixels);
  bitmap.setIsOpaque(is_opaque);
  if (!shared_section && !is_opaque) bitmap.eraseARGB(0, 0, 0, 0);

  auto* device = new BitmapPlatformDevice(new BitmapPlatformDeviceData(section), bitmap);
  // This adds the process-wide reference on top of the one returned to the caller.
  device->ref();
  g_most_recent = device;
  return device;
}

BitmapPlatformDevice* BitmapPlatformDevice::CreateWithScreenDC(int width, int height,
                                                               bool is_opaque,
                                                               HANDLE shared_section) {
  HDC screen = GetDC(nullptr);
  BitmapPlatformDevice* device = Create(screen, width, height, is_opaque, shared_section);
  // The screen DC is only needed while the section is created, so it is released at once.
  ReleaseDC(nullptr, screen);
  return device;
}

BitmapPlatformDevice::BitmapPlatformDevice(BitmapPlatformDeviceData* data, const SkBitmap& bitmap)
    : PlatformDevice(bitmap), data_(data) {}

BitmapPlatformDevice::~BitmapPlatformDevice() = default;

BitmapPlatformDevice* BitmapPlatformDevice::MostRecentDevice() { return g_most_recent; }

void BitmapPlatformDevice::setMatrixClip(const SkMatrix& matrix, const SkRegion& region) {
  data_->SetMatrixClip(matrix, region);
}

HDC BitmapPlatformDevice::GetBitmapDC() { return data_->GetBitmapDC(); }

void BitmapPlatformDevice::DrawToHDC(HDC dc, int x, int y, const RECT* src_rect) {
  // Records whether a memory DC already existed. A DC made just for this copy is deleted
  // afterwards, while one that a paint is using is kept.
  bool created_dc = !data_->HasBitmapDC();
  HDC source = GetBitmapDC();
  // With no source rectangle, the whole device is copied.
  RECT src = src_rect ? *src_rect : RECT{0, 0, width(), height()};
  if (isOpaque()) {
    BitBlt(dc, x, y, src.right - src.left, src.bottom - src.top, source, src.left, src.top,
           SRCCOPY);
  }
  if (created_dc) data_->ReleaseBitmapDC();
}

void BitmapPlatformDevice::MakeOpaque(int, int, int, int) {
  // RGB565 pixels have no alpha to set.
}

void BitmapPlatformDevice::OffsetRectByTranslation(RECT* rect) const {
  const SkMatrix& m = data_->transform();
  // For a translation of (2.7, -1.5), the rectangle moves by (2, -1).
  OffsetRect(rect, static_cast<int>(m.getTranslateX()), static_cast<int>(m.getTranslateY()));
}

}  // namespace skia
