/*
 * Keeps this process's window table: classes keyed by ASCII-lower-cased name, each with a numeric
 * atom; windows keyed by handle; each parent's child list; and a top-level list in front-to-back
 * order with topmost windows leading. Most entry points take WaitLock, resolve handles through the
 * *Locked helpers and release the lock before SendMessageW, ShowWindow or other calls that can run
 * window procedures, because those procedures call back into functions that take the lock.
 * Creation files the window hidden, then sends WM_CREATE, WM_SIZE and WM_MOVE and shows it last.
 * Destruction marks the subtree, sends WM_DESTROY parents first, destroys owned windows, then
 * sends WM_NCDESTROY children first and erases each record. Position, size, visibility and z-order
 * all change through SetWindowPos, which queues paint areas and reports WM_WINDOWPOSCHANGED
 * afterwards; handles from other processes go to the Remote* calls.
 */
#include "platform/user/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include "platform/user/edit_control.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/user/queue_state.h"
#include "platform/display/screen.h"

namespace platform {

namespace {

// The desktop has no Window record; IsWindow, GetWindowRect and the parent queries check for this
// value before any table lookup.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));
// The only monitor handle: both MonitorFrom* calls return it, and GetMonitorInfoW accepts no
// other.
const HMONITOR kMonitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x20));

// Class names match without regard to ASCII case, so "Edit" and "EDIT" both give the key "edit".
std::u16string ClassKey(LPCWSTR name) { return LowerAscii(ToU16(name)); }

// Integer-resource names are atoms, found by scanning every class for that atom; string names are
// found by their lowered key. Null when none matches; every caller here holds WaitLock.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name) {
  WindowSystem& sys = SystemLocked();
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& entry : sys.classes) {
      if (entry.second->atom == atom) return entry.second;
    }
    return nullptr;
  }
  auto it = sys.classes.find(ClassKey(name));
  return it == sys.classes.end() ? nullptr : it->second;
}

// An atom becomes "#" followed by one character holding the atom's value, so distinct atoms give
// distinct keys; string names are kept as given, so property names, unlike class names, are
// case-sensitive.
std::u16string PropKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    return u"#" + std::u16string(1, static_cast<char16_t>(reinterpret_cast<uintptr_t>(name)));
  }
  return ToU16(name);
}

// A child is filed in its parent's children; a window with no parent, or whose parent handle no
// longer resolves, is filed in top_levels.
std::vector<HWND>& SiblingsLocked(Window* w) {
  if (w->parent) {
    if (Window* p = FindWindowLocked(w->parent)) return p->children;
  }
  return SystemLocked().top_levels;
}

void UnlinkLocked(Window* w) {
  std::vector<HWND>& siblings = SiblingsLocked(w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w->hwnd), siblings.end());
}

// Places `w` in its sibling list according to `after`.
void ReorderLocked(Window* w, HWND after) {
  std::vector<HWND>& siblings = SiblingsLocked(w);
  // The topmost style is set or cleared only for top-level windows, and before reinsertion, so
  // InsertTopLevelLocked files the window in the matching band.
  if (!w->parent && after == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
  if (!w->parent && after == HWND_NOTOPMOST) w->ex_style &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w->hwnd), siblings.end());
  // The end of a sibling list is the back of the z-order, since hit testing searches from the
  // front.
  if (after == HWND_BOTTOM) {
    siblings.push_back(w->hwnd);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // Children go straight to the front of their list; top-level windows go to the front of their
    // band, topmost or not.
    if (w->parent) {
      siblings.insert(siblings.begin(), w->hwnd);
    } else {
      InsertTopLevelLocked(w);
    }
  } else {
    // Any other handle places the window directly behind that sibling; a handle not found in the
    // list puts it at the front.
    auto it = std::find(siblings.begin(), siblings.end(), after);
    siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, w->hwnd);
  }
}

// Appends the window, then each child's subtree in list order, so parents always precede their
// descendants; a handle that does not resolve is skipped with its whole subtree.
void PreorderLocked(HWND hwnd, std::vector<HWND>* out) {
  Window* w = FindWindowLocked(hwnd);
  if (!w) return;
  out->push_back(hwnd);
  for (HWND child : w->children) PreorderLocked(child, out);
}

// r is in the parent's coordinates, the frame a child's rect uses. A top-level window has no
// parent area to dirty; otherwise the parent's update region grows and its queue gets QS_PAINT.
void InvalidateParentAreaLocked(Window* w, const RECT& r) {
  if (!w->parent) return;
  if (Window* p = FindWindowLocked(w->parent)) {
    p->update.Add(r);
    p->queue->new_bits |= QS_PAINT;
  }
}

