/*
 * Gives every window its own RGB565 pixel buffer, keyed by HWND, and hands out DCs on it through
 * the paint and GetDC hooks. It also composes all visible windows onto the screen. The Surfaces
 * registry, under its own lock, maps windows to buffers, keeps the buffers of DCs in use alive,
 * and records the last composed layout. ComposeWindows builds a layout, stores it, collects
 * buffers and window regions, then under ScreenLock clears the screen and blits each window
 * through a stack of clip regions. LayoutChanged compares a fresh layout with the stored one; the
 * screen uses it as its staleness check. InitScreen routes display input to pen, key and text
 * injection and starts the display once.
 */
#include "platform/display/screen_windows.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/gdi_dc.h"
#include "platform/user/input.h"
#include "platform/gdi/region.h"
#include "platform/display/screen.h"
#include "platform/user/window.h"
#include "platform/user/window_paint_hooks.h"

namespace platform {

namespace {

// The surface points into data. The pair is shared, so a DC still in use keeps its pixels alive
// after the window's buffer is replaced.
struct Pixels {
  std::vector<uint16_t> data;
  Surface surface;
};

struct Surfaces {
  std::mutex lock;
  std::map<HWND, std::shared_ptr<Pixels>> by_window;
  // DCs handed out keep their surface's pixels alive until released.
  std::map<HDC, std::shared_ptr<Pixels>> in_use;
  // What the last composition drew: windows and their screen rectangles.
  std::vector<std::pair<HWND, RECT>> last_layout;
};

// Allocated once and never deleted, like the screen's state.
Surfaces& TheSurfaces() {
  static Surfaces* s = new Surfaces;
  return *s;
}

// The window's surface, remade when its client size changed; null when the
// window does not exist, has no area or is beyond the size limit.
std::shared_ptr<Pixels> SurfaceFor(HWND hwnd) {
  RECT client;
  // Fails for a handle that is not a window.
  if (!GetClientRect(hwnd, &client)) return nullptr;
  int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0 || w > kMaxWindowExtent || h > kMaxWindowExtent) return nullptr;
  Surfaces& s = TheSurfaces();
  std::lock_guard<std::mutex> hold(s.lock);
  std::shared_ptr<Pixels>& px = s.by_window[hwnd];
  // A size change makes a fresh, zeroed buffer, and the old contents are not carried over. The old
  // buffer lives on while a DC holds it.
  if (!px || px->surface.width != w || px->surface.height != h) {
    auto fresh = std::make_shared<Pixels>();
    int stride = (w * 2 + 3) & ~3;
    // The stride is in bytes, rounded up to 4, and the data holds stride / 2 values per row. For
    // example, w = 3 gives a stride of 8, which is 4 values per row.
    fresh->data.assign(static_cast<size_t>(stride / 2) * h, 0);
    fresh->surface.bits = reinterpret_cast<uint8_t*>(fresh->data.data());
    fresh->surface.width = w;
    fresh->surface.height = h;
    fresh->surface.stride = stride;
    fresh->surface.bpp = 16;
    px = fresh;
  }
  return px;
}

HDC MakeDC(HWND hwnd, const RECT* clip) {
  std::shared_ptr<Pixels> px = SurfaceFor(hwnd);
  if (!px) return nullptr;
  GdiRegion visible(px->surface.Bounds());
  // The paint clip is in client coordinates. Without one, the DC covers the whole surface.
  if (clip) visible.Intersect(*clip);
  HDC dc = CreateSurfaceDC(px->surface, &visible);
  if (dc) {
    Surfaces& s = TheSurfaces();
    std::lock_guard<std::mutex> hold(s.lock);
    s.in_use[dc] = px;
  }
  return dc;
}

HDC GetPaintDC(HWND hwnd, const RECT& clip) { return MakeDC(hwnd, &clip); }

void ReleasePaintDC(HWND, HDC dc) {
  // The DC is deleted before its pixels are let go, so the surface outlives it. The screen is
  // invalidated afterwards, outside the registry lock, so the new drawing appears at the next
  // composition.
  DeleteDC(dc);
  {
    Surfaces& s = TheSurfaces();
    std::lock_guard<std::mutex> hold(s.lock);
    s.in_use.erase(dc);
  }
  InvalidateScreen();
}

HDC WindowDC(HWND hwnd) { return MakeDC(hwnd, nullptr); }

// Declared ahead because it and AppendSiblings call each other.
void AppendLayout(HWND hwnd, std::vector<std::pair<HWND, RECT>>* layout);

// Adds `first` and its later siblings, bottom of the z-order first.
void AppendSiblings(HWND first, std::vector<std::pair<HWND, RECT>>* layout) {
  std::vector<HWND> siblings;
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) siblings.push_back(h);
  // Siblings are gathered in GW_HWNDNEXT order and appended in reverse. The last one found is
  // drawn first, and the earlier ones are drawn over it.
  for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) AppendLayout(*it, layout);
}

