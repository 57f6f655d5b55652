/*
 * Builds the canvas over BitmapPlatformDevice: the canvas's own device and any device it asks its
 * factory for are both made with CreateWithScreenDC. The top device is therefore expected to be a
 * PlatformDevice, whose memory DC is handed to GDI between BeginPlatformPaint and
 * EndPlatformPaint.
 */
#include "app/gfx/platform_canvas.h"

#include "app/gfx/bitmap_platform_device.h"

namespace skia {

namespace {

// Layer devices are bitmap platform devices too (nothing asks for layers).
class BitmapPlatformDeviceFactory : public SkDeviceFactory {
 public:
  // The config and the last flag are ignored; only the size and the opacity reach the device.
  SkDevice* newDevice(SkBitmap::Config, int width, int height, bool is_opaque, bool) override {
    return BitmapPlatformDevice::CreateWithScreenDC(width, height, is_opaque, nullptr);
  }
};

}  // namespace

PlatformCanvas::PlatformCanvas() : SkCanvas(new BitmapPlatformDeviceFactory) {}

PlatformCanvas::PlatformCanvas(int width, int height, bool is_opaque)
    : SkCanvas(new BitmapPlatformDeviceFactory) {
  // The result is dropped: a device that fails leaves the canvas without one.
  Initialize(width, height, is_opaque, nullptr);
}

PlatformCanvas::~PlatformCanvas() = default;

bool PlatformCanvas::Initialize(int width, int height, bool is_opaque, HANDLE shared_section) {
  BitmapPlatformDevice* device =
      BitmapPlatformDevice::CreateWithScreenDC(width, height, is_opaque, shared_section);
  if (!device) return false;
  setDevice(device);
  // The creation's reference is released once the canvas holds the device.
  device->unref();
  return true;
}

HDC PlatformCanvas::BeginPlatformPaint() {
  // Without this check, the cast below would dereference a null device.
  if (!getTopDevice()) return nullptr;
  return getTopPlatformDevice().GetBitmapDC();
}

void PlatformCanvas::EndPlatformPaint() {}

PlatformDevice& PlatformCanvas::getTopPlatformDevice() const {
  return *static_cast<PlatformDevice*>(getTopDevice());
}

}  // namespace skia
