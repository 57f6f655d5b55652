/*
 * Wraps Windows GDI fonts in reference-counted HFontRef objects that hold the handle and metrics
 * measured once on the screen DC. Font objects are handles that share one HFontRef through AddRef
 * and Release. The first thread to touch a Font becomes the only thread allowed to. Fonts built
 * from a LOGFONTW description go through a process-wide cache. The cache keeps one reference per
 * entry and drops entries no Font still uses whenever a new one is added. The file also provides
 * string measurement and binary-search elision with a leading or trailing ellipsis.
 */
#include "app/gfx/font.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "app/resource_bundle.h"
#include "base/at_exit.h"
#include "base/logging.h"
#include "base/string_number_conversions.h"

namespace gfx {

namespace {

const char16_t kEllipsis[] = u"\u2026";
// The 52 upper- and lower-case letters whose total width gives the dialog-unit base.
const char16_t kDialogUnitLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The localized string that holds the minimum font size in pixels.
constexpr int kMinFontSizeStringId = 15170;

// Zero until the first font call claims the thread.
std::atomic<DWORD> g_font_thread{0};

// Fonts are shared without locks, so they must stay on one thread: the first
// one that makes a font.
void CheckFontThread() {
  DWORD self = GetCurrentThreadId();
  DWORD expected = 0;
  // The first caller swaps in its id. Later callers fail the exchange and get the stored id in
  // `expected`, which must match their own.
  if (g_font_thread.compare_exchange_strong(expected, self)) return;
  CHECK(expected == self) << "fonts are used on the UI thread only";
}

int MinimumFontSize() {
  int size = 0;
  // The size stays at 0 unless WideStringToInt writes a value.
  WideStringToInt(GetLocalizedString(kMinFontSizeStringId), &size);
  return size;
}

}  // namespace

class Font::HFontRef : public base::RefCounted<HFontRef> {
 public:
  HFontRef(HFONT hfont, int height, int baseline, int ave_char_width, int max_char_width,
           int style, int dlu_base_x, std::u16string face)
      : hfont(hfont),
        height(height),
        baseline(baseline),
        ave_char_width(ave_char_width),
        max_char_width(max_char_width),
        style(style),
        dlu_base_x(dlu_base_x),
        face(std::move(face)) {}

  const HFONT hfont;
  const int height;
  const int baseline;
  const int ave_char_width;
  const int max_char_width;
  const int style;
  const int dlu_base_x;
  const std::u16string face;

 private:
  friend class base::RefCounted<HFontRef>;
  // Destroyed only through Release when the last reference goes. It deletes the GDI handle it was
  // given.
  ~HFontRef() {
    if (hfont) DeleteObject(hfont);
  }
};

namespace {

// Cache of fonts by their whole description; each entry holds one reference.
struct CacheEntry {
  // Holds one reference, taken when the entry is added. ReleaseCache or PurgeCache gives it up.
  Font::HFontRef* ref;
  LOGFONTW lf;
};

std::vector<CacheEntry>* g_cache = nullptr;

void ReleaseCache(void*) {
  // Runs at exit. Entries still used by live Fonts lose only the cache's reference.
  for (CacheEntry& e : *g_cache) e.ref->Release();
  delete g_cache;
  g_cache = nullptr;
}

std::vector<CacheEntry>& Cache() {
  // Created on first use, with its at-exit release registered once at the same time.
  if (!g_cache) {
    g_cache = new std::vector<CacheEntry>;
    base::AtExitManager::RegisterCallback(&ReleaseCache, nullptr);
  }
  return *g_cache;
}

bool SameDescription(const LOGFONTW& a, const LOGFONTW& b) {
  if (a.lfHeight != b.lfHeight || a.lfWidth != b.lfWidth || a.lfEscapement != b.lfEscapement ||
      a.lfOrientation != b.lfOrientation || a.lfWeight != b.lfWeight ||
      a.lfItalic != b.lfItalic || a.lfUnderline != b.lfUnderline ||
      a.lfStrikeOut != b.lfStrikeOut || a.lfCharSet != b.lfCharSet ||
      a.lfOutPrecision != b.lfOutPrecision || a.lfClipPrecision != b.lfClipPrecision ||
      a.lfQuality != b.lfQuality || a.lfPitchAndFamily != b.lfPitchAndFamily) {
    return false;
  }
  // Face names are compared only up to the first terminator, so bytes after it do not matter.
  // Equal names filling all LF_FACESIZE slots also count as equal.
  for (int i = 0; i < LF_FACESIZE; ++i) {
    if (a.lfFaceName[i] != b.lfFaceName[i]) return false;
    if (a.lfFaceName[i] == 0) return true;
  }
  return true;
}

// Drops every entry that only the cache still references, until none is
// left to drop.
void PurgeCache() {
  std::vector<CacheEntry>& cache = Cache();
  bool removed = true;
  while (removed) {
    removed = false;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->ref->HasOneRef()) {
        Font::HFontRef* ref = it->ref;
        // Erasing invalidates the iterator, so the scan restarts from the beginning after each
        // removal.
        cache.erase(it);
        ref->Release();
        removed = true;
        break;
      }
    }
  }
}

