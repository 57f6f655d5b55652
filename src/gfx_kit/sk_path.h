// A path of contours made of lines and cubic curves (rounded corners, arcs
// and ovals are kept as cubics).
#ifndef WUZO_GFX_KIT_SK_PATH_H_
#define WUZO_GFX_KIT_SK_PATH_H_

#include <vector>

#include "gfx_kit/sk_matrix.h"
#include "gfx_kit/sk_types.h"

class SkPath {
 public:
  enum FillType {
    kWinding_FillType,
    kEvenOdd_FillType,
  };
  enum Direction {
    kCW_Direction,
    kCCW_Direction,
  };
  enum Verb {
    kMove_Verb,   // 1 point
    kLine_Verb,   // 1 point
    kCubic_Verb,  // 3 points
    kClose_Verb,  // no point
  };

  FillType getFillType() const { return fill_type_; }
  void setFillType(FillType type) { fill_type_ = type; }

  void reset();
  bool isEmpty() const { return verbs_.empty(); }
  // The bounds of every point, control points included.
  SkRect getBounds() const;

  void moveTo(SkScalar x, SkScalar y);
  void lineTo(SkScalar x, SkScalar y);
  void quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2);
  void cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3);
  void close();

  void addRect(const SkRect& rect, Direction dir = kCW_Direction);
  void addRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, Direction dir = kCW_Direction);
  void addOval(const SkRect& oval, Direction dir = kCW_Direction);
  void addCircle(SkScalar x, SkScalar y, SkScalar radius, Direction dir = kCW_Direction);
  // An open contour along the oval from `startAngle`, sweeping `sweepAngle`
  // degrees (clockwise on screen for positive angles).
  void addArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle);
  // Adds an arc as addArc does but joins it to the current contour with a
  // line instead of starting a new one.
  void arcTo(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool forceMoveTo);

  void offset(SkScalar dx, SkScalar dy);
  void transform(const SkMatrix& matrix);

  const std::vector<Verb>& verbs() const { return verbs_; }
  const std::vector<SkPoint>& points() const { return points_; }

 private:
  void appendArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool move);

  std::vector<Verb> verbs_;
  std::vector<SkPoint> points_;
  FillType fill_type_ = kWinding_FillType;
  bool need_move_ = true;  // the next line or curve starts a contour
};

#endif  // WUZO_GFX_KIT_SK_PATH_H_