// Right and bottom edges are excluded: {0,0,10,10} contains (9,9) but not (10,0).
bool RectContains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The deepest visible window under `pt` (screen), searching `list` front to
// back. Disabled children are skipped when `skip_disabled`.
HWND HitTestListLocked(const std::vector<HWND>& list, POINT pt, bool skip_disabled) {
  for (HWND hwnd : list) {
    Window* w = FindWindowLocked(hwnd);
    if (!w || !(w->style & WS_VISIBLE) || !RectContains(w->rect, pt)) continue;
    // Only disabled children are passed over; a disabled top-level window can still be hit.
    if (skip_disabled && w->parent && (w->style & WS_DISABLED)) continue;
    // Children's rects are relative to this window, so the point is shifted into its frame before
    // they are searched.
    POINT inner{pt.x - w->rect.left, pt.y - w->rect.top};
    // The window region is in window coordinates; a point outside it falls through to windows
    // behind.
    if (w->region && !w->region->Contains(inner.x, inner.y)) continue;
    // A hit child's own search has already gone deeper, so the result is the innermost window;
    // with no child hit, the window itself.
    HWND child = HitTestListLocked(w->children, inner, skip_disabled);
    return child ? child : hwnd;
  }
  return nullptr;
}

// Writes at most max_count - 1 characters plus a terminator and returns the count without it:
// "hello" with max_count 3 gives "he" and 2. A null buffer or a max_count of zero or less writes
// nothing and returns 0.
int CopyText(const std::u16string& text, LPWSTR buffer, int max_count) {
  if (!buffer || max_count <= 0) return 0;
  int n = std::min<int>(static_cast<int>(text.size()), max_count - 1);
  std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return n;
}

// False for unknown handles; the lock is released on return, so the answer can be stale by the
// time it is used.
bool IsOwnedByCurrentThread(HWND hwnd) {
  WaitGuard lock(WaitLock());
  Window* w = FindWindowLocked(hwnd);
  return w && w->queue == CurrentQueueLocked();
}

}  // namespace

// A topmost window goes to the very front. Any other window skips the leading run of topmost
// windows and goes ahead of the first non-topmost one: [T1, T2, A] with new window N gives [T1,
// T2, N, A]. The scan also stops at a handle that does not resolve.
void InsertTopLevelLocked(Window* w) {
  std::vector<HWND>& list = SystemLocked().top_levels;
  auto it = list.begin();
  if (!(w->ex_style & WS_EX_TOPMOST)) {
    while (it != list.end()) {
      Window* other = FindWindowLocked(*it);
      if (!other || !(other->ex_style & WS_EX_TOPMOST)) break;
      ++it;
    }
  }
  list.insert(it, w->hwnd);
}

// Empty or inverted rectangles are ignored; pixman takes origin plus width and height, not the far
// edges.
void Region::Add(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  pixman_region32_union_rect(&region_, &region_, r.left, r.top, r.right - r.left,
                             r.bottom - r.top);
}

// The rectangle becomes a temporary region that is finalised after the subtraction, so nothing is
// left allocated.
void Region::Subtract(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  pixman_region32_t cut;
  pixman_region32_init_rect(&cut, r.left, r.top, r.right - r.left, r.bottom - r.top);
  pixman_region32_subtract(&region_, &region_, &cut);
  pixman_region32_fini(&cut);
}

void Region::Clear() { pixman_region32_clear(&region_); }

