/*
 * The canvas keeps a stack of State entries, each holding a matrix, the device-space clip bounds
 * and the device-space clip paths. save copies the top entry and restore pops it; every change to
 * the matrix or the clip is passed to the device through updateDeviceMatrixClip. Drawing goes
 * through beginDraw, which builds a cairo context on the device surface clipped to the top state
 * with the paint as its source, and endDraw, which flushes the surface. Axis-aligned hairlines and
 * thin lines become integer device rectangles filled by fillDeviceRects, and unscaled bitmaps at
 * integer offsets skip cairo and go to pixman or the blend-row routines.
 */
#include "gfx_kit/sk_canvas.h"

#include <algorithm>
#include <cmath>

#include "gfx_kit/sk_blend_row.h"
#include "gfx_kit/sk_cairo.h"
#include "gfx_kit/sk_shader.h"

namespace {

// Reads points in step with the verbs: a move or line uses one point, a cubic three, a close none,
// so the point list has to match its verbs.
void AppendPath(cairo_t* cr, const SkPath& path) {
  const std::vector<SkPoint>& pts = path.points();
  size_t i = 0;
  for (SkPath::Verb verb : path.verbs()) {
    switch (verb) {
      case SkPath::kMove_Verb:
        cairo_move_to(cr, pts[i].fX, pts[i].fY);
        i += 1;
        break;
      case SkPath::kLine_Verb:
        cairo_line_to(cr, pts[i].fX, pts[i].fY);
        i += 1;
        break;
      case SkPath::kCubic_Verb:
        cairo_curve_to(cr, pts[i].fX, pts[i].fY, pts[i + 1].fX, pts[i + 1].fY, pts[i + 2].fX,
                       pts[i + 2].fY);
        i += 3;
        break;
      case SkPath::kClose_Verb:
        cairo_close_path(cr);
        break;
    }
  }
}

cairo_fill_rule_t ToFillRule(SkPath::FillType type) {
  // Every fill type other than even-odd falls to winding.
  return type == SkPath::kEvenOdd_FillType ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

cairo_operator_t ToOperator(SkXfermode::Mode mode) {
  switch (mode) {
    case SkXfermode::kClear_Mode:
      return CAIRO_OPERATOR_CLEAR;
    case SkXfermode::kSrc_Mode:
      return CAIRO_OPERATOR_SOURCE;
    case SkXfermode::kSrcOver_Mode:
      break;
  }
  // Only clear and source get their own operators; source-over, and any mode not listed, composite
  // with OVER.
  return CAIRO_OPERATOR_OVER;
}

// Within 1e-4 of a whole number, e.g. 10.00005 counts but 10.001 does not.
bool IsAlmostInteger(SkScalar v) { return std::fabs(v - std::round(v)) < 1e-4f; }

}  // namespace

SkCanvas::SkCanvas(SkDeviceFactory* factory) : factory_(factory) { resetState(); }

SkCanvas::SkCanvas(SkDevice* device) {
  // setDevice calls resetState again once device_ is set, so the clip ends up covering the device.
  resetState();
  setDevice(device);
}

SkCanvas::SkCanvas(const SkBitmap& bitmap) {
  resetState();
  SkDevice* device = new SkDevice(bitmap);
  setDevice(device);
  // The new device starts with one reference and setDevice adds one; dropping the first leaves the
  // canvas holding the only one.
  device->unref();
}

SkCanvas::~SkCanvas() { SkSafeUnref(device_); }

SkDevice* SkCanvas::setDevice(SkDevice* device) {
  // The new device is referenced before the old one is released, so passing the current device
  // again cannot free it first.
  SkSafeRef(device);
  SkSafeUnref(device_);
  device_ = device;
  resetState();
  updateDeviceMatrixClip();
  return device;
}

SkDevice* SkCanvas::createDevice(SkBitmap::Config config, int width, int height, bool isOpaque,
                                 bool isForLayer) {
  return factory_ ? factory_->newDevice(config, width, height, isOpaque, isForLayer) : nullptr;
}

void SkCanvas::resetState() {
  // After this the stack always has exactly one entry, which top() relies on.
  stack_.clear();
  State state;
  if (device_) state.region.setRect(SkIRect::MakeWH(device_->width(), device_->height()));
  stack_.push_back(state);
}

void SkCanvas::updateDeviceMatrixClip() {
  if (device_) device_->setMatrixClip(top().matrix, top().region);
}

// The flags are ignored: matrix and clip are always saved together. A fresh canvas returns 1 and
// then counts 2.
int SkCanvas::save(SaveFlags) {
  int count = getSaveCount();
  stack_.push_back(top());
  return count;
}

void SkCanvas::restore() {
  // The base entry is never popped, so an unmatched restore does nothing.
  if (stack_.size() > 1) {
    stack_.pop_back();
    updateDeviceMatrixClip();
  }
}

void SkCanvas::restoreToCount(int count) {
  while (getSaveCount() > std::max(count, 1)) restore();
}

bool SkCanvas::translate(SkScalar dx, SkScalar dy) {
  // Pre-translation works in local coordinates, before the existing matrix; like every transform
  // it changes only the top entry, so restore undoes it.
  top().matrix.preTranslate(dx, dy);
  updateDeviceMatrixClip();
  return true;
}

bool SkCanvas::scale(SkScalar sx, SkScalar sy) {
  top().matrix.preScale(sx, sy);
  updateDeviceMatrixClip();
  return true;
}

bool SkCanvas::rotate(SkScalar degrees) {
  top().matrix.preRotate(degrees);
  updateDeviceMatrixClip();
  return true;
}

bool SkCanvas::concat(const SkMatrix& matrix) {
  top().matrix.preConcat(matrix);
  updateDeviceMatrixClip();
  return true;
}

void SkCanvas::setMatrix(const SkMatrix& matrix) {
  top().matrix = matrix;
  updateDeviceMatrixClip();
}

void SkCanvas::resetMatrix() { setMatrix(SkMatrix()); }

// Only bounds are intersected. Once a path clip has marked the region complex it stays complex,
// and the caller is the one who tells the device.
void SkCanvas::intersectClip(const SkIRect& bounds, bool complex) {
  SkRegion& region = top().region;
  SkIRect b = region.getBounds();
  if (region.isEmpty() || !b.intersect(bounds)) {
    region.setEmpty();
  } else if (complex || region.isComplex()) {
    region.setComplex(b);
  } else {
    region.setRect(b);
  }
}

// The op is ignored; every clip intersects.
bool SkCanvas::clipRect(const SkRect& rect, SkRegion::Op, bool doAA) {
  const SkMatrix& m = top().matrix;
  if (m.rectStaysRect()) {
    SkRect dev;
    m.mapRect(&dev, rect);
    bool exact = IsAlmostInteger(dev.fLeft) && IsAlmostInteger(dev.fTop) &&
                 IsAlmostInteger(dev.fRight) && IsAlmostInteger(dev.fBottom);
    // Axis-aligned rectangles become integer device rectangles unless anti-aliasing was asked for
    // and the edges fall off pixel boundaries, e.g. 0.5..10.5 under identity with doAA goes to
    // clipPath.
    if (!doAA || exact) {
      SkIRect r;
      dev.round(&r);
      intersectClip(r, false);
      updateDeviceMatrixClip();
      return !top().region.isEmpty();
    }
  }
  SkPath path;
  path.addRect(rect);
  return clipPath(path, SkRegion::kIntersect_Op, doAA);
}

// The path is stored in device space and the region narrows to its rounded-out bounds; beginDraw
// clips to the stored paths themselves.
bool SkCanvas::clipPath(const SkPath& path, SkRegion::Op, bool doAA) {
  SkPath dev = path;
  dev.transform(top().matrix);
  SkIRect bounds;
  dev.getBounds().roundOut(&bounds);
  // An empty path has to empty the clip, whatever its bounds say.
  if (dev.isEmpty()) bounds.setEmpty();
  intersectClip(bounds, true);
  // Paths are kept only while the clip is non-empty; save copies share them through shared_ptr.
  if (!top().region.isEmpty()) {
    auto clip = std::make_shared<ClipPath>();
    clip->path = dev;
    clip->anti_alias = doAA;
    top().paths.push_back(clip);
  }
  updateDeviceMatrixClip();
  return !top().region.isEmpty();
}

bool SkCanvas::getClipBounds(SkRect* bounds) const {
  const SkRegion& region = top().region;
  SkMatrix inverse;
  // A matrix that cannot be inverted, e.g. one that scales by 0, gives false as well.
  if (region.isEmpty() || !top().matrix.invert(&inverse)) {
    bounds->setEmpty();
    return false;
  }
  SkRect dev;
  dev.set(region.getBounds());
  inverse.mapRect(bounds, dev);
  return true;
}

cairo_t* SkCanvas::beginDraw(const SkPaint& paint) {
  cairo_surface_t* surface = device_ ? device_->cairoSurface() : nullptr;
  // Null also comes back when the shader cannot make a pattern, so callers then draw nothing.
  if (!surface || top().region.isEmpty()) return nullptr;
  cairo_pattern_t* pattern = nullptr;
  if (paint.getShader()) {
    pattern = paint.getShader()->createPattern(paint.isFilterBitmap());
    if (!pattern) return nullptr;
  }
  // GDI may have written into the same pixels since the last drawing.
  cairo_surface_mark_dirty(surface);
  cairo_t* cr = cairo_create(surface);
  const SkIRect& b = top().region.getBounds();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // The region bounds are clipped without anti-aliasing so the clip has whole-pixel edges.
  cairo_rectangle(cr, b.fLeft, b.fTop, b.width(), b.height());
  cairo_clip(cr);
  // A new context has the identity matrix, so the device-space clip paths are applied before the
  // total matrix is set.
  for (const auto& clip : top().paths) {
    cairo_set_antialias(cr, clip->anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, ToFillRule(clip->path.getFillType()));
    AppendPath(cr, clip->path);
    cairo_clip(cr);
  }
  cairo_matrix_t m;
  sk_cairo::ToCairoMatrix(top().matrix, &m);
  cairo_set_matrix(cr, &m);
  if (pattern) {
    cairo_set_source(cr, pattern);
    // The context keeps its own reference to the pattern.
    cairo_pattern_destroy(pattern);
  } else {
    SkColor c = paint.getColor();
    // SkColor channels are 0..255 and go to cairo as fractions.
    cairo_set_source_rgba(cr, SkColorGetR(c) / 255.0, SkColorGetG(c) / 255.0,
                          SkColorGetB(c) / 255.0, SkColorGetA(c) / 255.0);
  }
  cairo_set_operator(cr, ToOperator(paint.getXfermodeMode()));
  // Set last, so the clip's anti-alias settings do not carry over into the drawing itself.
  cairo_set_antialias(cr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  return cr;
}

void SkCanvas::endDraw(cairo_t* cr) {
  // The target is fetched before the context goes, then flushed so the pixels are final for code
  // that reads the device bitmap directly.
  cairo_surface_t* surface = cairo_get_target(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
}

void SkCanvas::fillPath(cairo_t* cr, const SkPaint& paint) {
  // A shader replaces the colour but the paint's alpha still applies.
  if (paint.getShader() && paint.getAlpha() < 255) {
    // The clip takes up the current path, and the shader is painted through it at the paint's
    // alpha; a plain colour already carries its alpha in the source.
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, paint.getAlpha() / 255.0);
  } else {
    cairo_fill(cr);
  }
}

void SkCanvas::fillDeviceRects(const SkIRect* rects, int count, const SkPaint& paint) {
  cairo_t* cr = beginDraw(paint);
  if (!cr) return;
  // The shader stays in local space; only the rectangles are in device space.
  cairo_identity_matrix(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (int i = 0; i < count; ++i) {
    // Empty rectangles are skipped, e.g. the sides of a frame two pixels high; all the rest fill
    // together as one path.
    if (!rects[i].isEmpty())
      cairo_rectangle(cr, rects[i].fLeft, rects[i].fTop, rects[i].width(), rects[i].height());
  }
  fillPath(cr, paint);
  endDraw(cr);
}

void SkCanvas::drawShape(const SkPath& path, const SkPaint& paint) {
  // Fill and fill-and-stroke take this pass; stroke and stroke-and-fill take the next, each with
  // its own context.
  if (paint.getStyle() != SkPaint::kStroke_Style) {
    cairo_t* cr = beginDraw(paint);
    // If this beginDraw fails, the stroke one would fail for the same reasons.
    if (!cr) return;
    cairo_set_fill_rule(cr, ToFillRule(path.getFillType()));
    AppendPath(cr, path);
    fillPath(cr, paint);
    endDraw(cr);
  }
  if (paint.getStyle() != SkPaint::kFill_Style) {
    cairo_t* cr = beginDraw(paint);
    if (!cr) return;
    AppendPath(cr, path);
    if (paint.getStrokeWidth() == 0) {
      // A hairline is one device pixel wide whatever the matrix.
      cairo_identity_matrix(cr);
      cairo_set_line_width(cr, 1);
    } else {
      cairo_set_line_width(cr, paint.getStrokeWidth());
    }
    cairo_stroke(cr);
    endDraw(cr);
  }
}

void SkCanvas::drawColor(SkColor color, SkXfermode::Mode mode) {
  // drawPaint paints the whole clip, so the colour covers the entire clipped device area.
  SkPaint paint;
  paint.setColor(color);
  paint.setXfermodeMode(mode);
  drawPaint(paint);
}

void SkCanvas::drawPaint(const SkPaint& paint) {
  cairo_t* cr = beginDraw(paint);
  if (!cr) return;
  if (paint.getShader() && paint.getAlpha() < 255)
    cairo_paint_with_alpha(cr, paint.getAlpha() / 255.0);
  else
    cairo_paint(cr);
  endDraw(cr);
}

void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint) {
  SkRect r = rect;
  // Sorting turns a rectangle with swapped edges into an ordinary one.
  r.sort();
  const SkMatrix& m = top().matrix;
  if (paint.getStyle() == SkPaint::kStroke_Style && paint.getStrokeWidth() == 0 &&
      m.rectStaysRect() && !paint.isAntiAlias()) {
    SkRect dev;
    m.mapRect(&dev, r);
    SkIRect d;
    dev.round(&d);
    if (d.isEmpty()) return;
    // For d = (2, 3, 6, 7): the top is row 3 and the bottom row 6, both over columns 2..5; the
    // left is column 2 and the right column 5, both over rows 4..5, so no pixel is filled twice.
    SkIRect sides[4] = {
        {d.fLeft, d.fTop, d.fRight, d.fTop + 1},
        {d.fLeft, d.fBottom - 1, d.fRight, d.fBottom},
        {d.fLeft, d.fTop + 1, d.fLeft + 1, d.fBottom - 1},
        {d.fRight - 1, d.fTop + 1, d.fRight, d.fBottom - 1},
    };
    // A frame one pixel wide or high is just its top or left side.
    int count = d.height() == 1 ? 1 : (d.width() == 1 ? 3 : 4);
    // With width 1 the right side would repeat the left column, so only the first three sides are
    // filled.
    fillDeviceRects(sides, count, paint);
    return;
  }
  SkPath path;
  path.addRect(r);
  drawShape(path, paint);
}

void SkCanvas::drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint) {
  const SkMatrix& m = top().matrix;
  // Lines that are vertical or horizontal in local coordinates become one-pixel-wide device
  // rectangles.
  if (paint.getStrokeWidth() <= 1 && !paint.isAntiAlias() && m.rectStaysRect() &&
      (x0 == x1 || y0 == y1)) {
    SkPoint p[2] = {{x0, y0}, {x1, y1}};
    m.mapPoints(p, p, 2);
    SkIRect r;
    if (y0 == y1) {
      // The row is the floor of y and the columns the rounded ends, e.g. (2.4, 5.7) to (8.6, 5.7)
      // gives (2, 5, 9, 6); a line of zero length gives an empty rectangle, which is skipped.
      int y = SkScalarFloor(p[0].fY);
      r.set(SkScalarRound(std::min(p[0].fX, p[1].fX)), y, SkScalarRound(std::max(p[0].fX, p[1].fX)),
            y + 1);
    } else {
      int x = SkScalarFloor(p[0].fX);
      r.set(x, SkScalarRound(std::min(p[0].fY, p[1].fY)), x + 1,
            SkScalarRound(std::max(p[0].fY, p[1].fY)));
    }
    fillDeviceRects(&r, 1, paint);
    return;
  }
  SkPath path;
  path.moveTo(x0, y0);
  path.lineTo(x1, y1);
  SkPaint stroke(paint);
  // The style is forced to stroke, so even a fill paint draws the line.
  stroke.setStyle(SkPaint::kStroke_Style);
  drawShape(path, stroke);
}

void SkCanvas::drawRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, const SkPaint& paint) {
  SkPath path;
  path.addRoundRect(rect, rx, ry);
  drawShape(path, paint);
}