std::u16string FaceOf(HFONT hfont) {
  LOGFONTW lf = {};
  if (!hfont || GetObjectW(hfont, sizeof(lf), &lf) != sizeof(lf)) return std::u16string();
  // Forces termination in case the returned name fills the array.
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return std::u16string(lf.lfFaceName);
}

void SetStyle(LOGFONTW* lf, int style) {
  lf->lfWeight = (style & Font::BOLD) ? FW_BOLD : FW_NORMAL;
  lf->lfItalic = (style & Font::ITALIC) ? 1 : 0;
  lf->lfUnderline = (style & Font::UNDERLINED) ? 1 : 0;
}

}  // namespace

Font::Font() : font_ref_(GetBaseFontRef()) {
  CheckFontThread();
  // Each constructor adds a reference and the destructor releases one, so the count tracks live
  // Fonts plus any cache entry.
  font_ref_->AddRef();
}

Font::Font(HFontRef* ref) : font_ref_(ref) {
  CheckFontThread();
  font_ref_->AddRef();
}

Font::Font(const Font& other) : font_ref_(other.font_ref_) {
  CheckFontThread();
  font_ref_->AddRef();
}

Font& Font::operator=(const Font& other) {
  CheckFontThread();
  // The new reference is taken before the old one is released, so assigning a Font to itself
  // cannot free the shared HFontRef.
  other.font_ref_->AddRef();
  font_ref_->Release();
  font_ref_ = other.font_ref_;
  return *this;
}

Font::~Font() {
  CheckFontThread();
  font_ref_->Release();
}

Font::HFontRef* Font::CreateHFontRef(HFONT hfont) {
  TEXTMETRICW tm = {};
  SIZE letters = {};
  HDC screen_dc = GetDC(nullptr);
  HGDIOBJ old_font = SelectObject(screen_dc, hfont);
  GetTextMetricsW(screen_dc, &tm);
  // Measures all 52 letters with the font selected into the screen DC. The old font is selected
  // back before the DC is released.
  GetTextExtentExPointW(screen_dc, kDialogUnitLetters, 52, 0, nullptr, nullptr, &letters);
  SelectObject(screen_dc, old_font);
  ReleaseDC(nullptr, screen_dc);

  int style = 0;
  if (tm.tmWeight >= FW_BOLD) style |= BOLD;
  if (tm.tmItalic) style |= ITALIC;
  if (tm.tmUnderlined) style |= UNDERLINED;
  // The extent of 52 letters divided by 26 is twice the average letter width; adding 1 and halving
  // rounds it. For example, cx 364 gives 14, then 15 / 2 = 7.
  int dlu_base_x = (letters.cx / 26 + 1) / 2;
  // Each metric is clamped to at least 1.
  return new HFontRef(hfont, std::max<int>(1, tm.tmHeight), std::max<int>(1, tm.tmAscent),
                      std::max<int>(1, tm.tmAveCharWidth), std::max<int>(1, tm.tmMaxCharWidth),
                      style, dlu_base_x, FaceOf(hfont));
}