void AppendLayout(HWND hwnd, std::vector<std::pair<HWND, RECT>>* layout) {
  RECT r;
  // A hidden window is skipped together with all of its children.
  if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &r)) return;
  layout->push_back({hwnd, r});
  if (HWND child = GetWindow(hwnd, GW_CHILD)) {
    // The marker carries the parent's window rectangle; ComposeWindows narrows the children's clip
    // to it.
    layout->push_back({nullptr, r});  // children follow, clipped to r
    AppendSiblings(child, layout);
    layout->push_back({nullptr, RECT{0, 0, 0, 0}});  // end of children
  }
}

// Every visible window with its screen rectangle, in drawing order; null
// entries open (with the parent's rectangle) and close a list of children.
std::vector<std::pair<HWND, RECT>> CurrentLayout() {
  std::vector<std::pair<HWND, RECT>> layout;
  HWND any = nullptr;
  {
    Surfaces& s = TheSurfaces();
    std::lock_guard<std::mutex> hold(s.lock);
    // Erasing entries for windows that no longer exist is how destroyed windows lose their
    // surfaces. Any surviving window serves to find the root.
    for (auto it = s.by_window.begin(); it != s.by_window.end();) {
      if (!IsWindow(it->first)) {
        it = s.by_window.erase(it);
      } else {
        if (!any) any = it->first;
        ++it;
      }
    }
  }
  // With no surfaces left, the layout is empty and composition only clears the screen.
  if (!any) return layout;
  HWND root = GetAncestor(any, GA_ROOT);
  // The walk covers the root's sibling list from its first member.
  HWND first = root ? GetWindow(root, GW_HWNDFIRST) : nullptr;
  if (first) AppendSiblings(first, &layout);
  return layout;
}

bool LayoutChanged() {
  std::vector<std::pair<HWND, RECT>> now = CurrentLayout();
  Surfaces& s = TheSurfaces();
  std::lock_guard<std::mutex> hold(s.lock);
  // The comparison is order-sensitive, so raising a window counts as a change even when no
  // rectangle moved.
  if (now.size() != s.last_layout.size()) return true;
  for (size_t i = 0; i < now.size(); ++i) {
    const RECT& a = now[i].second;
    const RECT& b = s.last_layout[i].second;
    if (now[i].first != s.last_layout[i].first || a.left != b.left || a.top != b.top ||
        a.right != b.right || a.bottom != b.bottom)
      return true;
  }
  return false;
}

void RouteInput(const ScreenInput& in) {
  POINT pt{in.x, in.y};
  switch (in.type) {
    case ScreenInput::kPenDown:
      InjectPen(PenAction::kDown, pt);
      break;
    case ScreenInput::kPenMove:
      InjectPen(PenAction::kMove, pt);
      break;
    case ScreenInput::kPenUp:
      InjectPen(PenAction::kUp, pt);
      break;
    case ScreenInput::kKeyDown:
    case ScreenInput::kKeyUp:
      // Characters arrive on their own (kChar), so keys make none.
      InjectKeyWithChar(in.key, in.type == ScreenInput::kKeyDown, 0);
      break;
    case ScreenInput::kChar: {
      // A one-character, nul-terminated string.
      WCHAR text[2] = {in.ch, 0};
      InjectText(text);
      break;
    }
  }
}

}  // namespace