void SkCanvas::drawOval(const SkRect& oval, const SkPaint& paint) {
  SkPath path;
  path.addOval(oval);
  drawShape(path, paint);
}

void SkCanvas::drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint) {
  SkPath path;
  path.addCircle(cx, cy, radius);
  drawShape(path, paint);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint) { drawShape(path, paint); }

void SkCanvas::drawBitmap(const SkBitmap& bitmap, SkScalar left, SkScalar top,
                          const SkPaint* paint) {
  // The whole bitmap at its own size, so the unscaled path can take it.
  drawBitmapRect(
      bitmap, nullptr,
      SkRect::MakeXYWH(left, top, SkIntToScalar(bitmap.width()), SkIntToScalar(bitmap.height())),
      paint);
}

void SkCanvas::drawBitmapRect(const SkBitmap& bitmap, const SkIRect* src, const SkRect& dst,
                              const SkPaint* paint) {
  SkIRect s = SkIRect::MakeWH(bitmap.width(), bitmap.height());
  // A src wholly outside the bitmap draws nothing; otherwise it is cut to the bitmap.
  if (src && !s.intersect(*src)) return;
  if (dst.isEmpty() || s.isEmpty()) return;
  // Without a paint, a default one is used for the unscaled attempt.
  if (drawBitmapUnscaled(bitmap, s, dst, paint ? *paint : SkPaint())) return;
  cairo_surface_t* surface = sk_cairo::CreateSurface(bitmap);
  if (!surface) return;
  cairo_surface_t* sub =
      cairo_surface_create_for_rectangle(surface, s.fLeft, s.fTop, s.width(), s.height());
  // The sub-surface holds its own reference to the surface, and the pattern below holds one to the
  // sub-surface.
  cairo_surface_destroy(surface);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub);
  cairo_surface_destroy(sub);

  SkPaint p = paint ? *paint : SkPaint();
  // Black has full alpha, so a null paint draws at full opacity.
  if (!paint) p.setColor(SK_ColorBLACK);
  bool filter = p.isFilterBitmap();
  // The bitmap replaces any shader; the paint's alpha applies to it.
  p.setShader(nullptr);
  cairo_t* cr = beginDraw(p);
  if (!cr) {
    cairo_pattern_destroy(pattern);
    return;
  }
  // PAD repeats the edge pixels, so filtering does not fade the edges into transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, filter ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_matrix_t pm;
  cairo_matrix_init_scale(&pm, s.width() / static_cast<double>(dst.width()),
                          s.height() / static_cast<double>(dst.height()));
  // The translation applies before the scale: with s 100 wide and dst 50 wide at x = 10, user x 10
  // maps to 0 and x 60 to 100.
  cairo_matrix_translate(&pm, -dst.fLeft, -dst.fTop);
  cairo_pattern_set_matrix(pattern, &pm);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_rectangle(cr, dst.fLeft, dst.fTop, dst.width(), dst.height());
  if (p.getAlpha() < 255) {
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, p.getAlpha() / 255.0);
  } else {
    cairo_fill(cr);
  }
  endDraw(cr);
}

