// A drawing target of the canvas: a bitmap the canvas draws into. Platform
// devices derive from it to follow the canvas's matrix and clip.
#ifndef WUZO_GFX_KIT_SK_DEVICE_H_
#define WUZO_GFX_KIT_SK_DEVICE_H_

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_matrix.h"
#include "gfx_kit/sk_ref_cnt.h"
#include "gfx_kit/sk_region.h"

typedef struct _cairo_surface cairo_surface_t;
typedef union pixman_image pixman_image_t;

class SkDevice : public SkRefCnt {
 public:
  // The device draws into `bitmap`'s pixels (shared, not copied).
  explicit SkDevice(const SkBitmap& bitmap);
  ~SkDevice() override;

  int width() const { return bitmap_.width(); }
  int height() const { return bitmap_.height(); }
  bool isOpaque() const { return bitmap_.isOpaque(); }
  const SkBitmap& accessBitmap(bool changePixels);

  // Called by the canvas whenever its total matrix or clip changes. The
  // default does nothing.
  virtual void setMatrixClip(const SkMatrix& matrix, const SkRegion& clip);

  // The backend surface over the bitmap's pixels, or null when the bitmap
  // cannot be drawn into. Owned by the device.
  cairo_surface_t* cairoSurface();
  // The same pixels as a pixman image, for drawing that skips cairo; null
  // exactly when cairoSurface() is. Owned by the device.
  pixman_image_t* pixmanImage();

 private:
  SkBitmap bitmap_;
  cairo_surface_t* surface_ = nullptr;
  bool surface_tried_ = false;
  pixman_image_t* image_ = nullptr;
  bool image_tried_ = false;
};

// Makes devices for a canvas (layers). The canvas owns its factory.
class SkDeviceFactory {
 public:
  virtual ~SkDeviceFactory() = default;
  // A new device with one reference for the caller, or null.
  virtual SkDevice* newDevice(SkBitmap::Config config, int width, int height, bool isOpaque,
                              bool isForLayer) = 0;
};

#endif  // WUZO_GFX_KIT_SK_DEVICE_H_
