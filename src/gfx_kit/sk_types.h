// The 2D kit's basic value types: scalars, colours, points and rectangles.
//
// Colours (SkColor) are unpremultiplied 0xAARRGGBB. Pixels of 32-bit bitmaps
// (SkPMColor) are premultiplied 0xAARRGGBB words, so B, G, R, A bytes in
// memory on a little-endian machine.
#ifndef WUZO_GFX_KIT_SK_TYPES_H_
#define WUZO_GFX_KIT_SK_TYPES_H_

#include <cmath>
#include <cstdint>

// Scalars are plain floats, so the SkScalar macros below are casts and the arithmetic is float
// arithmetic.
typedef float SkScalar;
typedef uint32_t SkColor;
typedef uint32_t SkPMColor;
typedef uint8_t SkAlpha;

#define SK_Scalar1 1.0f
#define SK_ScalarHalf 0.5f
#define SkIntToScalar(n) static_cast<SkScalar>(n)
#define SkScalarToFloat(s) static_cast<float>(s)
#define SkFloatToScalar(f) static_cast<SkScalar>(f)

// Rounds halves toward positive infinity: 2.5 gives 3, and -2.5 gives -2 because floor(-2.0) is
// -2.
inline int SkScalarRound(SkScalar s) { return static_cast<int>(std::floor(s + 0.5f)); }
inline int SkScalarFloor(SkScalar s) { return static_cast<int>(std::floor(s)); }
inline int SkScalarCeil(SkScalar s) { return static_cast<int>(std::ceil(s)); }

// Does no masking: each argument must be 0 to 255, or its extra bits spill into the neighbouring
// channel.
inline constexpr SkColor SkColorSetARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
inline constexpr SkColor SkColorSetRGB(unsigned r, unsigned g, unsigned b) {
  return SkColorSetARGB(0xFF, r, g, b);
}
// Each getter shifts its channel down and masks it to 8 bits, so SkColorGetR(0x80FF4020) is 0xFF.
inline constexpr unsigned SkColorGetA(SkColor c) { return (c >> 24) & 0xFF; }
inline constexpr unsigned SkColorGetR(SkColor c) { return (c >> 16) & 0xFF; }
inline constexpr unsigned SkColorGetG(SkColor c) { return (c >> 8) & 0xFF; }
inline constexpr unsigned SkColorGetB(SkColor c) { return c & 0xFF; }

constexpr SkColor SK_ColorTRANSPARENT = 0x00000000;
constexpr SkColor SK_ColorBLACK = 0xFF000000;
constexpr SkColor SK_ColorDKGRAY = 0xFF444444;
constexpr SkColor SK_ColorGRAY = 0xFF888888;
constexpr SkColor SK_ColorLTGRAY = 0xFFCCCCCC;
constexpr SkColor SK_ColorWHITE = 0xFFFFFFFF;
constexpr SkColor SK_ColorRED = 0xFFFF0000;
constexpr SkColor SK_ColorGREEN = 0xFF00FF00;
constexpr SkColor SK_ColorBLUE = 0xFF0000FF;
constexpr SkColor SK_ColorYELLOW = 0xFFFFFF00;

// The kit's premultiplication rule: each colour channel becomes
// round(c × a / 255), exactly.
inline constexpr unsigned SkMulDiv255Round(unsigned c, unsigned a) { return (c * a + 127) / 255; }
// Alpha is kept as it is and each channel is scaled: for SkPreMultiplyColor(0x80FF0000), red is
// (255×128+127)/255 = 128, so the result is 0x80800000.
inline constexpr SkPMColor SkPreMultiplyARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (a << 24) | (SkMulDiv255Round(r, a) << 16) | (SkMulDiv255Round(g, a) << 8) |
         SkMulDiv255Round(b, a);
}
inline constexpr SkPMColor SkPreMultiplyColor(SkColor c) {
  return SkPreMultiplyARGB(SkColorGetA(c), SkColorGetR(c), SkColorGetG(c), SkColorGetB(c));
}

