// Rectangle regions: a set of pixels as a list of non-overlapping
// rectangles. `GdiRegion` is the value type the GDI and the window system work
// with; HRGN names a GDI object holding one.
#ifndef WUZO_PLATFORM_REGION_H_
#define WUZO_PLATFORM_REGION_H_

#include <pixman.h>

#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/win_types.h"

// Region complexity (results of CombineRgn, GetRgnBox, SelectClipRgn...).
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// CombineRgn modes.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

namespace platform {

class GdiRegion {
 public:
  GdiRegion();
  explicit GdiRegion(const RECT& rect);
  GdiRegion(const GdiRegion& other);
  GdiRegion& operator=(const GdiRegion& other);
  ~GdiRegion();

  // An empty or inverted rectangle makes the region empty.
  void SetRect(const RECT& rect);
  void SetEmpty();
  bool IsEmpty() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  // The bounding box; (0, 0, 0, 0) when empty.
  RECT Bounds() const;
  std::vector<RECT> Rects() const;
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& rect) const;
  bool Equals(const GdiRegion& other) const;

  void Intersect(const GdiRegion& other);
  void Intersect(const RECT& rect);
  void Union(const GdiRegion& other);
  void Subtract(const GdiRegion& other);
  void Xor(const GdiRegion& other);
  void Offset(int dx, int dy);

 private:
  pixman_region32_t region_;
};

// The GDI object behind an HRGN.
class RegionObject : public GdiObject {
 public:
  RegionObject() : GdiObject(OBJ_REGION) {}
  GdiRegion region;
};

// The region an HRGN names, or null.
GdiRegion* RegionFromHandle(HRGN rgn);

}  // namespace platform

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// dst = src1 op src2 (src2 unused for RGN_COPY); returns the complexity of
// the result or ERROR.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, LPRECT rect);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);

#endif  // WUZO_PLATFORM_REGION_H_