// Negative extents are clamped to zero, so an inverted rectangle empties the region instead of
// passing a negative size.
void Region::IntersectWith(const RECT& r) {
  pixman_region32_intersect_rect(&region_, &region_, r.left, r.top,
                                 std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
}

bool Region::IsEmpty() const { return !pixman_region32_not_empty(&region_); }

// An empty region reports the all-zero rectangle; otherwise the extents box, whose x2 and y2 are
// exclusive like RECT's right and bottom.
RECT Region::Bounds() const {
  if (IsEmpty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t* box = pixman_region32_extents(&region_);
  return RECT{box->x1, box->y1, box->x2, box->y2};
}

// Fails with ERROR_CLASS_ALREADY_EXISTS when the name exists in any letter case. The stored
// WNDCLASSW's name, and its menu name when that is a string, are repointed at strings owned by the
// class record, so the caller's buffers need not outlive the call; atom menu names stay integers.
ATOM AddClassLocked(WindowSystem* sys, const WNDCLASSW& wc) {
  std::u16string key = LowerAscii(wc.lpszClassName);
  if (sys->classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->wc = wc;
  cls->name = wc.lpszClassName;
  cls->wc.lpszClassName = cls->name.c_str();
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    cls->menu_name = wc.lpszMenuName;
    cls->wc.lpszMenuName = cls->menu_name.c_str();
  }
  cls->atom = sys->next_atom++;
  sys->classes[key] = cls;
  return cls->atom;
}

// Built on first use, with the edit class registered before any caller can add one; the table is a
// heap object that is never deleted, so no destructor runs at exit.
WindowSystem& SystemLocked() {
  static WindowSystem* system = [] {
    auto* sys = new WindowSystem;
    AddClassLocked(sys, EditClass());  // the standard controls every process has
    return sys;
  }();
  return *system;
}

// A null handle returns null without a lookup. The pointer stays valid only while the lock is held
// and until DestroyWindow erases the record.
Window* FindWindowLocked(HWND hwnd) {
  if (!hwnd) return nullptr;
  WindowSystem& sys = SystemLocked();
  auto it = sys.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == sys.windows.end() ? nullptr : it->second.get();
}

// The last error is set only on failure and otherwise left as it was.
Window* FindWindowOrFailLocked(HWND hwnd) {
  Window* w = FindWindowLocked(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Only A to Z change; every other character, including non-ASCII letters, is kept.
std::u16string LowerAscii(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

// A null pointer gives an empty string.
std::u16string ToU16(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Follows parent links only, not owners, and is true when hwnd is the ancestor itself; the walk
// ends at a parent that does not resolve.
bool IsSelfOrAncestorLocked(HWND ancestor, HWND hwnd) {
  for (Window* w = FindWindowLocked(hwnd); w; w = FindWindowLocked(w->parent)) {
    if (w->hwnd == ancestor) return true;
  }
  return false;
}

// Each rect is relative to its parent, so summing left and top edges up the chain gives the screen
// origin: a top-level window at (100,50) with a child at (10,20) puts the child at (110,70).
POINT ScreenOriginLocked(const Window* w) {
  POINT origin{0, 0};
  for (; w; w = FindWindowLocked(w->parent)) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
  }
  return origin;
}

// Visible only when the window and every ancestor that resolves carry WS_VISIBLE.
bool IsVisibleChainLocked(const Window* w) {
  for (; w; w = FindWindowLocked(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

// Screen coordinates are the frame of top-level rects, so the search starts from top_levels
// without shifting the point.
HWND HitTestLocked(POINT screen_point, bool skip_disabled) {
  return HitTestListLocked(SystemLocked().top_levels, screen_point, skip_disabled);
}

namespace {

// The rectangle of a window at (x, y) of the given size; false when the size
// is beyond the limit or an edge beyond the coordinate range.
bool MakeWindowRect(int x, int y, int width, int height, RECT* rect) {
  // Negative sizes fail as well as those over kMaxWindowExtent.
  if (width < 0 || height < 0 || width > kMaxWindowExtent || height > kMaxWindowExtent) {
    return false;
  }
  RECT r{x, y, 0, 0};
  // The builtins catch signed overflow of the far edges: x = INT_MAX - 5 with width 10 fails
  // instead of wrapping.
  if (__builtin_add_overflow(x, width, &r.right) || __builtin_add_overflow(y, height, &r.bottom)) {
    return false;
  }
  *rect = r;
  return true;
}

}  // namespace

// Defaults to 480 by 800. WUZO_SCREEN such as "720x1280" replaces it only when both numbers parse
// and are positive and within kMaxWindowExtent. It is read once, so later changes to the
// environment have no effect.
SIZE ScreenSize() {
  static SIZE size = [] {
    SIZE s{480, 800};
    if (const char* env = std::getenv("WUZO_SCREEN")) {
      int w = 0, h = 0;
      if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= kMaxWindowExtent &&
          h <= kMaxWindowExtent) {
        s = SIZE{w, h};
      }
    }
    return s;
  }();
  return size;
}

namespace {

// The shell's work area; empty until it sets one, which means the screen.
std::mutex g_work_area_lock;
RECT g_work_area{};

}  // namespace

// The shell's area counts only with positive width and height; the lock is dropped before
// ScreenSize is called.
RECT WorkArea() {
  {
    std::lock_guard<std::mutex> hold(g_work_area_lock);
    if (g_work_area.right > g_work_area.left && g_work_area.bottom > g_work_area.top) {
      return g_work_area;
    }
  }
  SIZE s = ScreenSize();
  return RECT{0, 0, s.cx, s.cy};
}

// Stored as given; an empty or inverted area makes WorkArea fall back to the whole screen.
void SetWorkArea(const RECT& area) {
  std::lock_guard<std::mutex> hold(g_work_area_lock);
  g_work_area = area;
}

}  // namespace platform

using platform::WaitGuard;
using platform::Window;
using platform::WindowClass;

// Rejects a null record, a null, atom or empty class name; the instance plays no part in the key,
// so class names are process-wide.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpszClassName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WaitGuard lock(platform::WaitLock());
  return platform::AddClassLocked(&platform::SystemLocked(), *wc);
}

// The instance is ignored. Removal is refused while any window of the class exists, counted by
// CreateWindowExW and DestroyWindow; erasing by the stored name also works when the class was
// named by atom.
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE) {
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<WindowClass> cls = platform::FindClassLocked(class_name);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (cls->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  platform::SystemLocked().classes.erase(platform::LowerAscii(cls->name));
  return TRUE;
}

// A null wc just tests whether the class exists.
BOOL GetClassInfoW(HINSTANCE, LPCWSTR class_name, WNDCLASSW* wc) {
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<WindowClass> cls = platform::FindClassLocked(class_name);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (wc) *wc = cls->wc;
  return TRUE;
}

// Another process's window is asked through RemoteClassName; its failure gives 0.
int GetClassNameW(HWND hwnd, LPWSTR buffer, int max_count) {
  if (!platform::IsLocalHandle(hwnd)) {
    std::u16string name;
    return platform::RemoteClassName(hwnd, &name) ? platform::CopyText(name, buffer, max_count)
                                                  : 0;
  }
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return 0;
  return platform::CopyText(w->cls->name, buffer, max_count);
}

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, LPVOID param) {
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<WindowClass> cls = platform::FindClassLocked(class_name);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  HWND owner = nullptr;
  // HWND_MESSAGE counts as no parent, so such a window becomes an ordinary top-level window here.
  if (parent == HWND_MESSAGE) parent = nullptr;
  if (parent && !platform::FindWindowLocked(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (style & WS_CHILD) {
    if (!parent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
  } else if (parent) {
    // A top-level window's "parent" is its owner, the root of that window.
    Window* p = platform::FindWindowLocked(parent);
    while (p->parent) p = platform::FindWindowLocked(p->parent);
    owner = p->hwnd;
    parent = nullptr;
  }
  RECT work = platform::WorkArea();
  // CW_USEDEFAULT in x replaces both x and y, and in width replaces both width and height:
  // children get 0, top-level windows the work area, for example {0, 0, 480, 800} on the default
  // screen with no shell area.
  if (x == CW_USEDEFAULT) {
    x = parent ? 0 : work.left;
    y = parent ? 0 : work.top;
  }
  if (width == CW_USEDEFAULT) {
    width = parent ? 0 : work.right - work.left;
    height = parent ? 0 : work.bottom - work.top;
  }
  // Negative sizes are clamped first, so only an oversized extent or an edge overflow fails here.
  width = std::max(0, width);
  height = std::max(0, height);
  RECT rect;
  if (!platform::MakeWindowRect(x, y, width, height, &rect)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }

  auto window = std::make_unique<Window>();
  Window* w = window.get();
  w->hwnd = platform::AllocateHandleLocked();
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  // WS_VISIBLE is withheld while WM_CREATE runs; the window is shown at the end only when the
  // caller asked for it.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->ex_style = ex_style;
  w->parent = parent;
  w->owner = owner;
  w->rect = rect;
  w->text = platform::ToU16(window_name);
  w->instance = instance;
  // For a child the menu argument is its id; top-level windows get id 0.
  w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
  // The creating thread's queue owns the window; DestroyWindow accepts calls only from that queue.
  w->queue = platform::CurrentQueueLocked();
  HWND hwnd = w->hwnd;
  // The table takes ownership; w stays valid because moving the unique_ptr does not move the
  // Window.
  platform::SystemLocked().windows[reinterpret_cast<uintptr_t>(hwnd)] = std::move(window);
  cls->windows++;
  // A new child joins the back of its parent's list; a top-level window joins the front of its
  // band.
  if (parent) {
    platform::FindWindowLocked(parent)->children.push_back(hwnd);
  } else {
    platform::InsertTopLevelLocked(w);
  }
  // The lock is dropped before any message, because window procedures call functions that take it
  // again.
  lock.unlock();
  platform::EnsureServerStarted();

  // hwndParent gets the parent, or the owner for a top-level window, and the position and size are
  // the ones after defaults and clamping.
  CREATESTRUCTW cs{param,  instance, menu,  parent ? parent : owner,
                   height, width,    y,     x,
                   static_cast<LONG>(style), window_name, class_name, ex_style};
  // WM_NCCREATE is not sent; a WM_CREATE result of -1 destroys the window and fails the call.
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The procedure may destroy the window while handling any of these messages, so each later step
  // checks the handle again.
  if (!IsWindow(hwnd)) return nullptr;
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
  // ShowWindow with SW_SHOW also activates a top-level window.
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindowW(LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                   LPVOID param) {
  return CreateWindowExW(0, class_name, window_name, style, x, y, width, height, parent, menu,
                         instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  std::vector<HWND> subtree;
  std::vector<HWND> owned;
  {
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    // Only the owning thread may destroy a window; others get ERROR_ACCESS_DENIED.
    if (w->queue != platform::CurrentQueueLocked()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A nested call for a window already being destroyed, for example from its WM_DESTROY handler,
    // returns TRUE without repeating the work.
    if (w->destroying) return TRUE;
    platform::PreorderLocked(hwnd, &subtree);
    // The whole subtree is marked before any message, so nested calls return early and
    // FindLocalWindowLocked skips these windows.
    for (HWND h : subtree) platform::FindWindowLocked(h)->destroying = true;
    // Only the root is hidden and its area dirtied in its parent; the children disappear with it.
    if (w->style & WS_VISIBLE) {
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      platform::InvalidateParentAreaLocked(w, w->rect);
    }
    // Only top-level windows whose owner is this window itself are collected, under the lock, and
    // destroyed later without it.
    for (HWND top : platform::SystemLocked().top_levels) {
      Window* t = platform::FindWindowLocked(top);
      if (t && t->owner == hwnd) owned.push_back(top);
    }
  }
  platform::DetachInputStateFrom(hwnd);
  // WM_DESTROY goes out in preorder, parents before children, skipping windows a handler has
  // already removed.
  for (HWND h : subtree) {
    if (IsWindow(h)) SendMessageW(h, WM_DESTROY, 0, 0);
  }
  // Owned windows are destroyed after the subtree's WM_DESTROY and before any of its WM_NCDESTROY.
  for (HWND h : owned) DestroyWindow(h);
  // Reverse preorder sends each child's WM_NCDESTROY before its parent's, and each record is
  // removed right after its own message, retaking the lock each time.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    if (!IsWindow(*it)) continue;
    SendMessageW(*it, WM_NCDESTROY, 0, 0);
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowLocked(*it);
    if (!w) continue;
    platform::UnlinkLocked(w);
    // The window's timers are dropped from its queue so none fires for a dead handle.
    auto& timers = w->queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const platform::Timer& t) { return t.hwnd == *it; }),
                 timers.end());
    w->cls->windows--;
    platform::WindowSystem& sys = platform::SystemLocked();
    platform::MessageQueue* q = w->queue.get();
    // Focus, capture, active and foreground entries naming this window are cleared before the
    // record is erased.
    if (q->focus == *it) q->focus = nullptr;
    if (q->capture == *it) q->capture = nullptr;
    if (q->active == *it) q->active = nullptr;
    if (sys.foreground == *it) sys.foreground = nullptr;
    // Erasing frees the Window, so w must not be used after this line.
    sys.windows.erase(reinterpret_cast<uintptr_t>(*it));
    platform::NotifyWaitersLocked();
  }
  return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // TRUE lets creation and activation proceed.
    case WM_NCCREATE:
    case WM_NCACTIVATE:
      return TRUE;
    // Pairs BeginPaint with EndPaint and draws nothing.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Reports the background as erased (1) only when the class has a background brush; nothing is
    // drawn here.
    case WM_ERASEBKGND: {
      WaitGuard lock(platform::WaitLock());
      Window* w = platform::FindWindowLocked(hwnd);
      return w && w->cls->wc.hbrBackground ? 1 : 0;
    }
    // SetWindowPos marks unchanged position and size with SWP_NOMOVE and SWP_NOSIZE, so only real
    // changes turn into WM_MOVE or WM_SIZE.
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE)) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
      if (!(pos->flags & SWP_NOSIZE)) {
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos->cx, pos->cy));
      }
      return 0;
    }
    case WM_ACTIVATE: {
      // On activation, focus moves to the window unless it is already there or in one of its
      // descendants.
      if (LOWORD(wparam) == WA_INACTIVE || HIWORD(wparam)) return 0;  // HIWORD: minimized
      HWND focus = GetFocus();
      if (!focus || !IsChild(hwnd, focus)) {
        if (focus != hwnd) SetFocus(hwnd);
      }
      return 0;
    }
    // Stores a copy of the text; a null lParam empties it.
    case WM_SETTEXT: {
      WaitGuard lock(platform::WaitLock());
      Window* w = platform::FindWindowLocked(hwnd);
      if (!w) return FALSE;
      w->text = platform::ToU16(reinterpret_cast<LPCWSTR>(lparam));
      return TRUE;
    }
    // wParam is the buffer size in characters; the result is the number copied, without the
    // terminator.
    case WM_GETTEXT: {
      WaitGuard lock(platform::WaitLock());
      Window* w = platform::FindWindowLocked(hwnd);
      if (!w) return 0;
      return platform::CopyText(w->text, reinterpret_cast<LPWSTR>(lparam),
                                static_cast<int>(wparam));
    }
    case WM_GETTEXTLENGTH: {
      WaitGuard lock(platform::WaitLock());
      Window* w = platform::FindWindowLocked(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    // Closing by default destroys the window.
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    // Every other message, WM_SETCURSOR and WM_SYSCOMMAND included, is answered with 0.
    default:
      return 0;
  }
}

// A null procedure yields 0 without a call.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

// The desktop always counts as a window; another process's handle is asked remotely.
BOOL IsWindow(HWND hwnd) {
  if (hwnd == platform::kDesktop) return TRUE;
  if (!platform::IsLocalHandle(hwnd)) return platform::RemoteIsWindow(hwnd) ? TRUE : FALSE;
  WaitGuard lock(platform::WaitLock());
  return platform::FindWindowLocked(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(hwnd);
  return w && platform::IsVisibleChainLocked(w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// True for any descendant, not only direct children, but false for the window itself and for owned
// windows, which are not linked by parent.
BOOL IsChild(HWND parent, HWND hwnd) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(hwnd);
  if (!w || !parent) return FALSE;
  return w->hwnd != parent && platform::IsSelfOrAncestorLocked(parent, hwnd) ? TRUE : FALSE;
}

// A child reports its parent; a top-level window reports its owner, which may be null.
HWND GetParent(HWND hwnd) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return nullptr;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// IsSelfOrAncestorLocked(child, new_parent) is true when the new parent is the child or one of its
// descendants, which would form a cycle. The child goes to the front of its new parent's list, or
// into the top-level list for null, with its style and rect unchanged; the old parent is returned,
// or the desktop.
HWND SetParent(HWND child, HWND new_parent) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(child);
  if (!w || (new_parent && !platform::FindWindowLocked(new_parent)) ||
      (new_parent && platform::IsSelfOrAncestorLocked(child, new_parent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = w->parent ? w->parent : platform::kDesktop;
  platform::UnlinkLocked(w);
  w->parent = new_parent;
  if (new_parent) {
    platform::FindWindowLocked(new_parent)->children.insert(
        platform::FindWindowLocked(new_parent)->children.begin(), child);
  } else {
    platform::InsertTopLevelLocked(w);
  }
  platform::NotifyWaitersLocked();
  return old;
}

// GA_PARENT reports the desktop for top-level windows. GA_ROOT climbs parent links; GA_ROOTOWNER
// then climbs owners while they resolve. Other flags give null.
HWND GetAncestor(HWND hwnd, UINT flags) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent : platform::kDesktop;
    case GA_ROOT:
    case GA_ROOTOWNER:
      while (w->parent) w = platform::FindWindowLocked(w->parent);
      if (flags == GA_ROOTOWNER) {
        while (w->owner && platform::FindWindowLocked(w->owner)) {
          w = platform::FindWindowLocked(w->owner);
        }
      }
      return w->hwnd;
    default:
      return nullptr;
  }
}

// Siblings run front to back, so GW_HWNDNEXT is the window just behind and GW_HWNDPREV the one
// just in front; GW_CHILD is the frontmost child and GW_OWNER the stored owner. Unknown commands
// set ERROR_INVALID_PARAMETER.
HWND GetWindow(HWND hwnd, UINT command) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return nullptr;
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (command == GW_OWNER) return w->owner;
  const std::vector<HWND>& siblings = platform::SiblingsLocked(w);
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST:
      return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
      return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
      return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND GetDesktopWindow() { return platform::kDesktop; }

// The process id is always this process's; the thread id comes from the owning queue. Unknown
// handles return 0 and leave process_id untouched.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  if (!platform::IsLocalHandle(hwnd))
    return platform::RemoteOwnerIds(hwnd, process_id);
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(hwnd);
  if (!w) return 0;
  if (process_id) *process_id = static_cast<DWORD>(getpid());
  return w->queue->thread_id;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS pos{hwnd, insert_after, x, y, cx, cy, flags};
  bool activate = false;
  bool deactivate = false;
  bool changed = false;
  {
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    RECT old = w->rect;
    RECT now;
    // SWP_NOMOVE and SWP_NOSIZE keep the current values and negative sizes become 0:
    // {10,10,110,60} with SWP_NOMOVE, cx 200 and cy -5 becomes {10,10,210,10}.
    if (!platform::MakeWindowRect(
            (flags & SWP_NOMOVE) ? old.left : x, (flags & SWP_NOMOVE) ? old.top : y,
            (flags & SWP_NOSIZE) ? old.right - old.left : std::max(0, cx),
            (flags & SWP_NOSIZE) ? old.bottom - old.top : std::max(0, cy), &now)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = (now.right - now.left) != (old.right - old.left) ||
                 (now.bottom - now.top) != (old.bottom - old.top);
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    bool visible = was_visible;
    // With both flags set, SWP_HIDEWINDOW wins.
    if (flags & SWP_SHOWWINDOW) visible = true;
    if (flags & SWP_HIDEWINDOW) visible = false;
    // A z-order change is detected by comparing a copy of the sibling list before and after; with
    // SWP_NOZORDER, insert_after is ignored.
    if (!(flags & SWP_NOZORDER)) {
      std::vector<HWND> before = platform::SiblingsLocked(w);
      platform::ReorderLocked(w, insert_after);
      changed = before != platform::SiblingsLocked(w);
    }
    w->rect = now;
    if (visible) {
      w->style |= WS_VISIBLE;
    } else {
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    // The old area is dirtied in the parent when the window was showing; a resized or newly shown
    // window queues its whole client area for paint and erase; a move while visible also dirties
    // the new area in the parent.
    if (moved || sized || was_visible != visible) {
      if (was_visible) platform::InvalidateParentAreaLocked(w, old);
      if (visible && (sized || !was_visible)) {
        w->update.Add(RECT{0, 0, now.right - now.left, now.bottom - now.top});
        w->erase_pending = true;
      }
      if (visible && moved) platform::InvalidateParentAreaLocked(w, now);
    }
    // SWP_FRAMECHANGED forces the notification even when nothing moved.
    changed = changed || moved || sized || was_visible != visible || (flags & SWP_FRAMECHANGED);
    pos.x = now.left;
    pos.y = now.top;
    pos.cx = now.right - now.left;
    pos.cy = now.bottom - now.top;
    // NOMOVE and NOSIZE are reported from what actually changed, not from the caller's flags,
    // which DefWindowProcW relies on.
    pos.flags = flags & ~static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE);
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE;
    bool top_level = !(w->style & WS_CHILD);
    // Activation follows only when a top-level window becomes visible and neither the flag nor the
    // extended style forbids it.
    activate = top_level && visible && !was_visible && !(flags & SWP_NOACTIVATE) &&
               !(w->ex_style & WS_EX_NOACTIVATE);
    // Hiding the queue's active window detaches input state from it after the lock is released.
    deactivate = !visible && was_visible && w->queue->active == hwnd;
    platform::NotifyWaitersLocked();
  }
  if (deactivate) platform::DetachInputStateFrom(hwnd);
  // pos lives on this frame and is read during the synchronous send.
  if (changed) SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (activate) SetActiveWindow(hwnd);
  return TRUE;
}

// The repaint flag is ignored; the z-order and activation are left alone.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Visibility does not change here, so SetWindowPos never activates the window for this call.
BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns the previous visibility; another process's window is shown remotely.
BOOL ShowWindow(HWND hwnd, int command) {
  if (!platform::IsLocalHandle(hwnd)) {
    BOOL was_visible_there = FALSE;
    return platform::RemoteShowWindow(hwnd, command, &was_visible_there) ? was_visible_there
                                                                         : FALSE;
  }
  bool was_visible;
  bool child;
  {
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    was_visible = (w->style & WS_VISIBLE) != 0;
    child = (w->style & WS_CHILD) != 0;
  }
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  // A phone has no task bar buttons for minimised windows: minimising hides
  // the window until it is shown again.
  if (command == SW_HIDE || command == SW_MINIMIZE) {
    // Hides without activating anything else; an already hidden window is left untouched.
    if (was_visible) SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW | SWP_NOACTIVATE);
    return was_visible ? TRUE : FALSE;
  }
  // Every other command just shows the window. SetWindowPos is told not to activate, and a
  // top-level window is activated once afterwards, even when already visible, unless
  // SW_SHOWNOACTIVATE or SW_SHOWNA was given.
  bool activating = !child && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (activating) SetActiveWindow(hwnd);
  return was_visible ? TRUE : FALSE;
}

// The caller's region is copied into a shared const object before locking, and a null region
// removes the window's one. When the handle is bad or the window unknown, 0 is returned before
// DeleteObject, so the caller keeps its region. Redraw takes effect only for a visible window; the
// screen is invalidated either way.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  std::shared_ptr<const platform::GdiRegion> copy;
  if (region) {
    const platform::GdiRegion* given = platform::RegionFromHandle(region);
    if (!given) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    copy = std::make_shared<const platform::GdiRegion>(*given);
  }
  {
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowOrFailLocked(hwnd);
    if (!w) return 0;
    w->region = std::move(copy);
    if (redraw && (w->style & WS_VISIBLE)) {
      platform::InvalidateParentAreaLocked(w, w->rect);
      w->update.Add(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
      w->erase_pending = true;
      w->queue->new_bits |= QS_PAINT;
      platform::NotifyWaitersLocked();
    }
  }
  // The window system owns the region from here on.
  if (region) DeleteObject(region);
  platform::InvalidateScreen();
  return 1;
}

// Fails with ERROR when either handle is bad or the window has no region. The shared pointer keeps
// the region alive for the copy after the lock is dropped, even if it is replaced meanwhile.
int GetWindowRgn(HWND hwnd, HRGN region) {
  platform::GdiRegion* out = platform::RegionFromHandle(region);
  if (!out) return ERROR;
  std::shared_ptr<const platform::GdiRegion> current;
  {
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowLocked(hwnd);
    if (!w) return ERROR;
    current = w->region;
  }
  if (!current) return ERROR;
  *out = *current;
  return out->Complexity();
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled;
  {
    WaitGuard lock(platform::WaitLock());
    Window* w = platform::FindWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    was_disabled = (w->style & WS_DISABLED) != 0;
    // Any nonzero enable counts: an enabled window given enable = 2 has was_disabled false equal
    // to !enable false, so nothing happens and FALSE comes back without WM_ENABLE.
    if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
    if (enable) {
      w->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
      w->style |= WS_DISABLED;
    }
  }
  // Disabling clears focus when it sits in the window or any descendant.
  if (!enable) {
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
  }
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

// There is no non-client area: the window rect is the screen origin from the parent chain plus the
// stored size, and the desktop reports the whole screen.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == platform::kDesktop) {
    SIZE s = platform::ScreenSize();
    *rect = RECT{0, 0, s.cx, s.cy};
    return TRUE;
  }
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return FALSE;
  POINT origin = platform::ScreenOriginLocked(w);
  *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left),
               origin.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

// The client area starts at 0,0 and is the full window size.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  RECT r;
  if (!rect || !GetWindowRect(hwnd, &r)) return FALSE;
  *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return TRUE;
}

// The client origin is the window's screen origin, so converting is a plain offset.
BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  RECT r;
  if (!point || !GetWindowRect(hwnd, &r)) return FALSE;
  point->x += r.left;
  point->y += r.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  RECT r;
  if (!point || !GetWindowRect(hwnd, &r)) return FALSE;
  point->x -= r.left;
  point->y -= r.top;
  return TRUE;
}

