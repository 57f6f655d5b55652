/*
 * Wraps a pixman 32-bit region in a copyable value type and exposes it through Win32-style HRGN
 * functions. Each GdiRegion owns one pixman region: constructors initialise it, the destructor
 * finalises it, and SetRect and SetEmpty finalise and reinitialise it in place. The handle
 * functions resolve handles with RegionFromHandle, fail on a null result, and report shape as
 * NULLREGION, SIMPLEREGION or COMPLEXREGION through Complexity.
 */
#include "platform/gdi/region.h"

#include "platform/kernel/last_error.h"

namespace platform {

GdiRegion::GdiRegion() { pixman_region32_init(&region_); }

// Delegating first leaves region_ initialised, which SetRect needs because it finalises before
// reinitialising.
GdiRegion::GdiRegion(const RECT& rect) : GdiRegion() { SetRect(rect); }

GdiRegion::GdiRegion(const GdiRegion& other) : GdiRegion() {
  // The destination is initialised by the delegated constructor before pixman copies into it.
  pixman_region32_copy(&region_, &other.region_);
}

GdiRegion& GdiRegion::operator=(const GdiRegion& other) {
  // The self-check skips a pointless copy when an object is assigned to itself.
  if (this != &other) pixman_region32_copy(&region_, &other.region_);
  return *this;
}

GdiRegion::~GdiRegion() { pixman_region32_fini(&region_); }

void GdiRegion::SetRect(const RECT& r) {
  pixman_region32_fini(&region_);
  // A zero-width, zero-height or inverted rectangle yields an empty region. Otherwise both sizes
  // are positive, so the unsigned casts cannot wrap.
  if (r.right <= r.left || r.bottom <= r.top)
    pixman_region32_init(&region_);
  else
    pixman_region32_init_rect(&region_, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                              static_cast<unsigned>(r.bottom - r.top));
}

void GdiRegion::SetEmpty() {
  pixman_region32_fini(&region_);
  pixman_region32_init(&region_);
}

bool GdiRegion::IsEmpty() const {
  // The const_cast is needed because pixman's query functions take non-const pointers; the region
  // is only read.
  return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region_));
}

int GdiRegion::Complexity() const {
  int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region_));
  // A count of 0 maps to NULLREGION, 1 to SIMPLEREGION and anything more to COMPLEXREGION.
  return n == 0 ? NULLREGION : (n == 1 ? SIMPLEREGION : COMPLEXREGION);
}

RECT GdiRegion::Bounds() const {
  if (IsEmpty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&region_));
  return RECT{b->x1, b->y1, b->x2, b->y2};
}

std::vector<RECT> GdiRegion::Rects() const {
  int n = 0;
  const pixman_box32_t* boxes =
      pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &n);
  std::vector<RECT> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i)
    out.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return out;
}

bool GdiRegion::Contains(int x, int y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region_), x, y, nullptr);
}

bool GdiRegion::Intersects(const RECT& r) const {
  // An empty or inverted probe never intersects, even a point lying inside the region.
  if (r.right <= r.left || r.bottom <= r.top) return false;
  pixman_box32_t box{r.left, r.top, r.right, r.bottom};
  // Both partial and full overlap count, because only PIXMAN_REGION_OUT is rejected.
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&region_), &box) !=
         PIXMAN_REGION_OUT;
}

bool GdiRegion::Equals(const GdiRegion& other) const {
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&region_),
                               const_cast<pixman_region32_t*>(&other.region_));
}

void GdiRegion::Intersect(const GdiRegion& other) {
  pixman_region32_intersect(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

void GdiRegion::Intersect(const RECT& rect) { Intersect(GdiRegion(rect)); }

void GdiRegion::Union(const GdiRegion& other) {
  pixman_region32_union(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

void GdiRegion::Subtract(const GdiRegion& other) {
  pixman_region32_subtract(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

void GdiRegion::Xor(const GdiRegion& other) {
  // XOR is computed as (A ∪ B) − (A ∩ B), with the intersection taken from a copy before *this
  // changes. For (0,0,10,10) and (5,0,15,10) that is (0,0,15,10) minus (5,0,10,10), which leaves
  // two rectangles.
  GdiRegion both(*this);
  both.Intersect(other);
  Union(other);
  Subtract(both);
}

void GdiRegion::Offset(int dx, int dy) { pixman_region32_translate(&region_, dx, dy); }

GdiRegion* RegionFromHandle(HRGN rgn) {
  auto obj = LookupGdiObjectAs<RegionObject>(rgn);
  return obj ? &obj->region : nullptr;
}

}  // namespace platform

using platform::GdiRegion;
using platform::RegionFromHandle;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto obj = std::make_shared<platform::RegionObject>();
  // The region is filled before the object is registered, so the handle names a finished region.
  obj->region.SetRect(RECT{left, top, right, bottom});
  return static_cast<HRGN>(platform::RegisterGdiObject(obj));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Coordinates are passed through unchecked; an inverted rectangle makes an empty region.
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  GdiRegion* r = RegionFromHandle(rgn);
  if (!r) return FALSE;
  r->SetRect(RECT{left, top, right, bottom});
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  GdiRegion* d = RegionFromHandle(dst);
  GdiRegion* a = RegionFromHandle(src1);
  // For RGN_COPY the second operand is the first one, so src2 may be null.
  GdiRegion* b = mode == RGN_COPY ? a : RegionFromHandle(src2);
  if (!d || !a || !b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  // Working on a copy lets dst be the same handle as src1 or src2. An unknown mode returns before
  // dst is assigned, leaving dst unchanged.
  GdiRegion result(*a);
  switch (mode) {
    case RGN_AND:
      result.Intersect(*b);
      break;
    case RGN_OR:
      result.Union(*b);
      break;
    case RGN_XOR:
      result.Xor(*b);
      break;
    case RGN_DIFF:
      result.Subtract(*b);
      break;
    case RGN_COPY:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
  }
  *d = result;
  return d->Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  GdiRegion* r = RegionFromHandle(rgn);
  if (!r) return ERROR;
  r->Offset(dx, dy);
  return r->Complexity();
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
  GdiRegion* r = RegionFromHandle(rgn);
  // A null rect is also an error; then nothing is written.
  if (!r || !rect) return ERROR;
  *rect = r->Bounds();
  return r->Complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  GdiRegion* r = RegionFromHandle(rgn);
  // An unknown handle reads as FALSE, the same as a point outside.
  return r && r->Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rect) {
  GdiRegion* r = RegionFromHandle(rgn);
  return r && rect && r->Intersects(*rect) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  GdiRegion* ra = RegionFromHandle(a);
  GdiRegion* rb = RegionFromHandle(b);
  return ra && rb && ra->Equals(*rb) ? TRUE : FALSE;
}
