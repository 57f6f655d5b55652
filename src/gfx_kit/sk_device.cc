/*
 * Holds the bitmap a canvas draws into. On first request it builds the cairo surface and the
 * pixman image over that bitmap's pixels. Each is attempted once; a failed attempt stays null and
 * is not retried. The destructor releases whichever of the two exists.
 */
#include "gfx_kit/sk_device.h"

#include "gfx_kit/sk_cairo.h"

SkDevice::SkDevice(const SkBitmap& bitmap) : bitmap_(bitmap) {}

SkDevice::~SkDevice() {
  if (surface_) cairo_surface_destroy(surface_);
  if (image_) pixman_image_unref(image_);
}

const SkBitmap& SkDevice::accessBitmap(bool) { return bitmap_; }

void SkDevice::setMatrixClip(const SkMatrix&, const SkRegion&) {}

cairo_surface_t* SkDevice::cairoSurface() {
  if (!surface_tried_) {
    surface_tried_ = true;
    surface_ = sk_cairo::CreateSurface(bitmap_);
  }
  return surface_;
}

pixman_image_t* SkDevice::pixmanImage() {
  if (!image_tried_) {
    image_tried_ = true;
    image_ = sk_cairo::CreateImage(bitmap_);
  }
  return image_;
}