// A null window stands for the screen. The offset is packed with dx in the low word: from a window
// at (110,70) to one at (100,50) gives dx 10 and dy 20. The last error is cleared so a zero result
// is told from failure; null points just return the offset.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  if ((from && !GetWindowRect(from, &a)) || (to && !GetWindowRect(to, &b))) return 0;
  int dx = a.left - b.left;
  int dy = a.top - b.top;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(0);
  return MAKELONG(dx, dy);
}

// There is no frame, so the rectangle is left unchanged.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) { return rect ? TRUE : FALSE; }

// Disabled children are passed over, so the point lands on the nearest enabled ancestor.
HWND WindowFromPoint(POINT point) {
  WaitGuard lock(platform::WaitLock());
  return platform::HitTestLocked(point, true);
}

// Styles pass through LONG and are sign-extended, so a style with bit 31 set reads back negative.
LONG_PTR GetWindowLongW(HWND hwnd, int index) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWL_ID:
      return w->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->ex_style));
    case GWL_USERDATA:
      return w->user_data;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// GWL_HINSTANCE and GWL_HWNDPARENT cannot be set here. Style changes are stored as they are, with
// no repaint, visibility or z-order update. Swapping GWL_WNDPROC returns the old procedure for
// chaining through CallWindowProcW.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_ID:
      old = w->id;
      w->id = value;
      break;
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
      w->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->ex_style);
      w->ex_style = static_cast<DWORD>(value);
      break;
    case GWL_USERDATA:
      old = w->user_data;
      w->user_data = value;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  // A zero previous value is told from failure by the cleared last error.
  SetLastError(0);
  platform::NotifyWaitersLocked();
  return old;
}

