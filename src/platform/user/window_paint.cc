// Update regions, WM_PAINT on demand, BeginPaint/EndPaint.
#include <algorithm>
#include <vector>

#include "platform/kernel/last_error.h"
#include "platform/user/queue_state.h"
#include "platform/user/window.h"
#include "platform/user/window_paint_hooks.h"

namespace platform {

namespace {

// Set by SetPaintDCHooks under the wait lock. BeginPaint and EndPaint copy it under that lock and
// call the copied hooks after releasing it. With no get_paint_dc set, BeginPaint returns a null
// DC.
PaintDCHooks g_dc_hooks;

RECT ClientRectOf(const Window* w) {
  return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
}

// An empty result is always the all-zero rectangle, so callers can test right <= left. Example:
// {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; disjoint rectangles give {0,0,0,0}.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
  return r;
}

// kByStyle descends into children only when the window lacks WS_CLIPCHILDREN.
enum class Children { kByStyle, kAll, kNone };

// Adds `rect` (client coordinates; null for all) to the window's update
// region, and to the children it covers as `children` says.
void InvalidateLocked(Window* w, const RECT* rect, bool erase, Children children) {
  RECT client = ClientRectOf(w);
  RECT area = rect ? Intersect(*rect, client) : client;
  // An empty area adds nothing and raises no QS_PAINT.
  if (area.right <= area.left) return;
  w->update.Add(area);
  w->erase_pending = w->erase_pending || erase;
  // QS_PAINT on the owning queue lets that queue produce WM_PAINT. Callers must still call
  // NotifyWaitersLocked to wake a waiting thread.
  w->queue->new_bits |= QS_PAINT;
  bool descend = children == Children::kAll ||
                 (children == Children::kByStyle && !(w->style & WS_CLIPCHILDREN));
  if (!descend) return;
  for (HWND hwnd : w->children) {
    Window* c = FindWindowLocked(hwnd);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    // Shifts the area from the parent's client coordinates to the child's. Example: area
    // {0,0,100,100} and a child at left 30, top 40 give {-30,-40,70,60}, which the recursive call
    // clips to the child's client rectangle. The same mode is passed down, so kByStyle is checked
    // again at each level.
    RECT in_child{area.left - c->rect.left, area.top - c->rect.top, area.right - c->rect.left,
                  area.bottom - c->rect.top};
    InvalidateLocked(c, &in_child, erase, children);
  }
}

// Depth-first in list order, testing a window before its children. A hidden window's whole subtree
// is skipped. A visible window of another queue is passed over, but its children are still
// searched.
Window* FindPaintInListLocked(const std::vector<HWND>& list, MessageQueue* queue, HWND filter) {
  for (HWND hwnd : list) {
    Window* w = FindWindowLocked(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (w->queue.get() == queue && !w->update.IsEmpty() &&
        (!filter || IsSelfOrAncestorLocked(filter, hwnd))) {
      return w;
    }
    if (Window* child = FindPaintInListLocked(w->children, queue, filter)) return child;
  }
  return nullptr;
}

// Pre-order, so a parent is painted before its children. `children` limits only the first level;
// deeper calls always pass true.
void CollectNeedingPaintLocked(Window* w, bool children, std::vector<HWND>* out) {
  if (!(w->style & WS_VISIBLE)) return;
  if (!w->update.IsEmpty()) out->push_back(w->hwnd);
  if (!children) return;
  for (HWND hwnd : w->children) {
    if (Window* c = FindWindowLocked(hwnd)) CollectNeedingPaintLocked(c, true, out);
  }
}

// Sends WM_PAINT now to the window (and its children) when they need it.
void PaintNow(HWND hwnd, bool children) {
  // Targets are gathered under the lock, but WM_PAINT is sent without it, since the window
  // procedure may call back into these functions.
  std::vector<HWND> targets;
  {
    WaitGuard lock(WaitLock());
    Window* w = FindWindowLocked(hwnd);
    if (!w || !IsVisibleChainLocked(w)) return;
    CollectNeedingPaintLocked(w, children, &targets);
  }
  for (HWND target : targets) {
    bool needs;
    {
      WaitGuard lock(WaitLock());
      // Checked again because an earlier WM_PAINT may have validated or destroyed this target.
      Window* w = FindWindowLocked(target);
      needs = w && !w->update.IsEmpty();
    }
    if (needs) SendMessageW(target, WM_PAINT, 0, 0);
  }
}

}  // namespace

// Searches every top-level tree in order and returns the first match, or null when no window of
// `queue` needs paint.
Window* WindowNeedingPaintLocked(MessageQueue* queue, HWND filter) {
  return FindPaintInListLocked(SystemLocked().top_levels, queue, filter);
}

void SetPaintDCHooks(const PaintDCHooks& hooks) {
  WaitGuard lock(WaitLock());
  g_dc_hooks = hooks;
}

}  // namespace platform