void ComposeWindows() {
  std::vector<std::pair<HWND, RECT>> layout = CurrentLayout();
  std::vector<std::pair<std::shared_ptr<Pixels>, RECT>> draws;
  std::vector<GdiRegion> clips;
  Surfaces& s = TheSurfaces();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    // Stored first, so LayoutChanged compares later layouts against exactly what this composition
    // draws.
    s.last_layout = layout;
    for (const auto& entry : layout) {
      if (!entry.first) continue;
      auto it = s.by_window.find(entry.first);
      // A window that never got a DC has no buffer and gets a null entry. The entry is kept so the
      // indexes of draws and regions stay aligned.
      draws.push_back({it == s.by_window.end() ? nullptr : it->second, entry.second});
    }
  }
  // Window regions, in screen coordinates; they clip the window and its
  // children alike.
  std::vector<std::unique_ptr<GdiRegion>> regions;
  HRGN scratch = CreateRectRgn(0, 0, 0, 0);
  for (const auto& entry : layout) {
    if (!entry.first) continue;
    std::unique_ptr<GdiRegion> region;
    // GetWindowRgn returns ERROR when the window has no region. The region is in window
    // coordinates and is shifted by the window rectangle's top-left into screen coordinates.
    if (scratch && GetWindowRgn(entry.first, scratch) != ERROR) {
      region = std::make_unique<GdiRegion>(*RegionFromHandle(scratch));
      region->Offset(entry.second.left, entry.second.top);
    }
    regions.push_back(std::move(region));
  }
  if (scratch) DeleteObject(scratch);
  // All window queries are done before this point, so none of them run under ScreenLock.
  std::lock_guard<std::mutex> hold(ScreenLock());
  Surface screen = ScreenSurface();
  // Zeroed so that screen areas with no window show black.
  std::fill_n(screen.bits, static_cast<size_t>(screen.stride) * screen.height, 0);
  std::vector<GdiRegion> clip_stack{GdiRegion(screen.Bounds())};
  GdiRegion last_clip;  // of the window just drawn, whose children may follow
  size_t d = 0;
  for (const auto& entry : layout) {
    if (!entry.first) {
      // An opening marker has a non-empty rectangle. It pushes the clip of the window just drawn,
      // narrowed to the parent's rectangle. The empty closing marker pops it.
      if (entry.second.right > entry.second.left) {
        GdiRegion inner = last_clip;
        inner.Intersect(entry.second);
        clip_stack.push_back(inner);
      } else {
        clip_stack.pop_back();
      }
      continue;
    }
    const std::unique_ptr<GdiRegion>& region = regions[d];
    const auto& draw = draws[d++];
    last_clip = clip_stack.back();
    // A window's clip is the top of the stack narrowed by its own region; its children inherit
    // this clip through the opening marker.
    if (region) last_clip.Intersect(*region);
    // A window without a buffer draws nothing, but its clip is still set for its children.
    if (!draw.first) continue;
    const Surface& src = draw.first->surface;
    // The whole surface is placed at the window rectangle's top-left.
    BlitToScreen(src, RECT{0, 0, src.width, src.height}, draw.second.left, draw.second.top,
                 &last_clip);
  }
}

void InstallWindowSurfaces() {
  PaintDCHooks hooks;
  hooks.get_paint_dc = GetPaintDC;
  hooks.release_paint_dc = ReleasePaintDC;
  SetPaintDCHooks(hooks);
  WindowDCHooks dc_hooks;
  dc_hooks.get_dc = WindowDC;
  // Window DCs are released through the same routine as paint DCs.
  dc_hooks.release_dc = ReleasePaintDC;
  SetWindowDCHooks(dc_hooks);
  // LayoutChanged serves as the staleness check, so moving, raising or hiding a window recomposes
  // without an invalidation.
  SetScreenComposer(ComposeWindows, LayoutChanged);
}

int WindowSurfaceCount() {
  Surfaces& s = TheSurfaces();
  std::lock_guard<std::mutex> hold(s.lock);
  return static_cast<int>(s.by_window.size());
}

bool InitScreen() {
  static std::once_flag once;
  // Set once inside call_once; later calls return that first answer.
  static bool opened = true;
  std::call_once(once, [] {
    SetScreenInputHandlerIfUnset(RouteInput);
    // True when the display started, or when no display was asked for and the screen runs
    // headless.
    opened = StartScreenDisplay() || !ScreenDisplayWanted();
  });
  return opened;
}

}  // namespace platform