// Both forms share one store, so 32-bit and pointer-sized indexes read the same fields.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return GetWindowLongW(hwnd, index); }

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return SetWindowLongW(hwnd, index, value);
}

// An existing property of the same name is overwritten. Unlike the getters, a bad handle here sets
// ERROR_INVALID_WINDOW_HANDLE.
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  if (!name) return FALSE;
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return FALSE;
  w->props[platform::PropKey(name)] = data;
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  if (!name) return nullptr;
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(platform::PropKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

// Returns the stored handle and forgets it; null when the name is absent.
HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  if (!name) return nullptr;
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(platform::PropKey(name));
  if (it == w->props.end()) return nullptr;
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

// Text goes through WM_SETTEXT so the window procedure can intercept it.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int max_count) {
  // The owning thread asks through WM_GETTEXT, so a procedure that answers it gives the result; a
  // negative max_count is sent as 0.
  if (platform::IsOwnedByCurrentThread(hwnd)) {
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::max(0, max_count)),
                     reinterpret_cast<LPARAM>(buffer)));
  }
  // Another thread's window: its stored text, without a message.
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowOrFailLocked(hwnd);
  if (!w) return 0;
  return platform::CopyText(w->text, buffer, max_count);
}

// Follows GetWindowTextW: a message for the owning thread, the stored length for any other.
int GetWindowTextLengthW(HWND hwnd) {
  if (platform::IsOwnedByCurrentThread(hwnd)) {
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  }
  WaitGuard lock(platform::WaitLock());
  Window* w = platform::FindWindowLocked(hwnd);
  return w ? static_cast<int>(w->text.size()) : 0;
}