// Conversion to RGB565 truncates each channel (>>3, >>2, >>3).
inline constexpr uint16_t SkPack888To565(unsigned r, unsigned g, unsigned b) {
  // Red 255 gives 255>>3 = 31, shifted into the top five bits as 0xF800; white packs to 0xFFFF.
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

struct SkPoint {
  SkScalar fX = 0;
  SkScalar fY = 0;

  static SkPoint Make(SkScalar x, SkScalar y) { return SkPoint{x, y}; }
  void set(SkScalar x, SkScalar y) {
    fX = x;
    fY = y;
  }
  void iset(int x, int y) { set(SkIntToScalar(x), SkIntToScalar(y)); }
  // Compares exactly as floats, so a point with a NaN coordinate never equals itself.
  bool operator==(const SkPoint& o) const { return fX == o.fX && fY == o.fY; }
};

// An integer rectangle with half-open edges: left and top are inside it, right and bottom are
// outside, as contains shows.
struct SkIRect {
  int32_t fLeft = 0;
  int32_t fTop = 0;
  int32_t fRight = 0;
  int32_t fBottom = 0;

  static SkIRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) {
    return SkIRect{l, t, r, b};
  }
  static SkIRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Right and bottom are x + w and y + h, which must fit in int32_t; a zero or negative size
    // gives an empty rectangle.
    return SkIRect{x, y, x + w, y + h};
  }
  static SkIRect MakeWH(int32_t w, int32_t h) { return SkIRect{0, 0, w, h}; }

  void set(int32_t l, int32_t t, int32_t r, int32_t b) {
    fLeft = l;
    fTop = t;
    fRight = r;
    fBottom = b;
  }
  void setEmpty() { set(0, 0, 0, 0); }
  // Width and height are plain differences, so they go negative for an inverted rectangle.
  int32_t width() const { return fRight - fLeft; }
  int32_t height() const { return fBottom - fTop; }
  // A rectangle with no area counts as empty, so (5,5,5,9) and (5,5,3,9) are both empty.
  bool isEmpty() const { return fLeft >= fRight || fTop >= fBottom; }
  void offset(int32_t dx, int32_t dy) {
    fLeft += dx;
    fRight += dx;
    fTop += dy;
    fBottom += dy;
  }
  // (0,0,2,2) contains (1,1) but not (2,1), because the right edge is excluded.
  bool contains(int32_t x, int32_t y) const {
    return x >= fLeft && x < fRight && y >= fTop && y < fBottom;
  }
  // Intersects with `r`; false (and unchanged) when the result would be empty.
  bool intersect(const SkIRect& r);
  bool intersect(int32_t l, int32_t t, int32_t r, int32_t b) {
    return intersect(MakeLTRB(l, t, r, b));
  }
  static bool Intersects(const SkIRect& a, const SkIRect& b);
  // Edges are compared one by one, so two empty rectangles at different places are unequal.
  bool operator==(const SkIRect& o) const {
    return fLeft == o.fLeft && fTop == o.fTop && fRight == o.fRight && fBottom == o.fBottom;
  }
  bool operator!=(const SkIRect& o) const { return !(*this == o); }
};

struct SkRect {
  SkScalar fLeft = 0;
  SkScalar fTop = 0;
  SkScalar fRight = 0;
  SkScalar fBottom = 0;

  static SkRect MakeLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) {
    return SkRect{l, t, r, b};
  }
  static SkRect MakeXYWH(SkScalar x, SkScalar y, SkScalar w, SkScalar h) {
    return SkRect{x, y, x + w, y + h};
  }
  static SkRect MakeWH(SkScalar w, SkScalar h) { return SkRect{0, 0, w, h}; }

  void set(SkScalar l, SkScalar t, SkScalar r, SkScalar b) {
    fLeft = l;
    fTop = t;
    fRight = r;
    fBottom = b;
  }
  // Converts each integer edge to float; magnitudes above 2^24 may be rounded.
  void set(const SkIRect& r) {
    set(SkIntToScalar(r.fLeft), SkIntToScalar(r.fTop), SkIntToScalar(r.fRight),
        SkIntToScalar(r.fBottom));
  }
  void iset(int l, int t, int r, int b) {
    set(SkIntToScalar(l), SkIntToScalar(t), SkIntToScalar(r), SkIntToScalar(b));
  }
  void setEmpty() { set(0, 0, 0, 0); }
  SkScalar width() const { return fRight - fLeft; }
  SkScalar height() const { return fBottom - fTop; }
  // Midpoints of the edges: centerX of (2,0,6,1) is 4.
  SkScalar centerX() const { return (fLeft + fRight) * 0.5f; }
  SkScalar centerY() const { return (fTop + fBottom) * 0.5f; }
  // Written as a negated test so that a NaN edge makes the rectangle count as empty.
  bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }
  void offset(SkScalar dx, SkScalar dy) {
    fLeft += dx;
    fRight += dx;
    fTop += dy;
    fBottom += dy;
  }
  // Moves each edge inward by dx or dy: (0,0,4,4) inset by 1,1 gives (1,1,3,3), while inset by 3
  // it becomes (3,3,1,1), which is inverted and so empty.
  void inset(SkScalar dx, SkScalar dy) {
    fLeft += dx;
    fRight -= dx;
    fTop += dy;
    fBottom -= dy;
  }
  // After sort, left ≤ right and top ≤ bottom, so (4,0,1,2) becomes (1,0,4,2).
  void sort();
  bool intersect(const SkRect& r);
  bool intersect(SkScalar l, SkScalar t, SkScalar r, SkScalar b) {
    return intersect(MakeLTRB(l, t, r, b));
  }
  static bool Intersects(const SkRect& a, const SkRect& b);
  // Rounds each edge to the nearest integer.
  void round(SkIRect* dst) const;
  // The smallest integer rectangle that contains this one.
  void roundOut(SkIRect* dst) const;
  bool operator==(const SkRect& o) const {
    return fLeft == o.fLeft && fTop == o.fTop && fRight == o.fRight && fBottom == o.fBottom;
  }
};

#endif  // WUZO_GFX_KIT_SK_TYPES_H_
