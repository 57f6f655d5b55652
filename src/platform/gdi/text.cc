/*
 * Measures and draws text with the font selected into a DC. Each entry point resolves the DC and
 * its font through GetTarget, falling back to the stock system font when the DC holds none. The
 * extent and drawing calls hold FontLock while they read advances and glyphs. Drawing goes through
 * a Painter over the DC's surface and clip rectangles; its Run walks the code points, blends each
 * glyph's coverage with the span_blend routines and fills underline and strike-out bars. DrawTextW
 * first strips prefix marks, splits the text at CR/LF and optionally wraps it with Wrap, then
 * either reports the size or draws line by line with alignment and ellipsis.
 */
#include "platform/gdi/text.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/line_break.h"
#include "platform/gdi/span_blend.h"
#include "platform/kernel/last_error.h"
#include "platform/display/screen.h"

namespace platform {

namespace {

// The code point at text[i] and the number of units it takes.
char32_t CodePointAt(const char16_t* text, int n, int i, int* units) {
  char16_t c = text[i];
  // Only a well-formed pair is joined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
  // lone surrogate is returned as itself and takes one unit.
  if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
    *units = 2;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  *units = 1;
  return c;
}

// Per-unit advances; the second unit of a surrogate pair advances 0.
// REQUIRES: FontLock() held.
std::vector<int> Advances(FontFace* face, const char16_t* text, int n) {
  // Starting from zeros leaves each pair's low unit at 0, so sums over units count a pair's
  // advance once.
  std::vector<int> adv(n, 0);
  for (int i = 0; i < n;) {
    int units;
    char32_t c = CodePointAt(text, n, i, &units);
    adv[i] = face->GetGlyph(c).advance;
    i += units;
  }
  return adv;
}

// Width of the units [from, to); an empty range gives 0.
int Sum(const std::vector<int>& adv, int from, int to) {
  int w = 0;
  for (int i = from; i < to; ++i) w += adv[i];
  return w;
}

struct Line {
  int start;
  int end;
};

// Greedy line breaking of text[start, end) to `width` pixels.
void Wrap(const std::u16string& text, const std::vector<int>& adv, int start, int end, int width,
          bool break_words, std::vector<Line>* lines) {
  // A do-while, so an empty range still yields one empty line; blank lines between line breaks
  // rely on this.
  int i = start;
  do {
    int line_start = i, w = 0, j = i;
    while (j < end) {
      // A line takes at least one unit, even one wider than `width`. Blanks may overhang because
      // they are trimmed below, and the loop never stops between the two units of a surrogate
      // pair.
      if (w + adv[j] > width && j > line_start && !IsBreakBlank(text[j]) &&
          !IsLowSurrogate(text[j]))
        break;
      w += adv[j];
      ++j;
    }
    int line_end = end;
    if (j < end) {
      // A negative result means no break opportunity was found between line_start and j.
      line_end = LastLineBreak(text.data(), end, line_start, j);
      // A word wider than the line is cut only when asked, else it stays
      // whole up to its next break.
      if (line_end < 0) line_end = break_words ? j : NextLineBreak(text.data(), end, j);
    }
    // The next line starts after the trailing blanks, which are trimmed from the drawn line just
    // below and then skipped.
    i = line_end;
    while (line_end > line_start && IsBreakBlank(text[line_end - 1])) --line_end;
    lines->push_back(Line{line_start, line_end});
    while (i < end && IsBreakBlank(text[i])) ++i;
  } while (i < end);
}

// Draws text runs into a surface within a list of clip rectangles.
class Painter {
 public:
  // The clip's rectangles are taken once, and the COLORREF is split into channels once for every
  // glyph blended.
  Painter(const Surface& surface, const GdiRegion& clip, FontFace* face, COLORREF color)
      : s_(surface),
        clip_(clip.Rects()),
        face_(face),
        color_(GetRValue(color), GetGValue(color), GetBValue(color)) {}

