// Device contexts: memory DCs (drawing into the selected bitmap), DCs over a
// window's surface (made by the window system through the hook below) and
// the screen DC (GetDC(NULL)). A DC's effective clip is its surface's bounds,
// cut by the visible region it was made with and by the clip region
// selected into it.
#ifndef WUZO_PLATFORM_GDI_DC_H_
#define WUZO_PLATFORM_GDI_DC_H_

#include <memory>

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/gdi_surface.h"
#include "platform/gdi/region.h"
#include "platform/win_types.h"

#define TRANSPARENT 1
#define OPAQUE 2

#define SRCCOPY 0x00CC0020u

// GetDeviceCaps indexes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

namespace platform {

class DeviceContext : public GdiObject {
 public:
  // A memory DC (a 1×1 default bitmap selected) when `surface` is null, else
  // a DC over `surface` limited to `visible` (null: all of it).
  DeviceContext(const Surface* surface, const GdiRegion* visible);

  // The pixels drawing lands in now.
  Surface surface() const;
  // Surface bounds ∩ visible region ∩ selected clip.
  GdiRegion ClipRegion() const;

  bool is_memory() const { return type() == OBJ_MEMDC; }

  // Selected objects: the handle last selected and the object kept alive.
  HGDIOBJ bitmap_handle = nullptr;
  std::shared_ptr<GdiObject> bitmap;
  HGDIOBJ font_handle = nullptr;
  std::shared_ptr<GdiObject> font;
  HGDIOBJ brush_handle = nullptr;
  std::shared_ptr<GdiObject> brush;

  bool has_clip = false;
  GdiRegion clip;  // the selected clip region, in surface coordinates

  COLORREF text_color = 0x000000;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;

 private:
  Surface external_;
  bool has_visible_ = false;
  GdiRegion visible_;
};

// The DC an HDC names, or null.
std::shared_ptr<DeviceContext> DCFromHandle(HDC hdc);

// A DC over `surface` (kept alive by the caller while the DC lives), limited
// to `visible` in surface coordinates (null: the whole surface). Delete it
// with DeleteDC. The window system builds its window and paint DCs with it.
HDC CreateSurfaceDC(const Surface& surface, const GdiRegion* visible);

// Where GetDC(hwnd) and ReleaseDC(hwnd, dc) get and give back a window's DC
// (installed by the window surfaces, screen_windows.h).
struct WindowDCHooks {
  HDC (*get_dc)(HWND hwnd) = nullptr;
  void (*release_dc)(HWND hwnd, HDC dc) = nullptr;
};
void SetWindowDCHooks(const WindowDCHooks& hooks);

}  // namespace platform

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// GetDC(NULL) is the screen DC; a window's DC comes from the window system's
// provider. Every DC got here is released with ReleaseDC.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

// Selects a bitmap (memory DCs only), font, brush or clip region; returns
// the object it displaced (for a region: the clip's complexity), or null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);

// A null region removes the selected clip. The DC copies the region. Returns
// the complexity of the effective clip, or ERROR.
int SelectClipRgn(HDC hdc, HRGN rgn);
int GetClipBox(HDC hdc, LPRECT rect);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// 1 and a copy of the selected clip in `rgn`, 0 when none is selected, -1 on
// error.
int GetClipRgn(HDC hdc, HRGN rgn);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

int GetDeviceCaps(HDC hdc, int index);

// Copies pixels (SRCCOPY only) between DCs of any depth, clipped to the
// destination's clip and to the source's surface.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);

#endif  // WUZO_PLATFORM_GDI_DC_H_