using platform::WaitGuard;
using platform::Window;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  WaitGuard lock(platform::WaitLock());
  // A null handle ignores `rect` and invalidates all of each top-level window and all its
  // children, whatever their WS_CLIPCHILDREN style.
  if (!hwnd) {
    for (HWND top : platform::SystemLocked().top_levels) {
      if (Window* w = platform::FindWindowLocked(top)) {
        platform::InvalidateLocked(w, nullptr, erase, platform::Children::kAll);
      }
    }
    platform::NotifyWaitersLocked();
    return TRUE;
  }
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return FALSE;
  platform::InvalidateLocked(w, rect, erase != FALSE, platform::Children::kByStyle);
  platform::NotifyWaitersLocked();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return FALSE;
  if (rect) {
    w->update.Subtract(*rect);
  } else {
    w->update.Clear();
  }
  // Erasing stays pending after a partial validation and is dropped only once nothing is left to
  // paint.
  if (w->update.IsEmpty()) w->erase_pending = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return FALSE;
  // The bounding rectangle of the update region, in client coordinates; the erase argument is
  // ignored.
  if (rect) *rect = w->update.Bounds();
  return w->update.IsEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // If the window was destroyed after the check, or a window in its chain is hidden, PaintNow does
  // nothing and TRUE is still returned.
  platform::PaintNow(hwnd, true);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  {
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    platform::Children children = (flags & RDW_ALLCHILDREN)   ? platform::Children::kAll
                                  : (flags & RDW_NOCHILDREN) ? platform::Children::kNone
                                                             : platform::Children::kByStyle;
    if (flags & RDW_INVALIDATE) {
      platform::InvalidateLocked(w, rect, (flags & RDW_ERASE) != 0, children);
    }
    // Validation runs after invalidation, so with both flags the validated part ends up clean.
    if (flags & RDW_VALIDATE) {
      if (rect) {
        w->update.Subtract(*rect);
      } else {
        w->update.Clear();
      }
    }
    platform::NotifyWaitersLocked();
  }
  // Runs after the lock is released because PaintNow sends messages.
  if (flags & RDW_UPDATENOW) platform::PaintNow(hwnd, !(flags & RDW_NOCHILDREN));
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  bool erase;
  platform::PaintDCHooks hooks;
  {
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowOrFailLocked(hwnd);
    if (!w) return nullptr;
    paint->rcPaint = platform::Intersect(w->update.Bounds(), platform::ClientRectOf(w));
    erase = w->erase_pending;
    // The region is taken and cleared before WM_ERASEBKGND and painting. Anything invalidated
    // meanwhile produces a fresh WM_PAINT.
    w->update.Clear();
    w->erase_pending = false;
    hooks = platform::g_dc_hooks;
  }
  paint->hdc = hooks.get_paint_dc ? hooks.get_paint_dc(hwnd, paint->rcPaint) : nullptr;
  if (erase) {
    // fErase is TRUE when the window procedure returned zero, meaning it did not erase the
    // background itself.
    paint->fErase =
        SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
  }
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  platform::PaintDCHooks hooks;
  {
    WaitGuard lock(platform::WaitLock());
    hooks = platform::g_dc_hooks;
  }
  // Only a non-null DC is released. TRUE is returned whenever `paint` is given.
  if (hooks.release_paint_dc && paint->hdc) hooks.release_paint_dc(hwnd, paint->hdc);
  return TRUE;
}
