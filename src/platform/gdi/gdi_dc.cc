/*
 * Implements device contexts on top of the shared GDI handle table. A DeviceContext either wraps
 * an external Surface (window or screen pixels, optionally limited to a visible region) or, as a
 * memory DC, draws into whatever bitmap is selected. Clip, attribute and selection calls look the
 * DC up by handle with DCFromHandle and change its public fields, and ClipRegion rebuilds the
 * effective clip from surface bounds, visible region and selected clip on every call. Window DCs
 * come from hooks that are set with SetWindowDCHooks and read under a lock; while no get_dc hook
 * is set, GetDC for a window returns null. BitBlt copies SRCCOPY pixels rectangle by rectangle and
 * converts between RGB565 and 32-bit pixels.
 */
#include "platform/gdi/gdi_dc.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gdi/dib.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/kernel/last_error.h"
#include "platform/display/screen.h"
#include "platform/display/screen_windows.h"

namespace platform {

namespace {

// Guards g_hooks, because SetWindowDCHooks may run while GetDC or ReleaseDC read it.
std::mutex g_hooks_lock;
WindowDCHooks g_hooks;

// Returns a copy taken under the lock, so callers run the hook functions without holding it, and a
// hook that calls SetWindowDCHooks does not deadlock.
WindowDCHooks Hooks() {
  std::lock_guard<std::mutex> hold(g_hooks_lock);
  return g_hooks;
}

// Any program that draws links this file, so its windows get surfaces (and
// BeginPaint a DC) from the first paint on, before anyone calls InitScreen.
// The hooks' storage is constant-initialised, so this may run at static
// initialisation.
const bool g_window_surfaces_installed = (InstallWindowSurfaces(), true);

}  // namespace

// A null surface makes an OBJ_MEMDC. That type decides is_memory, and so whether surface() reads
// external_ or the selected bitmap.
DeviceContext::DeviceContext(const Surface* surface, const GdiRegion* visible)
    : GdiObject(surface ? OBJ_DC : OBJ_MEMDC) {
  if (surface) external_ = *surface;
  if (visible) {
    has_visible_ = true;
    visible_ = *visible;
  }
  // A memory DC starts with the stock default bitmap selected, so a fresh memory DC has pixels to
  // draw into until SelectObject swaps in another bitmap.
  if (!surface) {
    bitmap_handle = StockDefaultBitmap();
    bitmap = LookupGdiObject(bitmap_handle);
  }
  // Each DC starts with the stock system font and white brush, and the first SelectObject of each
  // kind returns them as displaced.
  font_handle = GetStockObject(SYSTEM_FONT);
  font = LookupGdiObject(font_handle);
  brush_handle = GetStockObject(WHITE_BRUSH);
  brush = LookupGdiObject(brush_handle);
}

// Memory DCs read the selected bitmap's surface on every call, so selecting a new bitmap redirects
// drawing at once. With no bitmap object the result is a default Surface.
Surface DeviceContext::surface() const {
  if (!is_memory()) return external_;
  auto* b = static_cast<BitmapObject*>(bitmap.get());
  return b ? b->surface() : Surface();
}

// Example: on a 6×4 memory DC whose selected clip is {0,0,2,4}∪{4,1,6,3}, this returns those two
// rectangles.
GdiRegion DeviceContext::ClipRegion() const {
  Surface s = surface();
  GdiRegion r(s.Bounds());
  if (has_visible_) r.Intersect(visible_);
  if (has_clip) r.Intersect(clip);
  return r;
}

// dynamic_pointer_cast yields null both for unknown handles and for handles that name another kind
// of object, such as a brush, so callers treat both as an invalid DC.
std::shared_ptr<DeviceContext> DCFromHandle(HDC hdc) {
  return LookupGdiObjectAs<DeviceContext>(hdc);
}

// Surfaces that fail IsValid are refused with ERROR_INVALID_PARAMETER before anything is
// registered.
HDC CreateSurfaceDC(const Surface& surface, const GdiRegion* visible) {
  if (!surface.IsValid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return static_cast<HDC>(RegisterGdiObject(std::make_shared<DeviceContext>(&surface, visible)));
}

void SetWindowDCHooks(const WindowDCHooks& hooks) {
  std::lock_guard<std::mutex> hold(g_hooks_lock);
  g_hooks = hooks;
}

}  // namespace platform

using platform::DCFromHandle;
using platform::DeviceContext;
using platform::GdiRegion;
using platform::Surface;

// The argument is ignored. Each new memory DC starts over the stock default bitmap, whatever DC is
// passed.
HDC CreateCompatibleDC(HDC) {
  return static_cast<HDC>(
      platform::RegisterGdiObject(std::make_shared<DeviceContext>(nullptr, nullptr)));
}

// Checks that the handle names a DC before unregistering it, so DeleteDC cannot remove a bitmap or
// brush handle.
BOOL DeleteDC(HDC hdc) {
  if (!DCFromHandle(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return platform::UnregisterGdiObject(hdc) ? TRUE : FALSE;
}

// A null window gives a new screen DC on each call, and ReleaseDC(nullptr, dc) later unregisters
// it.
HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    Surface screen = platform::ScreenSurface();
    return platform::CreateSurfaceDC(screen, nullptr);
  }
  platform::InitScreen();
  platform::WindowDCHooks hooks = platform::Hooks();
  // When no get_dc hook is installed, or the hook returns null, the caller gets null and
  // ERROR_INVALID_HANDLE.
  HDC dc = hooks.get_dc ? hooks.get_dc(hwnd) : nullptr;
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

// Returns 0 for unknown handles and for memory DCs, which are freed with DeleteDC. When a window
// and a release_dc hook are both present, the DC goes back through the hook. Otherwise, as for
// GetDC(NULL) or CreateSurfaceDC handles, the handle is unregistered here.
int ReleaseDC(HWND hwnd, HDC hdc) {
  auto dc = DCFromHandle(hdc);
  if (!dc || dc->is_memory()) return 0;
  platform::WindowDCHooks hooks = platform::Hooks();
  if (hwnd && hooks.release_dc) {
    hooks.release_dc(hwnd, hdc);
    return 1;
  }
  return platform::UnregisterGdiObject(hdc) ? 1 : 0;
}

// Each case stores the new handle and holds a shared_ptr to the object, so a later DeleteObject on
// that handle leaves the DC's pointer valid.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = DCFromHandle(hdc);
  auto obj = platform::LookupGdiObject(object);
  if (!dc || !obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (obj->type()) {
    case OBJ_BITMAP:
      // Window and screen DCs draw into a fixed surface, so bitmaps can be selected only into
      // memory DCs. This null return leaves last error as it was.
      if (!dc->is_memory()) return nullptr;
      old = dc->bitmap_handle;
      dc->bitmap_handle = object;
      dc->bitmap = obj;
      // A new surface drops the old clip, as selecting a bitmap resets it.
      dc->has_clip = false;
      dc->clip.SetEmpty();
      return old;
    case OBJ_FONT:
      old = dc->font_handle;
      dc->font_handle = object;
      dc->font = obj;
      return old;
    case OBJ_BRUSH:
      old = dc->brush_handle;
      dc->brush_handle = object;
      dc->brush = obj;
      return old;
    // Regions are not held by reference. SelectClipRgn copies the region, and the value returned
    // is the clip's complexity cast to a handle, not a previous region.
    case OBJ_REGION:
      return reinterpret_cast<HGDIOBJ>(
          static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    // Any other object type, pens included, cannot be selected here and gives null.
    default:
      return nullptr;
  }
}

// An unknown DC or region handle gives ERROR, and in that case the previously selected clip stays
// in place.
int SelectClipRgn(HDC hdc, HRGN rgn) {
  auto dc = DCFromHandle(hdc);
  if (!dc) return ERROR;
  // A null region drops the selected clip, so the effective clip falls back to the surface bounds
  // and the visible region.
  if (!rgn) {
    dc->has_clip = false;
    dc->clip.SetEmpty();
  } else {
    GdiRegion* r = platform::RegionFromHandle(rgn);
    if (!r) return ERROR;
    dc->has_clip = true;
    // Because the region is copied, the caller may delete its handle right after selecting it.
    dc->clip = *r;
  }
  // The complexity returned is that of the effective clip, not of the selected region alone, so a
  // region lying wholly outside the surface gives NULLREGION.
  return dc->ClipRegion().Complexity();
}

int GetClipBox(HDC hdc, LPRECT rect) {
  auto dc = DCFromHandle(hdc);
  if (!dc || !rect) return ERROR;
  GdiRegion r = dc->ClipRegion();
  *rect = r.Bounds();
  return r.Complexity();
}

// With no clip selected, the surface bounds become the starting clip, so the rectangle cuts down
// from the whole surface rather than from nothing.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = DCFromHandle(hdc);
  if (!dc) return ERROR;
  if (!dc->has_clip) {
    dc->clip = GdiRegion(dc->surface().Bounds());
    dc->has_clip = true;
  }
  dc->clip.Intersect(RECT{left, top, right, bottom});
  return dc->ClipRegion().Complexity();
}

// Starts from the surface bounds when no clip is selected. Example: on a 6×4 surface, excluding
// {2,0,4,4} leaves {0,0,2,4} and {4,0,6,4}.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = DCFromHandle(hdc);
  if (!dc) return ERROR;
  if (!dc->has_clip) {
    dc->clip = GdiRegion(dc->surface().Bounds());
    dc->has_clip = true;
  }
  dc->clip.Subtract(GdiRegion(RECT{left, top, right, bottom}));
  return dc->ClipRegion().Complexity();
}

// Reports only the selected clip, not the visible region or the surface bounds. An unknown DC or
// region gives -1 and writes nothing.
int GetClipRgn(HDC hdc, HRGN rgn) {
  auto dc = DCFromHandle(hdc);
  GdiRegion* r = platform::RegionFromHandle(rgn);
  if (!dc || !r) return -1;
  if (!dc->has_clip) return 0;
  *r = dc->clip;
  return 1;
}

// Expands to a setter that returns the previous value and to a getter. Both return `invalid` for
// an unknown DC.
#define DC_FIELD_ACCESSORS(SetName, GetName, Type, field, invalid) \
  Type SetName(HDC hdc, Type value) {                              \
    auto dc = DCFromHandle(hdc);                                   \
    if (!dc) return invalid;                                       \
    Type old = dc->field;                                          \
    dc->field = value;                                             \
    return old;                                                    \
  }                                                                \
  Type GetName(HDC hdc) {                                          \
    auto dc = DCFromHandle(hdc);                                   \
    return dc ? dc->field : invalid;                               \
  }

// RGB builds COLORREFs with a zero top byte, so 0xFFFFFFFF cannot be mistaken for a stored colour.
DC_FIELD_ACCESSORS(SetTextColor, GetTextColor, COLORREF, text_color, 0xFFFFFFFFu)
DC_FIELD_ACCESSORS(SetBkColor, GetBkColor, COLORREF, bk_color, 0xFFFFFFFFu)

int SetBkMode(HDC hdc, int mode) {
  auto dc = DCFromHandle(hdc);
  // Modes other than TRANSPARENT and OPAQUE are refused with 0. Unknown DCs also get 0, which is
  // never a valid mode.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->bk_mode;
  dc->bk_mode = mode;
  return old;
}

int GetBkMode(HDC hdc) {
  auto dc = DCFromHandle(hdc);
  return dc ? dc->bk_mode : 0;
}

// Screen size and DPI come from the screen for every DC, while BITSPIXEL reads this DC's current
// surface, so a memory DC reports the depth of its selected bitmap. Unknown indexes give 0.
int GetDeviceCaps(HDC hdc, int index) {
  auto dc = DCFromHandle(hdc);
  if (!dc) return 0;
  switch (index) {
    case HORZRES:
      return platform::ScreenWidth();
    case VERTRES:
      return platform::ScreenHeight();
    case BITSPIXEL:
      return dc->surface().bpp;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return platform::IsHighResolutionScreen() ? 192 : 96;
    default:
      return 0;
  }
}

namespace {

// Copies one run of `count` pixels between surfaces of any depth.
void CopyRun(const Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int count) {
  // Offsets count whole bytes per pixel, so the code assumes 16- or 32-bit surfaces.
  uint8_t* d = dst.Row(dy) + dx * (dst.bpp / 8);
  const uint8_t* s = src.Row(sy) + sx * (src.bpp / 8);
  if (dst.bpp == src.bpp) {
    // memmove is used because a blit within one surface may overlap inside a row.
    std::memmove(d, s, static_cast<size_t>(count) * (dst.bpp / 8));
  } else if (dst.bpp == 16) {
    auto* out = reinterpret_cast<uint16_t*>(d);
    auto* in = reinterpret_cast<const uint32_t*>(s);
    for (int i = 0; i < count; ++i)
      out[i] = platform::PackRgb565((in[i] >> 16) & 0xFF, (in[i] >> 8) & 0xFF, in[i] & 0xFF);
  } else {
    auto* out = reinterpret_cast<uint32_t*>(d);
    auto* in = reinterpret_cast<const uint16_t*>(s);
    // Widened pixels get an opaque top byte. The test expects white 0xFFFF to come out as
    // 0xFFFFFFFF.
    for (int i = 0; i < count; ++i) {
      unsigned r, g, b;
      platform::UnpackRgb565(in[i], &r, &g, &b);
      out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
}

}  // namespace

BOOL BitBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int src_x, int src_y,
            DWORD rop) {
  auto dst = DCFromHandle(hdst);
  auto src = DCFromHandle(hsrc);
  // Only SRCCOPY is supported; any other raster operation fails with ERROR_INVALID_PARAMETER.
  if (!dst || !src || rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Surface ds = dst->surface();
  Surface ss = src->surface();
  if (!ds.IsValid() || !ss.IsValid()) return FALSE;
  // A zero or negative size counts as success, with nothing copied.
  if (width <= 0 || height <= 0) return TRUE;
  // Destination area whose source pixels exist.
  RECT area{x, y, x + width, y + height};
  RECT src_area{src_x, src_y, src_x + width, src_y + height};
  RECT sb = ss.Bounds();
  // Each destination edge moves in by however far the matching source edge lies outside the source
  // bounds. Example: x=0, width=6, src_x=-1 on a 6-wide source gives left 0+1=1 and right 6-0=6,
  // so destination column 0 stays untouched.
  area.left += std::max<LONG>(sb.left - src_area.left, 0);
  area.top += std::max<LONG>(sb.top - src_area.top, 0);
  area.right -= std::max<LONG>(src_area.right - sb.right, 0);
  area.bottom -= std::max<LONG>(src_area.bottom - sb.bottom, 0);
  // ClipRegion starts from the destination's bounds, so intersecting with it also keeps every
  // write inside the destination surface.
  GdiRegion clip = dst->ClipRegion();
  clip.Intersect(area);
  // For every rectangle, destination pixel (px,py) reads source pixel (px+ox, py+oy).
  int ox = src_x - x, oy = src_y - y;
  // Equal bits pointers mean the source and destination share memory. That decides both the
  // single-block path and the row order below.
  bool same = ds.bits == ss.bits;
  const int bytes = ds.bpp / 8;
  for (const RECT& r : clip.Rects()) {
    int w = r.right - r.left;
    // Rows as wide as both surfaces' strides lie end to end: one copy for
    // them all (a whole frame onto the screen) instead of one per row.
    if (!same && ds.bpp == ss.bpp && ds.stride == ss.stride && w * bytes == ds.stride) {
      // When the stride includes padding, no clipped rectangle can be that wide, so padded
      // surfaces always take the per-row path (the width-5 test case).
      std::memmove(ds.Row(r.top) + r.left * bytes, ss.Row(r.top + oy) + (r.left + ox) * bytes,
                   static_cast<size_t>(r.bottom - r.top) * ds.stride);
      continue;
    }
    // Within one surface, copy rows in the order that does not overwrite
    // rows still to be read.
    if (same && oy < 0) {
      for (int row = r.bottom - 1; row >= r.top; --row)
        CopyRun(ds, r.left, row, ss, r.left + ox, row + oy, w);
    } else {
      for (int row = r.top; row < r.bottom; ++row)
        CopyRun(ds, r.left, row, ss, r.left + ox, row + oy, w);
    }
  }
  return TRUE;
}
