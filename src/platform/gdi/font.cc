#include "platform/gdi/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/kernel/last_error.h"
#include "platform/display/screen.h"

namespace platform {

namespace {

struct FontFile {
  std::string path;
  int index = 0;
};

// What fontconfig is asked for: the configured face, for Chinese text.
// REQUIRES: FcInit() done. The caller destroys the pattern.
FcPattern* ConfiguredFacePattern() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

FontFile FindFontFile() {
  FontFile file;
  if (const char* env = std::getenv("WUZO_FONT")) {
    if (*env) {
      file.path = env;
      return file;
    }
  }
  if (!FcInit()) return file;
  FcPattern* pattern = ConfiguredFacePattern();
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      file.path = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  // Only the file name is needed; releasing fontconfig's state also frees
  // what its configuration parser keeps.
  FcFini();
  return file;
}

const FontFile& TheFontFile() {
  static const FontFile* file = new FontFile(FindFontFile());
  return *file;
}

// A font file with the characters it covers, kept as fontconfig's 256-bit
// pages sorted by their first code point.
struct CoveringFont {
  FontFile file;
  std::vector<std::pair<FcChar32, std::array<FcChar32, FC_CHARSET_MAP_SIZE>>> pages;

  bool Has(char32_t c) const {
    auto it = std::upper_bound(pages.begin(), pages.end(), c,
                               [](char32_t v, const auto& page) { return v < page.first; });
    if (it == pages.begin()) return false;
    --it;
    const FcChar32 offset = c - it->first;
    return offset < 256 && (it->second[offset / 32] >> (offset % 32)) & 1;
  }
};

// The scalable fonts other than the configured one, in fontconfig's order of
// preference for Chinese text. Read once, when a face first lacks a
// character; fontconfig is released again afterwards, as FindFontFile does.
std::vector<CoveringFont> ReadOtherFonts(const FontFile& configured) {
  std::vector<CoveringFont> fonts;
  if (!FcInit()) return fonts;
  FcPattern* pattern = ConfiguredFacePattern();
  FcResult result;
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* path = nullptr;
    FcCharSet* charset = nullptr;
    FcBool scalable = FcFalse;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch ||
        FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) {
      continue;
    }
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    CoveringFont covering;
    covering.file.path = reinterpret_cast<const char*>(path);
    covering.file.index = index;
    if (covering.file.path == configured.path && index == configured.index) continue;
    std::array<FcChar32, FC_CHARSET_MAP_SIZE> map;
    FcChar32 next;
    for (FcChar32 base = FcCharSetFirstPage(charset, map.data(), &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(charset, map.data(), &next)) {
      covering.pages.emplace_back(base, map);
    }
    fonts.push_back(std::move(covering));
  }
  if (set) FcFontSetDestroy(set);
  FcPatternDestroy(pattern);
  FcFini();
  return fonts;
}

// The first other font that has `c`, or null. REQUIRES: FontLock() held.
const FontFile* FallbackFontFor(char32_t c) {
  static const std::vector<CoveringFont>* fonts =
      new std::vector<CoveringFont>(ReadOtherFonts(TheFontFile()));
  for (const CoveringFont& font : *fonts) {
    if (font.Has(c)) return &font.file;
  }
  return nullptr;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// Design metrics of the face file, read once.
struct DesignMetrics {
  bool valid = false;
  int units_per_em = 1000;
  int win_ascent = 800;
  int win_descent = 200;
  int bbox_width = 1000;
};

int CeilDiv(long a, long b) { return static_cast<int>((a + b - 1) / b); }

class FreeTypeFace : public FontFace {
 public:
  FreeTypeFace(FT_Face face, int em_pixels, bool bold_style, bool italic_style,
               const DesignMetrics& dm)
      : face_(face) {
    em = em_pixels;
    bold = bold_style;
    italic = italic_style;
    ascent = CeilDiv(static_cast<long>(dm.win_ascent) * em, dm.units_per_em);
    descent = CeilDiv(static_cast<long>(dm.win_descent) * em, dm.units_per_em);
    max_char_width = std::max(1, CeilDiv(static_cast<long>(dm.bbox_width) * em, dm.units_per_em));
    if (face_) FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em));
    embolden_ = bold ? std::max(1, em / 16) : 0;
    ave_char_width = std::max(1, GetGlyph(U'x').advance);
  }

  ~FreeTypeFace() override {
    for (const auto& fallback : fallbacks_) {
      if (fallback.second) FT_Done_Face(fallback.second);
    }
    if (face_) FT_Done_Face(face_);
  }