Font::HFontRef* Font::GetBaseFontRef() {
  static HFontRef* base = [] {
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
    // A negative lfHeight is a character height and a positive one a cell height. Either way the
    // magnitude grows by 2, so -12 becomes -14, 16 becomes 18, and 0 becomes -2.
    lf.lfHeight = lf.lfHeight <= 0 ? lf.lfHeight - 2 : lf.lfHeight + 2;
    HFontRef* ref = CreateHFontRef(CreateFontIndirectW(&lf));
    // The extra reference means no Font can drop this one to zero.
    ref->AddRef();  // kept for the life of the process
    return ref;
  }();
  return base;
}

Font::HFontRef* Font::FindOrCreateCached(const LOGFONTW& lf) {
  for (const CacheEntry& e : Cache()) {
    // Returned without a reference of its own; the Font the caller builds from it adds one.
    if (SameDescription(e.lf, lf)) return e.ref;
  }
  HFONT hfont = CreateFontIndirectW(&lf);
  // A font the platform could not make is not cached: the base font stands
  // in, and a later request tries again.
  if (!hfont) return GetBaseFontRef();
  HFontRef* ref = CreateHFontRef(hfont);
  // The cache's own reference.
  ref->AddRef();
  Cache().push_back(CacheEntry{ref, lf});
  // The caller's new font keeps the entry alive through the purge.
  ref->AddRef();
  PurgeCache();
  // Drops the temporary reference again. The entry then has just the cache's reference until the
  // caller's Font adds its own.
  ref->Release();
  return ref;
}

Font Font::CreateFont(const std::u16string& face, int size) {
  return CreateFontWithStyle(face, size, NORMAL);
}

Font Font::CreateFontWithStyle(const std::u16string& face, int size, int style) {
  CheckFontThread();
  LOGFONTW lf = {};
  // A negative height asks GDI for a character height of `size` pixels.
  lf.lfHeight = -size;
  SetStyle(&lf, style);
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  // Names longer than LF_FACESIZE - 1 are cut, and the zeroed struct supplies the terminator.
  std::copy(face.begin(), face.begin() + n, lf.lfFaceName);
  return Font(FindOrCreateCached(lf));
}

Font Font::CreateFontFromHFONT(HFONT hfont) {
  CheckFontThread();
  LOGFONTW lf = {};
  GetObjectW(hfont, sizeof(lf), &lf);
  // A copy made from the same description, so the Font owns its own handle and the caller may
  // delete `hfont`, as CreateSimSunFont does.
  HFONT copy = CreateFontIndirectW(&lf);
  // If the copy fails, a Font on the base font is returned instead.
  if (!copy) return Font();
  // Built outside the cache, so the handle is deleted when the last Font using it goes.
  return Font(CreateHFontRef(copy));
}

Font Font::DeriveFont(int size_delta, int style) const {
  CheckFontThread();
  LOGFONTW lf = {};
  GetObjectW(font_ref_->hfont, sizeof(lf), &lf);
  // The delta is applied to the magnitude and the sign is kept. For example, -12 with +2 becomes
  // -14.
  LONG height = lf.lfHeight < 0 ? lf.lfHeight - size_delta : lf.lfHeight + size_delta;
  int minimum = MinimumFontSize();
  // Heights below the localized minimum are raised to it with the same sign. With a minimum of 9,
  // -12 with -5 would be -7 and becomes -9.
  if ((height < 0 ? -height : height) < minimum) height = height < 0 ? -minimum : minimum;
  lf.lfHeight = height;
  // Weight, italic and underline come from `style` alone, whatever the source font had.
  SetStyle(&lf, style);
  return Font(FindOrCreateCached(lf));
}

int Font::GetHeight() const { return font_ref_->height; }
int Font::GetBaseline() const { return font_ref_->baseline; }
int Font::ave_char_width() const { return font_ref_->ave_char_width; }
int Font::GetStyle() const { return font_ref_->style; }
std::u16string Font::GetFontName() const { return font_ref_->face; }
HFONT Font::hfont() const { return font_ref_->hfont; }

int Font::GetExpectedTextWidth(int length) const {
  // The smaller of the rounded dialog-unit base and the average character width, times the
  // character count.
  return length * std::min(font_ref_->dlu_base_x, font_ref_->ave_char_width);
}