  // Fills each part of `rect` that falls inside a clip rectangle; rectangles with no overlap are
  // skipped.
  void Fill(const RECT& rect, COLORREF color) {
    for (const RECT& c : clip_) {
      RECT r{std::max(rect.left, c.left), std::max(rect.top, c.top), std::min(rect.right, c.right),
             std::min(rect.bottom, c.bottom)};
      if (r.left < r.right && r.top < r.bottom) FillSurfaceRect(s_, r, color);
    }
  }

  // An empty coverage mask (a glyph with no ink) draws nothing.
  void Glyph(const platform::Glyph& g, int x, int y) {
    if (g.coverage.empty()) return;
    for (const RECT& c : clip_) {
      int x0 = std::max<int>(x, c.left), x1 = std::min<int>(x + g.width, c.right);
      int y0 = std::max<int>(y, c.top), y1 = std::min<int>(y + g.height, c.bottom);
      if (x0 >= x1 || y0 >= y1) continue;
      // The first covered pixel inside this clip rectangle: a glyph at x = 10 clipped at left 12
      // starts at column 2 of each coverage row.
      const size_t offset = static_cast<size_t>(y0 - y) * g.width + (x0 - x);
      const CoverageMask mask{&g.coverage[offset], g.width, x1 - x0, y1 - y0};
      uint8_t* dst = s_.Row(y0) + x0 * (s_.bpp / 8);
      // Surfaces that are not 16 bits per pixel go to the 32-bit blend.
      if (s_.bpp != 16) {
        BlendMask8888(dst, s_.stride, mask, color_);
        continue;
      }
      // Text mostly lies on a plain fill: when the box's corners share a
      // colour, the glyph blended over that colour is worth keeping.
      const uint16_t background = *reinterpret_cast<const uint16_t*>(dst);
      // Only the top-left and bottom-right pixels of the clipped box are compared; if they differ,
      // the box is blended pixel by pixel.
      if (*reinterpret_cast<const uint16_t*>(s_.Row(y1 - 1) + (x1 - 1) * 2) != background) {
        BlendMask565(dst, s_.stride, mask, color_);
        continue;
      }
      // The tinted pixels are laid out like the coverage (g.width per row), so the same offset
      // selects the clipped part of both.
      const TintedGlyph& tinted = Tinted(g, background);
      BlendMask565(dst, s_.stride, mask, color_, SolidPixels{&tinted.pixels[offset], background});
    }
  }

  // Draws text[0, n) with the pen starting at x on `baseline`. Units whose
  // `underline` flag is set (all units when `underline_all`) are underlined.
  void Run(const char16_t* text, int n, const int* dx, int x, int baseline, const char* underline,
           bool underline_all, bool strike, COLORREF color) {
    // The box is estimated as up to one em per unit, capped at the surface width, from the top of
    // the ascent to the bottom of the descent.
    Prefetch(x, baseline - face_->ascent, x + std::min(n, s_.width) * face_->em,
             baseline + face_->descent);
    int pen = x;
    // Bar thickness is em/14, at least 1: em 16 gives 1, em 28 gives 2.
    int thickness = std::max(1, face_->em / 14);
    int under_y = baseline + std::max(1, face_->descent / 3);
    for (int i = 0; i < n;) {
      int units;
      char32_t c = CodePointAt(text, n, i, &units);
      const platform::Glyph& g = face_->GetGlyph(c);
      Glyph(g, pen + g.left, baseline - g.top);
      // With `dx`, a surrogate pair advances by both of its units' entries; otherwise it advances
      // by the glyph's own advance.
      int advance = dx ? dx[i] + (units == 2 ? dx[i + 1] : 0) : g.advance;
      // Marks are read at the pair's first unit, and the bar covers the whole advance of that
      // character.
      if (underline_all || (underline && underline[i]))
        Fill(RECT{pen, under_y, pen + advance, under_y + thickness}, color);
      pen += advance;
      i += units;
    }
    if (strike) {
      // The strike-out bar sits a third of the ascent above the baseline and spans from x to the
      // final pen position.
      int sy = baseline - face_->ascent / 3;
      Fill(RECT{x, sy, pen, sy + thickness}, color);
    }
  }

