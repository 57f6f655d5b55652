// The device surface: a top-down RGB565 DIB section drawn into by the 2D
// kit and, through a memory DC, by GDI. RGB565 has no alpha, so the device
// is always opaque.
//
// The most recently created device stays referenced process-wide until the
// next one is created. UI thread only; reference counts are atomic.
#ifndef WUZO_APP_GFX_BITMAP_PLATFORM_DEVICE_H_
#define WUZO_APP_GFX_BITMAP_PLATFORM_DEVICE_H_

#include "app/gfx/platform_device.h"
#include "base/ref_counted.h"
#include "base/scoped_refptr.h"

namespace skia {

class BitmapPlatformDevice : public PlatformDevice {
 public:
  // A new device with one reference for the caller, or null when the DIB
  // section cannot be made. A 0 width or height makes a 1×1 device. A
  // non-opaque device without a shared section starts all zero.
  static BitmapPlatformDevice* Create(HDC screen_dc, int width, int height, bool is_opaque,
                                      HANDLE shared_section);
  // As Create, with the screen DC.
  static BitmapPlatformDevice* CreateWithScreenDC(int width, int height, bool is_opaque,
                                                  HANDLE shared_section);
  ~BitmapPlatformDevice() override;

  void setMatrixClip(const SkMatrix& matrix, const SkRegion& region) override;
  HDC GetBitmapDC() override;
  void DrawToHDC(HDC dc, int x, int y, const RECT* src_rect) override;
  void MakeOpaque(int x, int y, int width, int height) override;
  bool IsVectorial() override { return false; }

  // Moves `rect` by the current translation, each part truncated toward zero
  // (GDI text gets no matrix).
  void OffsetRectByTranslation(RECT* rect) const;

  // The device the process-wide reference holds (the last one created).
  static BitmapPlatformDevice* MostRecentDevice();

 private:
  class BitmapPlatformDeviceData;
  BitmapPlatformDevice(BitmapPlatformDeviceData* data, const SkBitmap& bitmap);

  scoped_refptr<BitmapPlatformDeviceData> data_;
};

}  // namespace skia

#endif  // WUZO_APP_GFX_BITMAP_PLATFORM_DEVICE_H_
