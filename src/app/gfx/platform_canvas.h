// The kit's canvas over a BitmapPlatformDevice, so that GDI can draw into
// the same pixels between BeginPlatformPaint and EndPlatformPaint.
#ifndef WUZO_APP_GFX_PLATFORM_CANVAS_H_
#define WUZO_APP_GFX_PLATFORM_CANVAS_H_

#include "app/gfx/platform_device.h"
#include "gfx_kit/sk_canvas.h"

namespace skia {

class PlatformCanvas : public SkCanvas {
 public:
  // A canvas without a device; complete it with Initialize.
  PlatformCanvas();
  // A canvas with a new device. When the device cannot be made the canvas
  // has none and draws nothing; use the two-step form to find out.
  PlatformCanvas(int width, int height, bool is_opaque);
  ~PlatformCanvas() override;

  // Makes and installs a device; false (and no device) when none could be
  // made.
  bool Initialize(int width, int height, bool is_opaque, HANDLE shared_section = nullptr);

  // The top device's memory DC with the clip loaded, or null without a
  // device. GDI drawing goes between these two calls.
  HDC BeginPlatformPaint();
  void EndPlatformPaint();

  // REQUIRES: the canvas has a device.
  PlatformDevice& getTopPlatformDevice() const;
};

}  // namespace skia

#endif  // WUZO_APP_GFX_PLATFORM_CANVAS_H_