 private:
  // Asks for the rows of the box [left, right) × [top, bottom) ahead of the
  // glyphs, so their reads overlap instead of waiting one row at a time.
  void Prefetch(int left, int top, int right, int bottom) const {
    // The box is clamped to the surface first, so every prefetched address lies inside it.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, s_.width);
    bottom = std::min(bottom, s_.height);
    if (left >= right) return;
    const int bytes = s_.bpp / 8;
    for (int y = top; y < bottom; ++y) {
      const uint8_t* row = s_.Row(y);
      // One prefetch every 64 bytes, for writing and with high locality.
      for (int x = left; x < right; x += 64 / bytes) __builtin_prefetch(row + x * bytes, 1, 3);
      // Stepping by 64 bytes can stop short of the row's last cache line, so the last pixel is
      // asked for separately.
      __builtin_prefetch(row + (right - 1) * bytes, 1, 3);
    }
  }

  // At most this many backgrounds are kept per glyph.
  static constexpr size_t kTintsPerGlyph = 2;

  // `g` blended in the text colour over `background`, made when missing.
  const TintedGlyph& Tinted(const platform::Glyph& g, uint16_t background) {
    // Channels are 8-bit, so the key packs the text colour into 24 bits.
    const uint32_t key = color_.r | (color_.g << 8) | (color_.b << 16);
    auto it = std::find_if(g.tinted.begin(), g.tinted.end(), [&](const TintedGlyph& t) {
      return t.color == key && t.background == background;
    });
    if (it == g.tinted.end()) {
      // Entries that are hit are rotated to the front, so the one popped from the back is the
      // least recently used.
      if (g.tinted.size() == kTintsPerGlyph) g.tinted.pop_back();
      TintedGlyph made;
      made.color = key;
      made.background = background;
      // The whole glyph, not just a clipped part, is blended over a plain run of `background` with
      // stride g.width × 2 bytes.
      made.pixels.assign(g.coverage.size(), background);
      BlendMask565(reinterpret_cast<uint8_t*>(made.pixels.data()), g.width * 2,
                   CoverageMask{g.coverage.data(), g.width, g.width, g.height}, color_);
      it = g.tinted.insert(g.tinted.begin(), std::move(made));
    }
    // Moves a found entry to the front; right after an insert it is already first and nothing
    // moves.
    std::rotate(g.tinted.begin(), it, it + 1);
    return g.tinted.front();
  }