bool SkCanvas::drawBitmapUnscaled(const SkBitmap& bitmap, const SkIRect& src, const SkRect& dst,
                                  const SkPaint& paint) {
  const SkMatrix& m = top().matrix;
  const SkRegion& clip = top().region;
  // Path clips need cairo's masking, so only a plain rectangular clip qualifies.
  if (!clip.isRect() || !top().paths.empty() || bitmap.isNull()) return false;
  if (m.getScaleX() != 1 || m.getScaleY() != 1 || m.getSkewX() != 0 || m.getSkewY() != 0)
    return false;
  if (dst.width() != SkIntToScalar(src.width()) || dst.height() != SkIntToScalar(src.height()))
    return false;
  const SkScalar x = dst.fLeft + m.getTranslateX(), y = dst.fTop + m.getTranslateY();
  // The limit keeps the casts to int below in range.
  if (x != std::floor(x) || y != std::floor(y) || std::fabs(x) > 1e6f || std::fabs(y) > 1e6f)
    return false;
  // Source mode with a paint alpha mixes by the mask, which pixman's source
  // operator does not; cairo keeps that case.
  pixman_op_t op;
  if (paint.getXfermodeMode() == SkXfermode::kSrcOver_Mode)
    op = PIXMAN_OP_OVER;
  else if (paint.getXfermodeMode() == SkXfermode::kSrc_Mode && paint.getAlpha() == 255)
    op = PIXMAN_OP_SRC;
  else
    return false;
  pixman_image_t* target = device_ ? device_->pixmanImage() : nullptr;
  if (!target) return false;

  SkIRect to = SkIRect::MakeXYWH(static_cast<int>(x), static_cast<int>(y), src.width(),
                                 src.height());
  const int left = to.fLeft, top = to.fTop;
  // Fully clipped away counts as drawn, so cairo does not try it.
  if (!to.intersect(clip.getBounds())) return true;
  // The source origin moves by as much as the clip cut off, e.g. x = −3 with the clip at 0 gives
  // sx = src.fLeft + 3.
  const int sx = src.fLeft + to.fLeft - left, sy = src.fTop + to.fTop - top;
  // Cairo may have drawn into the device since the last direct drawing, and
  // must learn what this one changed.
  cairo_surface_t* surface = device_->cairoSurface();
  // Cairo's pending drawing is written to the pixels before they are changed here directly.
  if (surface) cairo_surface_flush(surface);
  const SkBitmap& pixels = device_->accessBitmap(true);
  if (op == PIXMAN_OP_OVER && paint.getAlpha() == 255 &&
      bitmap.config() == SkBitmap::kARGB_8888_Config &&
      pixels.config() == SkBitmap::kRGB_565_Config) {
    // Rows advance by each bitmap's own rowBytes, since the source and destination strides differ.
    uint8_t* out = static_cast<uint8_t*>(pixels.getAddr(to.fLeft, to.fTop));
    const uint8_t* in = static_cast<const uint8_t*>(bitmap.getAddr(sx, sy));
    for (int row = 0; row < to.height(); ++row) {
      sk_blend_row::Over8888To565(reinterpret_cast<uint16_t*>(out),
                                  reinterpret_cast<const uint32_t*>(in), to.width());
      out += pixels.rowBytes();
      in += bitmap.rowBytes();
    }
  } else {
    pixman_image_t* image = sk_cairo::CreateImage(bitmap);
    // Returning false here lets cairo draw the bitmap.
    if (!image) return false;
    pixman_image_t* mask = nullptr;
    if (paint.getAlpha() < 255) {
      // Multiplying by 257 widens 8 bits to pixman's 16, e.g. 255 becomes 65535.
      const pixman_color_t alpha = {0, 0, 0, static_cast<uint16_t>(paint.getAlpha() * 257)};
      mask = pixman_image_create_solid_fill(&alpha);
    }
    pixman_image_composite32(op, image, mask, target, sx, sy, 0, 0, to.fLeft, to.fTop,
                             to.width(), to.height());
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(image);
  }
  if (surface)
    cairo_surface_mark_dirty_rectangle(surface, to.fLeft, to.fTop, to.width(), to.height());
  return true;
}
