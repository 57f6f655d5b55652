// Where painting meets the graphics layer: the device context BeginPaint
// hands out comes from hooks the GDI side installs. Until they are installed
// BeginPaint still hands over the update rectangle, with no DC.
#ifndef WUZO_PLATFORM_WINDOW_PAINT_HOOKS_H_
#define WUZO_PLATFORM_WINDOW_PAINT_HOOKS_H_

#include "platform/win_types.h"

namespace platform {

struct PaintDCHooks {
  // Returns a DC for the window's client area, clipped to `clip` (client
  // coordinates).
  HDC (*get_paint_dc)(HWND hwnd, const RECT& clip) = nullptr;
  void (*release_paint_dc)(HWND hwnd, HDC dc) = nullptr;
};

void SetPaintDCHooks(const PaintDCHooks& hooks);

}  // namespace platform

#endif  // WUZO_PLATFORM_WINDOW_PAINT_HOOKS_H_