namespace platform {

// Searches only top-level windows, front first, skipping any being destroyed. The class matches by
// record and the title exactly, case included; a null argument matches any value, and an unknown
// class returns null at once.
HWND FindLocalWindowLocked(LPCWSTR class_name, LPCWSTR window_name) {
  std::shared_ptr<WindowClass> cls;
  if (class_name) {
    cls = FindClassLocked(class_name);
    if (!cls) return nullptr;
  }
  for (HWND hwnd : SystemLocked().top_levels) {
    Window* w = FindWindowLocked(hwnd);
    if (!w || w->destroying) continue;
    if (cls && w->cls != cls) continue;
    if (window_name && w->text != window_name) continue;
    return hwnd;
  }
  return nullptr;
}

}  // namespace platform

HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  {
    WaitGuard lock(platform::WaitLock());
    if (HWND found = platform::FindLocalWindowLocked(class_name, window_name)) return found;
  }
  // Before returning null for an atom, the last error is set to ERROR_SUCCESS.
  if (class_name && IS_INTRESOURCE(class_name)) {  // atoms are per process
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  return platform::RemoteFind(class_name, window_name);
}

// One monitor covers the screen; a point outside it still maps to it unless the flags are exactly
// MONITOR_DEFAULTTONULL.
HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  SIZE s = platform::ScreenSize();
  bool inside = point.x >= 0 && point.y >= 0 && point.x < s.cx && point.y < s.cy;
  if (!inside && flags == MONITOR_DEFAULTTONULL) return nullptr;
  return platform::kMonitor;
}

// Uses the window's centre: {0,0,480,800} gives (240,400). An unknown window maps to the monitor
// unless the flags ask for null.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : platform::kMonitor;
  return MonitorFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, flags);
}

// A larger cbSize is accepted, but only the MONITORINFO fields are written.
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  if (monitor != platform::kMonitor || !info || info->cbSize < sizeof(MONITORINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SIZE s = platform::ScreenSize();
  info->rcMonitor = RECT{0, 0, s.cx, s.cy};
  info->rcWork = platform::WorkArea();
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

// The token is 0x30 plus the low 16 bits of name, so name 5 gives 0x35; string names use their
// pointer's low bits, so two strings can share a token.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  // No cursor on a phone: a stable non-null token per name.
  return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x30) +
                                   (reinterpret_cast<uintptr_t>(name) & 0xFFFF));
}

// One cursor per thread, kept only to be returned by the next call; nothing is shown.
HCURSOR SetCursor(HCURSOR cursor) {
  static thread_local HCURSOR current = nullptr;
  HCURSOR old = current;
  current = cursor;
  return old;
}
