// A font: a small handle on a shared record that owns one platform font
// (HFONT) and the metrics measured for it once. Fonts made from a face name
// or derived from another font are cached by their whole platform
// description, so asking twice for the same font shares one HFONT; cache
// entries that no font uses any more are dropped when the next entry is
// added.
//
// UI thread only: fonts, their records and the cache are not locked, and
// using them from any thread but the first one that made a font stops the
// process.
#ifndef WUZO_APP_GFX_FONT_H_
#define WUZO_APP_GFX_FONT_H_

#include <string>

#include "base/ref_counted.h"
#include "platform/windows.h"

namespace gfx {

class Font {
 public:
  enum Style {
    NORMAL = 0,
    BOLD = 1,
    ITALIC = 2,
    UNDERLINED = 4,
  };

  // The base font: the system font two pixels larger.
  Font();
  Font(const Font& other);
  Font& operator=(const Font& other);
  ~Font();

  // A font of `face` (at most 31 characters used) with an em of `size`
  // pixels. When the platform cannot make it, the base font.
  static Font CreateFont(const std::u16string& face, int size);
  static Font CreateFontWithStyle(const std::u16string& face, int size, int style);
  // A new, uncached font with the description of `hfont`, which the caller
  // keeps.
  static Font CreateFontFromHFONT(HFONT hfont);

  // This font with its size grown by `size_delta` pixels (shrunk when
  // negative, never below the localized minimum size) and `style`.
  Font DeriveFont(int size_delta, int style) const;
  Font DeriveFontBySize(int size_delta) const { return DeriveFont(size_delta, GetStyle()); }

  // Metrics, each at least 1.
  int GetHeight() const;
  int GetBaseline() const;
  int ave_char_width() const;
  int GetStyle() const;
  std::u16string GetFontName() const;
  // The width `length` average characters take.
  int GetExpectedTextWidth(int length) const;
  // The width of `text` in pixels; 0 when it cannot be measured.
  int GetStringWidth(const std::u16string& text) const;

  // The platform font; it lives as long as this font's record.
  HFONT hfont() const;

  // The shared record: the HFONT and its metrics.
  class HFontRef;

 private:
  explicit Font(HFontRef* ref);
  // A new record owning `hfont`, with its metrics measured.
  static HFontRef* CreateHFontRef(HFONT hfont);
  // The cached record for `lf`, else a new cached one; the base record when
  // the platform cannot make the font.
  static HFontRef* FindOrCreateCached(const LOGFONTW& lf);
  static HFontRef* GetBaseFontRef();

  HFontRef* font_ref_;  // one reference held
};

// The default user interface face "宋体" at the platform's default size,
// weight 500.
Font CreateSimSunFont();

// `text` cut to fit `available_width`, with U+2026 where it was cut: at the
// end, or at the start. The whole text when it fits; empty when not even the
// ellipsis fits.
std::u16string ElideTextWithTrailingEllipsis(const std::u16string& text, const Font& font,
                                             int available_width);
std::u16string ElideTextWithLeadingEllipsis(const std::u16string& text, const Font& font,
                                            int available_width);

}  // namespace gfx

#endif  // WUZO_APP_GFX_FONT_H_
