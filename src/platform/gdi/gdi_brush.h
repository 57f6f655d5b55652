// Colours, solid brushes, FillRect and the system colour table.
#ifndef WUZO_PLATFORM_GDI_BRUSH_H_
#define WUZO_PLATFORM_GDI_BRUSH_H_

#include "platform/gdi/gdi_object.h"
#include "platform/win_types.h"

#define RGB(r, g, b)                                                                               \
  (static_cast<COLORREF>((static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8)) | \
                         ((static_cast<DWORD>(static_cast<BYTE>(b))) << 16)))
#define GetRValue(rgb) (static_cast<BYTE>(rgb))
#define GetGValue(rgb) (static_cast<BYTE>((static_cast<WORD>(rgb)) >> 8))
#define GetBValue(rgb) (static_cast<BYTE>((rgb) >> 16))

// System colour indexes; the platform also accepts them with this flag set.
#define SYS_COLOR_INDEX_FLAG 0x40000000
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_STATIC 25
#define COLOR_STATICTEXT 26

namespace platform {

class BrushObject : public GdiObject {
 public:
  BrushObject(COLORREF color, bool hollow) : GdiObject(OBJ_BRUSH), color(color), hollow(hollow) {}
  const COLORREF color;
  const bool hollow;  // NULL_BRUSH paints nothing
};

}  // namespace platform

HBRUSH CreateSolidBrush(COLORREF color);
// Fills the rectangle (right and bottom excluded) within the DC's clip. The
// brush may also be a system colour index + 1, as the platform allows.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

#endif  // WUZO_PLATFORM_GDI_BRUSH_H_