int Font::GetStringWidth(const std::u16string& text) const {
  SIZE size = {};
  HDC screen_dc = GetDC(nullptr);
  HGDIOBJ old_font = SelectObject(screen_dc, font_ref_->hfont);
  BOOL ok = GetTextExtentExPointW(screen_dc, text.c_str(), static_cast<int>(text.size()), 0,
                                  nullptr, nullptr, &size);
  SelectObject(screen_dc, old_font);
  ReleaseDC(nullptr, screen_dc);
  // A failed measurement reports zero width.
  return ok ? size.cx : 0;
}

Font CreateSimSunFont() {
  LOGFONTW lf = {};
  // lfHeight stays 0, which lets GDI pick its default height.
  lf.lfWeight = FW_MEDIUM;
  const char16_t face[] = u"宋体";
  // Copies just the two characters; the zeroed struct supplies the terminator.
  std::copy(face, face + 2, lf.lfFaceName);
  HFONT hfont = CreateFontIndirectW(&lf);
  Font font = Font::CreateFontFromHFONT(hfont);
  DeleteObject(hfont);
  return font;
}

namespace {

// Steps shared by both elisions. True when `*result` is final.
bool ElideTrivially(const std::u16string& text, const Font& font, int available_width,
                    std::u16string (*elide)(const std::u16string&, const Font&, int),
                    std::u16string* result) {
  // Empty text comes back empty.
  if (text.empty()) {
    *result = text;
    return true;
  }
  int width = font.GetStringWidth(text);
  // A width below 1, such as the 0 from a failed measurement, retries the whole elision on the
  // first half of the text. Ten characters go back in as five.
  if (width < 1) {
    *result = elide(text.substr(0, text.size() / 2), font, available_width);
    return true;
  }
  if (width <= available_width) {
    *result = text;
    return true;
  }
  // If even the ellipsis alone does not fit, the result is empty.
  if (font.GetStringWidth(kEllipsis) > available_width) {
    result->clear();
    return true;
  }
  return false;
}

}  // namespace

std::u16string ElideTextWithTrailingEllipsis(const std::u16string& text, const Font& font,
                                             int available_width) {
  std::u16string result;
  if (ElideTrivially(text, font, available_width, &ElideTextWithTrailingEllipsis, &result)) {
    return result;
  }
  // `low` is a prefix length whose text plus ellipsis is known to fit, starting at 0 because the
  // ellipsis alone fits. `high` moves down to lengths found too wide.
  size_t low = 0, high = text.size() - 1, middle = high / 2;
  while (low < high) {
    if (font.GetStringWidth(text.substr(0, middle) + kEllipsis) > available_width) {
      // Stops once `middle` can no longer move, which avoids looping forever when `low` and `high`
      // are adjacent.
      if (high == middle) break;
      high = middle;
    } else {
      if (low == middle) break;
      low = middle;
    }
    middle = (low + high) / 2;
  }
  // Keeps the longest prefix that was tested to fit, or none.
  return text.substr(0, low) + kEllipsis;
}

std::u16string ElideTextWithLeadingEllipsis(const std::u16string& text, const Font& font,
                                            int available_width) {
  std::u16string result;
  if (ElideTrivially(text, font, available_width, &ElideTextWithLeadingEllipsis, &result)) {
    return result;
  }
  // `low` is a start position whose suffix is too wide, beginning with 0 because the whole text
  // did not fit. `high` moves down to starts found to fit.
  size_t low = 0, high = text.size() - 1, middle = high / 2;
  while (low < high) {
    if (font.GetStringWidth(kEllipsis + text.substr(middle)) > available_width) {
      if (low == middle) break;
      low = middle;
    } else {
      if (high == middle) break;
      high = middle;
    }
    middle = (low + high) / 2;
  }
  // The search can end on a start that was just found too wide; move on to
  // the first start that fits (the ellipsis alone always does).
  while (middle < text.size() &&
         font.GetStringWidth(kEllipsis + text.substr(middle)) > available_width) {
    ++middle;
  }
  // The ellipsis followed by the suffix from the first start that fits.
  return kEllipsis + text.substr(middle);
}

}  // namespace gfx
