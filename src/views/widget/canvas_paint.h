// CanvasPaint: a canvas over the paint rectangle of a window's WM_PAINT (or
// a rectangle of a device context). Views draw in window coordinates; the
// destructor copies the pixels to the window and ends the paint.
#ifndef WUZO_VIEWS_WIDGET_CANVAS_PAINT_H_
#define WUZO_VIEWS_WIDGET_CANVAS_PAINT_H_

#include "app/gfx/canvas.h"
#include "platform/user/window.h"

namespace views {

class CanvasPaint : public gfx::Canvas {
 public:
  // Calls BeginPaint on `window`.
  explicit CanvasPaint(HWND window);
  // The rectangle (x, y, width, height) of `dc`.
  CanvasPaint(HDC dc, bool opaque, int x, int y, int width, int height);
  ~CanvasPaint() override;

  CanvasPaint(const CanvasPaint&) = delete;
  CanvasPaint& operator=(const CanvasPaint&) = delete;

  // True when there is nothing to paint: the paint rectangle has no area,
  // or no surface could be made for it.
  bool IsEmpty() const;
  const PAINTSTRUCT& paintStruct() const { return ps_; }

 private:
  void Init(bool opaque);

  HWND hwnd_ = nullptr;
  HDC paint_dc_ = nullptr;
  PAINTSTRUCT ps_ = {};
  bool for_paint_ = false;
  bool has_device_ = false;
};

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_CANVAS_PAINT_H_