  Surface s_;
  std::vector<RECT> clip_;
  FontFace* face_;
  BlendColor color_;
};

struct TextTarget {
  std::shared_ptr<DeviceContext> dc;
  std::shared_ptr<FontObject> font;
};

// An unknown handle fails with ERROR_INVALID_HANDLE.
bool GetTarget(HDC hdc, TextTarget* t) {
  t->dc = DCFromHandle(hdc);
  if (!t->dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  t->font = std::dynamic_pointer_cast<FontObject>(t->dc->font);
  if (!t->font) t->font = LookupGdiObjectAs<FontObject>(StockSystemFont());
  return true;
}

}  // namespace

}  // namespace platform

using platform::FontLock;

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
  platform::TextTarget t;
  if (!tm || !platform::GetTarget(hdc, &t)) return FALSE;
  platform::FontFace* face = t.font->face.get();
  const LOGFONTW& lf = t.font->logfont;
  *tm = TEXTMETRICW{};
  tm->tmAscent = face->ascent;
  tm->tmDescent = face->descent;
  tm->tmHeight = face->ascent + face->descent;
  // Leading is what the cell height exceeds the em by: ascent 15, descent 4, em 16 gives 3, and
  // never less than 0.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - face->em);
  tm->tmAveCharWidth = face->ave_char_width;
  tm->tmMaxCharWidth = face->max_char_width;
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  int dpi = platform::IsHighResolutionScreen() ? 192 : 96;
  tm->tmDigitizedAspectX = dpi;
  tm->tmDigitizedAspectY = dpi;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x20;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm->tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE;
  tm->tmCharSet = GB2312_CHARSET;
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int max_extent, int* fit, int* dx,
                           LPSIZE size) {
  platform::TextTarget t;
  // Negative counts and a null text with count > 0 fail with ERROR_INVALID_PARAMETER.
  if (count < 0 || (count > 0 && !text) || !platform::GetTarget(hdc, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::FontFace* face = t.font->face.get();
  std::lock_guard<std::mutex> hold(FontLock());
  std::vector<int> adv = platform::Advances(face, text, count);
  int total = 0, fitted = 0;
  for (int i = 0; i < count; ++i) {
    total += adv[i];
    if (dx) dx[i] = total;
    // Counts only a leading run of units that fit: advances 5, 5, 5 with max_extent 12 give totals
    // 5, 10, 15 and fit 2. Once a unit fails, later ones cannot be counted.
    if (total <= max_extent && fitted == i) fitted = i + 1;
  }
  if (fit) *fit = fitted;
  if (size) {
    size->cx = total;
    size->cy = face->ascent + face->descent;
  }
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  // A max_extent of 0 does not matter here, because no fit count is asked for.
  return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
  platform::TextTarget t;
  if ((count > 0 && !text) || !platform::GetTarget(hdc, &t)) return FALSE;
  platform::Surface s = t.dc->surface();
  if (!s.IsValid()) return FALSE;
  platform::FontFace* face = t.font->face.get();
  const LOGFONTW& lf = t.font->logfont;
  platform::GdiRegion clip = t.dc->ClipRegion();
  std::lock_guard<std::mutex> hold(FontLock());
  int n = static_cast<int>(count);
  std::vector<int> adv = platform::Advances(face, text, n);
  int width = 0;
  // The cell width comes from `dx` when given, otherwise from the font advances; it is used only
  // for the OPAQUE background fill.
  for (int i = 0; i < n; ++i) width += dx ? dx[i] : adv[i];
  if ((options & ETO_OPAQUE) && rect) {
    // The ETO_OPAQUE fill is done before `rect` is added to the clip, so it is limited only by the
    // DC clip.
    platform::Painter(s, clip, face, 0).Fill(*rect, t.dc->bk_color);
  }
  if ((options & ETO_CLIPPED) && rect) clip.Intersect(*rect);
  platform::Painter painter(s, clip, face, t.dc->text_color);
  // In OPAQUE background mode the text cell is filled, unless ETO_OPAQUE has already filled
  // `rect`.
  if (t.dc->bk_mode == OPAQUE && !(options & ETO_OPAQUE))
    painter.Fill(RECT{x, y, x + width, y + face->ascent + face->descent}, t.dc->bk_color);
  painter.Run(text, n, dx, x, y + face->ascent, nullptr, lf.lfUnderline != 0, lf.lfStrikeOut != 0,
              t.dc->text_color);
  return TRUE;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  platform::TextTarget t;
  if (!rect || (count != 0 && !text) || !platform::GetTarget(hdc, &t)) return 0;
  // Any negative count means the text is counted up to its NUL.
  if (count < 0) {
    count = 0;
    while (text[count]) ++count;
  }
  platform::FontFace* face = t.font->face.get();
  const LOGFONTW& lf = t.font->logfont;
  const bool single = format & DT_SINGLELINE;

  // Prefix processing: the displayed text and which units are underlined.
  std::u16string disp;
  std::vector<char> marks;
  disp.reserve(count);
  marks.reserve(count);
  bool mark_next = false;
  // "&File" becomes "File" with marks 1, 0, 0, 0. "&&" gives one unmarked "&", and a trailing "&"
  // is dropped.
  for (int i = 0; i < count; ++i) {
    char16_t c = text[i];
    if (!(format & DT_NOPREFIX) && c == u'&') {
      if (i + 1 < count && text[i + 1] == u'&') {
        ++i;
      } else {
        mark_next = true;
        continue;
      }
    }
    disp += c;
    marks.push_back(mark_next ? 1 : 0);
    mark_next = false;
  }

  std::lock_guard<std::mutex> hold(FontLock());
  const int n = static_cast<int>(disp.size());
  std::vector<int> adv = platform::Advances(face, disp.data(), n);
  const int line_height = face->ascent + face->descent;
  const int width = rect->right - rect->left;

  std::vector<platform::Line> lines;
  if (single) {
    lines.push_back(platform::Line{0, n});
  } else {
    int start = 0;
    while (true) {
      int end = start;
      while (end < n && disp[end] != u'\r' && disp[end] != u'\n') ++end;
      if (format & DT_WORDBREAK)
        platform::Wrap(disp, adv, start, end, width, (format & DT_EDITCONTROL) != 0, &lines);
      else
        lines.push_back(platform::Line{start, end});
      if (end == n) break;
      // "\r\n" is skipped as one break; a lone CR or LF is skipped as one unit.
      start = end + ((disp[end] == u'\r' && end + 1 < n && disp[end + 1] == u'\n') ? 2 : 1);
      if (start == n) break;  // a final line break starts no new line
    }
  }
  const int total_height = static_cast<int>(lines.size()) * line_height;

  // This runs before the surface is checked, so measuring works on a DC that cannot be drawn on.
  // Empty text still counts one line.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const platform::Line& l : lines)
      widest = std::max(widest, platform::Sum(adv, l.start, l.end));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total_height;
    return total_height;
  }

  platform::Surface s = t.dc->surface();
  if (!s.IsValid()) return 0;
  platform::GdiRegion clip = t.dc->ClipRegion();
  if (!(format & DT_NOCLIP)) clip.Intersect(*rect);
  platform::Painter painter(s, clip, face, t.dc->text_color);

  int y = rect->top;
  // Rect height 30 with line height 20 puts the top at rect->top + 5.
  if (single && (format & DT_VCENTER))
    y = rect->top + (rect->bottom - rect->top - line_height) / 2;
  else if (single && (format & DT_BOTTOM))
    y = rect->bottom - line_height;

  static const std::u16string kEllipsis = u"...";
  // The ellipsis is measured as three advances of the '.' glyph.
  const int ellipsis_width = 3 * face->GetGlyph(U'.').advance;

  for (const platform::Line& l : lines) {
    // With DT_EDITCONTROL, drawing stops at the first line that would cross the bottom edge.
    if ((format & DT_EDITCONTROL) && !single && y + line_height > rect->bottom) break;
    // The line as drawn: a part of the text, or a shortened copy of it.
    const char16_t* line = disp.data() + l.start;
    int line_length = l.end - l.start;
    const char* line_marks = marks.data() + l.start;
    std::u16string shortened;
    std::vector<char> shortened_marks;
    int line_width = platform::Sum(adv, l.start, l.end);
    if ((format & DT_END_ELLIPSIS) && line_width > width) {
      int keep = 0, w = 0;
      // Width 40, advances of 10 and an ellipsis of 9: units 1 to 3 fit (19, 29, 39) and unit 4
      // gives 49, so three units are kept and the line is 39 wide.
      for (int i = l.start; i < l.end; ++i) {
        w += adv[i];
        if (w + ellipsis_width > width) break;
        // Never ends the kept prefix between a high and a low surrogate.
        if (i + 1 < l.end && platform::IsLowSurrogate(disp[i + 1])) continue;
        keep = i + 1 - l.start;
      }
      shortened = disp.substr(l.start, keep) + kEllipsis;
      shortened_marks.assign(marks.begin() + l.start, marks.begin() + l.start + keep);
      // The appended "..." is never underlined by a prefix.
      shortened_marks.resize(shortened.size(), 0);
      line = shortened.data();
      line_length = static_cast<int>(shortened.size());
      line_marks = shortened_marks.data();
      line_width = platform::Sum(adv, l.start, l.start + keep) + ellipsis_width;
    }
    int x = rect->left;
    // A line wider than the rectangle gets a negative offset and extends past both edges.
    if (format & DT_CENTER)
      x = rect->left + (width - line_width) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - line_width;
    // Only the drawn line's own width is filled, not the whole rectangle.
    if (t.dc->bk_mode == OPAQUE)
      painter.Fill(RECT{x, y, x + line_width, y + line_height}, t.dc->bk_color);
    painter.Run(line, line_length, nullptr, x, y + face->ascent, line_marks, lf.lfUnderline != 0,
                lf.lfStrikeOut != 0, t.dc->text_color);
    y += line_height;
  }
  return total_height;
}