  const Glyph& GetGlyph(char32_t c) override {
    // Text repeats a few characters: a small direct-mapped table in front of
    // the map answers most look-ups. Map nodes never move, so the pointers
    // stay good.
    Recent& recent = recent_[c % kRecent];
    if (recent.glyph && recent.c == c) return *recent.glyph;
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) {
      recent = Recent{c, &it->second};
      return it->second;
    }
    Glyph& g = glyphs_[c];
    recent = Recent{c, &g};
    if (!face_) {
      // No font file: blank glyphs with plausible advances keep layout working.
      g.advance = c < 0x2E80 ? std::max(1, em / 2) : em;
      return g;
    }
    FT_Face face = face_;
    FT_UInt index = FT_Get_Char_Index(face_, c);
    // A character the configured face lacks is drawn, and so measured, with
    // the first other font that has it; without one it is the face's box.
    if (index == 0 && c >= 0x20 && (c < 0xD800 || c > 0xDFFF)) {
      if (FT_Face other = FallbackFace(c)) {
        face = other;
        index = FT_Get_Char_Index(other, c);
      }
    }
    Render(face, index, &g);
    return g;
  }

 private:
  // Loads glyph `index` of `face` into `g` with this face's style.
  void Render(FT_Face face, FT_UInt index, Glyph* g) {
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    g->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (embolden_) {
        FT_Outline_Embolden(&slot->outline, embolden_ * 64);
        g->advance += embolden_;
      }
      if (italic) {
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
        FT_Outline_Transform(&slot->outline, &shear);
      }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->width = static_cast<int>(bm.width);
    g->height = static_cast<int>(bm.rows);
    g->coverage.resize(static_cast<size_t>(g->width) * g->height);
    for (int y = 0; y < g->height; ++y) {
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      std::memcpy(&g->coverage[static_cast<size_t>(y) * g->width], src, g->width);
    }
  }

  // The other font's face at this size for `c`, opened on first use; null
  // when no other font has `c` or its file cannot be opened.
  FT_Face FallbackFace(char32_t c) {
    const FontFile* file = FallbackFontFor(c);
    if (!file) return nullptr;
    auto it = fallbacks_.find(file);
    if (it != fallbacks_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), file->path.c_str(), file->index, &face) != 0) face = nullptr;
    if (face) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    fallbacks_[file] = face;
    return face;
  }

 private:
  struct Recent {
    char32_t c = 0;
    const Glyph* glyph = nullptr;
  };
  static constexpr size_t kRecent = 256;

  FT_Face face_;
  int embolden_ = 0;
  std::map<const FontFile*, FT_Face> fallbacks_;  // owned, null for files that failed
  std::unordered_map<char32_t, Glyph> glyphs_;
  Recent recent_[kRecent];
};

const DesignMetrics& TheDesignMetrics() {
  static const DesignMetrics* metrics = [] {
    auto* dm = new DesignMetrics;
    const FontFile& file = TheFontFile();
    FT_Face face = nullptr;
    if (Library() && !file.path.empty() &&
        FT_New_Face(Library(), file.path.c_str(), file.index, &face) == 0) {
      dm->valid = true;
      dm->units_per_em = face->units_per_EM ? face->units_per_EM : 1000;
      auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        dm->win_ascent = os2->usWinAscent;
        dm->win_descent = os2->usWinDescent;
      } else {
        dm->win_ascent = face->ascender;
        dm->win_descent = -face->descender;
      }
      dm->bbox_width = static_cast<int>(face->bbox.xMax - face->bbox.xMin);
      FT_Done_Face(face);
    }
    return dm;
  }();
  return *metrics;
}

int SystemFontHeight() { return IsHighResolutionScreen() ? -24 : -12; }

}  // namespace

std::mutex& FontLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

const std::string& FontFilePath() { return TheFontFile().path; }

std::shared_ptr<FontFace> ResolveFace(const LOGFONTW& lf) {
  const DesignMetrics& dm = TheDesignMetrics();
  long height = lf.lfHeight == 0 ? SystemFontHeight() : lf.lfHeight;
  int em;
  if (height < 0) {
    em = static_cast<int>(-height);
  } else {
    em = static_cast<int>(std::lround(static_cast<double>(height) * dm.units_per_em /
                                      (dm.win_ascent + dm.win_descent)));
  }
  em = std::max(1, std::min(em, 2048));
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;

  std::lock_guard<std::mutex> hold(FontLock());
  static auto* faces = new std::map<std::tuple<int, bool, bool>, std::shared_ptr<FontFace>>;
  auto key = std::make_tuple(em, bold, italic);
  auto it = faces->find(key);
  if (it != faces->end()) return it->second;
  FT_Face face = nullptr;
  const FontFile& file = TheFontFile();
  if (!dm.valid || FT_New_Face(Library(), file.path.c_str(), file.index, &face) != 0)
    face = nullptr;
  auto result = std::make_shared<FreeTypeFace>(face, em, bold, italic, dm);
  (*faces)[key] = result;
  return result;
}

FontObject::FontObject(const LOGFONTW& lf)
    : GdiObject(OBJ_FONT), logfont(lf), face(ResolveFace(lf)) {}

int FontObject::Describe(int size, void* buffer) const {
  if (!buffer) return sizeof(LOGFONTW);
  int n = std::min(size, static_cast<int>(sizeof(LOGFONTW)));
  if (n <= 0) return 0;
  std::memcpy(buffer, &logfont, n);
  return n;
}

HGDIOBJ StockSystemFont() {
  static HGDIOBJ stock = [] {
    LOGFONTW lf{};
    lf.lfHeight = SystemFontHeight();
    lf.lfWeight = FW_NORMAL;
    return RegisterStockGdiObject(std::make_shared<FontObject>(lf));
  }();
  return stock;
}

}  // namespace platform

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTW copy = *lf;
  copy.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(
      platform::RegisterGdiObject(std::make_shared<platform::FontObject>(copy)));
}
