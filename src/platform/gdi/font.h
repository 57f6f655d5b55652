// Fonts: the platform's font description (LOGFONTW), font objects and the
// faces behind them. Every description maps to the one configured face
// (WenQuanYi Micro Hei through fontconfig, or the file in $WUZO_FONT), so
// CreateFontIndirectW never fails for a valid description. A character that
// face lacks (a rare CJK ideograph beyond the basic plane) comes, glyph and
// advance, from the first other installed font that has it.
//
// Sizes: a negative height is the em size in pixels; a positive one is the
// cell height (ascent + descent); 0 is the system font's size. A weight of
// 600 or more is drawn emboldened, italic as an oblique.
#ifndef WUZO_PLATFORM_FONT_H_
#define WUZO_PLATFORM_FONT_H_

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/win_types.h"

#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define GB2312_CHARSET 134

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW* LPLOGFONTW;
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is 92 bytes on the platform");

namespace platform {

// A glyph's coverage blended in one text colour over one RGB565 background.
struct TintedGlyph {
  uint32_t color = 0;  // 0x00BBGGRR
  uint16_t background = 0;
  std::vector<uint16_t> pixels;  // width × height, like the coverage
};

// One glyph rendered as 8-bit coverage, placed relative to the pen position
// on the baseline.
struct Glyph {
  int advance = 0;  // hinted, whole pixels
  int left = 0;     // from the pen to the bitmap's left edge
  int top = 0;      // from the baseline up to the bitmap's top row
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width × height
  // Kept by the text drawing so that text over a plain fill copies pixels
  // instead of blending them; the most recently used first.
  mutable std::vector<TintedGlyph> tinted;
};

// The configured face at one pixel size and style, with its metrics.
// REQUIRES for GetGlyph: FontLock() held (FreeType faces are not thread-safe
// and the glyph cache is shared).
class FontFace {
 public:
  virtual ~FontFace() = default;
  int em = 0;
  int ascent = 0;
  int descent = 0;
  int max_char_width = 0;
  int ave_char_width = 0;
  bool bold = false;
  bool italic = false;
  virtual const Glyph& GetGlyph(char32_t c) = 0;
};

std::mutex& FontLock();

// The face for a description; never null.
std::shared_ptr<FontFace> ResolveFace(const LOGFONTW& lf);

// The GDI object behind an HFONT.
class FontObject : public GdiObject {
 public:
  explicit FontObject(const LOGFONTW& lf);
  int Describe(int size, void* buffer) const override;

  const LOGFONTW logfont;
  const std::shared_ptr<FontFace> face;
};

// The stock SYSTEM_FONT: height -12, or -24 on a high-resolution screen,
// weight 400, no face name.
HGDIOBJ StockSystemFont();

// The path of the font file in use (empty when none was found).
const std::string& FontFilePath();

}  // namespace platform

HFONT CreateFontIndirectW(const LOGFONTW* lf);

#endif  // WUZO_PLATFORM_FONT_H_
