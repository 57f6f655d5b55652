// An affine 2D transform: x' = sx·x + kx·y + tx, y' = ky·x + sy·y + ty.
// "pre" operations apply before this matrix (in its source space), "post"
// operations after it (in its destination space).
#ifndef WUZO_GFX_KIT_SK_MATRIX_H_
#define WUZO_GFX_KIT_SK_MATRIX_H_

#include "gfx_kit/sk_types.h"

class SkMatrix {
 public:
  SkMatrix() = default;

  void reset();
  void setIdentity() { reset(); }
  bool isIdentity() const;
  // True when the matrix only translates and scales (rectangles stay rectangles).
  bool rectStaysRect() const { return fKX == 0 && fKY == 0; }

  void setTranslate(SkScalar dx, SkScalar dy);
  void setScale(SkScalar sx, SkScalar sy);
  void setRotate(SkScalar degrees);
  void setConcat(const SkMatrix& a, const SkMatrix& b);  // a × b: b applies first

  void preTranslate(SkScalar dx, SkScalar dy);
  void preScale(SkScalar sx, SkScalar sy);
  void preRotate(SkScalar degrees);
  void preConcat(const SkMatrix& other);
  void postTranslate(SkScalar dx, SkScalar dy);
  void postScale(SkScalar sx, SkScalar sy);
  void postRotate(SkScalar degrees);
  void postConcat(const SkMatrix& other);

  // Writes the inverse to `inverse`; false when the matrix is singular.
  bool invert(SkMatrix* inverse) const;

  void mapXY(SkScalar x, SkScalar y, SkPoint* result) const;
  void mapPoints(SkPoint dst[], const SkPoint src[], int count) const;
  // The bounds of the mapped rectangle.
  void mapRect(SkRect* dst, const SkRect& src) const;

  SkScalar getScaleX() const { return fSX; }
  SkScalar getScaleY() const { return fSY; }
  SkScalar getSkewX() const { return fKX; }
  SkScalar getSkewY() const { return fKY; }
  SkScalar getTranslateX() const { return fTX; }
  SkScalar getTranslateY() const { return fTY; }

  bool operator==(const SkMatrix& o) const;
  bool operator!=(const SkMatrix& o) const { return !(*this == o); }

 private:
  // Doubles keep chains of pre/post operations exact enough for pixel work.
  double fSX = 1, fKX = 0, fTX = 0;
  double fKY = 0, fSY = 1, fTY = 0;

  friend struct SkMatrixAccess;
};

// Read access to the exact coefficients, for the kit's cairo backend.
struct SkMatrixAccess {
  static void Get(const SkMatrix& m, double out[6]) {
    out[0] = m.fSX;
    out[1] = m.fKY;
    out[2] = m.fKX;
    out[3] = m.fSY;
    out[4] = m.fTX;
    out[5] = m.fTY;
  }
};

#endif  // WUZO_GFX_KIT_SK_MATRIX_H_
