// Rectangle helpers of the platform (right and bottom edges lie outside).
#ifndef WUZO_PLATFORM_GDI_RECT_H_
#define WUZO_PLATFORM_GDI_RECT_H_

#include "platform/win_types.h"

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
// dst = a ∩ b; FALSE (and dst emptied) when they do not overlap.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// dst = the bounds of a and b (an empty one is ignored).
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT pt);

#endif  // WUZO_PLATFORM_GDI_RECT_H_
