/*
 * Allocates a canvas the size of a paint rectangle, taken from BeginPaint or from the
 * constructor's arguments. It then translates the canvas so drawing uses window coordinates. The
 * destructor copies the pixels to the DC at the rectangle's corner and ends a BeginPaint paint.
 */
#include "views/widget/canvas_paint.h"

namespace views {

CanvasPaint::CanvasPaint(HWND window) : hwnd_(window), for_paint_(true) {
  paint_dc_ = BeginPaint(hwnd_, &ps_);
  Init(true);
}

CanvasPaint::CanvasPaint(HDC dc, bool opaque, int x, int y, int width, int height)
    : paint_dc_(dc) {
  ps_.hdc = dc;
  ps_.rcPaint.left = x;
  ps_.rcPaint.top = y;
  ps_.rcPaint.right = x + width;
  ps_.rcPaint.bottom = y + height;
  Init(opaque);
}

CanvasPaint::~CanvasPaint() {
  if (!IsEmpty()) {
    restoreToCount(1);
    getTopPlatformDevice().DrawToHDC(paint_dc_, ps_.rcPaint.left, ps_.rcPaint.top, nullptr);
  }
  // The paint is ended even when no surface could be made for it.
  if (for_paint_) EndPaint(hwnd_, &ps_);
}

bool CanvasPaint::IsEmpty() const {
  return !has_device_ || ps_.rcPaint.right - ps_.rcPaint.left <= 0 ||
         ps_.rcPaint.bottom - ps_.rcPaint.top <= 0;
}

void CanvasPaint::Init(bool opaque) {
  const int width = ps_.rcPaint.right - ps_.rcPaint.left;
  const int height = ps_.rcPaint.bottom - ps_.rcPaint.top;
  // An empty rectangle makes no surface, leaving has_device_ false, so IsEmpty is true and the
  // destructor draws nothing.
  if (width <= 0 || height <= 0) return;
  has_device_ = Initialize(width, height, opaque);
  if (has_device_) TranslateInt(-ps_.rcPaint.left, -ps_.rcPaint.top);
}

}  // namespace views
