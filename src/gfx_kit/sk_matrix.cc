/*
 * Implements the affine transform held in six double coefficients. Each set* builder resets to
 * identity and then fills its terms. The pre* and post* operations build a temporary matrix and
 * combine it through setConcat, with this matrix on the left for pre and on the right for post.
 * setConcat(a, b) gives a × b, so b applies to a point first. Mapping works in double and narrows
 * the result to SkScalar.
 */
#include "gfx_kit/sk_matrix.h"

#include <cmath>

// A default-constructed matrix is the identity through its member initializers.
void SkMatrix::reset() { *this = SkMatrix(); }

bool SkMatrix::isIdentity() const {
  return fSX == 1 && fKX == 0 && fTX == 0 && fKY == 0 && fSY == 1 && fTY == 0;
}

void SkMatrix::setTranslate(SkScalar dx, SkScalar dy) {
  reset();
  fTX = dx;
  fTY = dy;
}

void SkMatrix::setScale(SkScalar sx, SkScalar sy) {
  reset();
  fSX = sx;
  fSY = sy;
}

void SkMatrix::setRotate(SkScalar degrees) {
  reset();
  // The exact quarter-turn snap turns cos 90° (about 6e-17) into 0, so 90° gives sx = sy = 0, kx =
  // −1, ky = 1, which sends (1, 0) exactly to (0, 1).
  double rad = degrees * M_PI / 180.0;
  double s = std::sin(rad), c = std::cos(rad);
  // Snap the exact quarter turns so that they keep rectangles exact.
  if (std::fabs(s) < 1e-12) s = 0;
  if (std::fabs(c) < 1e-12) c = 0;
  fSX = c;
  fKX = -s;
  fKY = s;
  fSY = c;
}

void SkMatrix::setConcat(const SkMatrix& a, const SkMatrix& b) {
  // Built in a local copy because `a` or `b` may be *this (preConcat and postConcat pass it), and
  // writing fields in place would corrupt the products still to be computed.
  SkMatrix r;
  r.fSX = a.fSX * b.fSX + a.fKX * b.fKY;
  r.fKX = a.fSX * b.fKX + a.fKX * b.fSY;
  r.fTX = a.fSX * b.fTX + a.fKX * b.fTY + a.fTX;
  r.fKY = a.fKY * b.fSX + a.fSY * b.fKY;
  r.fSY = a.fKY * b.fKX + a.fSY * b.fSY;
  r.fTY = a.fKY * b.fTX + a.fSY * b.fTY + a.fTY;
  *this = r;
}

// this × other, so `other` maps points before this matrix does.
void SkMatrix::preConcat(const SkMatrix& other) { setConcat(*this, other); }
void SkMatrix::postConcat(const SkMatrix& other) { setConcat(other, *this); }

// Example: setScale(2, 3), then preTranslate(−1, −2), gives x' = 2(x − 1); a later
// postTranslate(10, 20) makes x' = 2x + 8 and y' = 3y + 14.
void SkMatrix::preTranslate(SkScalar dx, SkScalar dy) {
  SkMatrix m;
  m.setTranslate(dx, dy);
  preConcat(m);
}

void SkMatrix::preScale(SkScalar sx, SkScalar sy) {
  SkMatrix m;
  m.setScale(sx, sy);
  preConcat(m);
}

void SkMatrix::preRotate(SkScalar degrees) {
  SkMatrix m;
  m.setRotate(degrees);
  preConcat(m);
}

void SkMatrix::postTranslate(SkScalar dx, SkScalar dy) {
  SkMatrix m;
  m.setTranslate(dx, dy);
  postConcat(m);
}

void SkMatrix::postScale(SkScalar sx, SkScalar sy) {
  SkMatrix m;
  m.setScale(sx, sy);
  postConcat(m);
}

void SkMatrix::postRotate(SkScalar degrees) {
  SkMatrix m;
  m.setRotate(degrees);
  postConcat(m);
}

bool SkMatrix::invert(SkMatrix* inverse) const {
  // Only the 2×2 linear part decides invertibility; NaN or infinite coefficients are refused along
  // with a zero determinant.
  double det = fSX * fSY - fKX * fKY;
  if (det == 0 || !std::isfinite(det)) return false;
  SkMatrix r;
  r.fSX = fSY / det;
  r.fKX = -fKX / det;
  r.fKY = -fKY / det;
  r.fSY = fSX / det;
  // The inverse translation is −L⁻¹·t, using the inverted linear part just computed.
  r.fTX = -(r.fSX * fTX + r.fKX * fTY);
  r.fTY = -(r.fKY * fTX + r.fSY * fTY);
  *inverse = r;
  return true;
}

void SkMatrix::mapXY(SkScalar x, SkScalar y, SkPoint* result) const {
  result->fX = static_cast<SkScalar>(fSX * x + fKX * y + fTX);
  result->fY = static_cast<SkScalar>(fKY * x + fSY * y + fTY);
}

void SkMatrix::mapPoints(SkPoint dst[], const SkPoint src[], int count) const {
  for (int i = 0; i < count; ++i) mapXY(src[i].fX, src[i].fY, &dst[i]);
}

void SkMatrix::mapRect(SkRect* dst, const SkRect& src) const {
  // All four corners are mapped because under rotation or skew any one of them may be the extreme
  // point.
  SkPoint corners[4] = {{src.fLeft, src.fTop},
                        {src.fRight, src.fTop},
                        {src.fRight, src.fBottom},
                        {src.fLeft, src.fBottom}};
  mapPoints(corners, corners, 4);
  SkRect r{corners[0].fX, corners[0].fY, corners[0].fX, corners[0].fY};
  for (const SkPoint& p : corners) {
    r.fLeft = std::fmin(r.fLeft, p.fX);
    r.fTop = std::fmin(r.fTop, p.fY);
    r.fRight = std::fmax(r.fRight, p.fX);
    r.fBottom = std::fmax(r.fBottom, p.fY);
  }
  *dst = r;
}

// Exact comparison of the doubles, with no tolerance.
bool SkMatrix::operator==(const SkMatrix& o) const {
  return fSX == o.fSX && fKX == o.fKX && fTX == o.fTX && fKY == o.fKY && fSY == o.fSY &&
         fTY == o.fTY;
}
