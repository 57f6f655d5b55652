// Text measuring and drawing with the font selected into a DC: anti-aliased
// glyphs blended into the DC's pixels in the text colour, clipped to the
// DC's clip. Advances are FreeType's hinted whole-pixel advances, without
// kerning.
//
// DrawTextW semantics fixed here: the formatting rectangle clips (unless
// DT_NOCLIP); DT_VCENTER and DT_BOTTOM act only with DT_SINGLELINE; a
// single line draws CR and LF as ordinary characters; DT_END_ELLIPSIS cuts a
// line that is too wide to its longest prefix that fits with "..." after it;
// DT_WORDBREAK breaks where line_break.h allows (at blanks and between CJK
// characters, never before closing or after opening punctuation) and breaks
// a word longer than the line only with DT_EDITCONTROL, which also hides a
// partly visible last line; lines end at "\r\n", "\n" and "\r"; blanks at
// a break are dropped; unless DT_NOPREFIX "&x" underlines x and "&&" is "&";
// DT_RTLREADING is ignored; DT_CALCRECT draws nothing and sets the
// rectangle to the widest line (possibly wider than given) and the lines'
// height (one line for an empty text).
#ifndef WUZO_PLATFORM_TEXT_H_
#define WUZO_PLATFORM_TEXT_H_

#include "platform/win_types.h"

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_EDITCONTROL 0x00002000
#define DT_END_ELLIPSIS 0x00008000
#define DT_RTLREADING 0x00020000

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICW* LPTEXTMETRICW;

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics);
// The extent of `count` characters (cy = tmHeight). `dx`, when given,
// receives for every character the extent of the text up to and including
// it; `fit`, when given, the number of characters whose extent is at most
// `max_extent`.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int max_extent, int* fit, int* dx,
                           LPSIZE size);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
// Draws one line with its cell's top-left at (x, y). ETO_OPAQUE fills `rect`
// with the background colour first; ETO_CLIPPED clips to `rect`; `dx` gives
// each character's advance when not null.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx);
// Formats text in a rectangle (see above). `count` -1 means NUL-terminated.
// Returns the height of the text, 0 on failure.
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);

#endif  // WUZO_PLATFORM_TEXT_H_
