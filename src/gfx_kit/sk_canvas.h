// The canvas: draws shapes and bitmaps into its device through a stack of
// matrix and clip states. Clips only ever intersect.
//
// Pixel rules the kit promises (for integer coordinates under a matrix that
// only translates and scales, without anti-aliasing):
//  - a filled rectangle covers exactly the pixels inside it;
//  - a hairline (stroke width 0) rectangle (l, t, r, b) frames the pixels
//    l..r-1 × t..b-1;
//  - a line of width 0 or 1 from (x1, y) to (x2, y) colours row y, columns
//    min(x1, x2)..max(x1, x2)-1 (vertical lines likewise);
//  - clipRect is not anti-aliased.
// Everything else (paths, rotated shapes, scaled bitmaps) is drawn by cairo.
#ifndef WUZO_GFX_KIT_SK_CANVAS_H_
#define WUZO_GFX_KIT_SK_CANVAS_H_

#include <memory>
#include <vector>

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_device.h"
#include "gfx_kit/sk_matrix.h"
#include "gfx_kit/sk_paint.h"
#include "gfx_kit/sk_path.h"
#include "gfx_kit/sk_region.h"
#include "gfx_kit/sk_xfermode.h"

typedef struct _cairo cairo_t;

class SkCanvas {
 public:
  enum SaveFlags {
    kMatrix_SaveFlag = 0x01,
    kClip_SaveFlag = 0x02,
    kMatrixClip_SaveFlag = 0x03,
  };

  // A canvas without a device; `factory` (owned, may be null) makes devices.
  explicit SkCanvas(SkDeviceFactory* factory = nullptr);
  // A canvas over `device` (the canvas takes its own reference).
  explicit SkCanvas(SkDevice* device);
  // A canvas over a new device on `bitmap`'s pixels.
  explicit SkCanvas(const SkBitmap& bitmap);
  virtual ~SkCanvas();
  SkCanvas(const SkCanvas&) = delete;
  SkCanvas& operator=(const SkCanvas&) = delete;

  // Installs `device` (referenced; null removes it) and resets the matrix
  // and the clip to the device's bounds. Returns `device`.
  SkDevice* setDevice(SkDevice* device);
  SkDevice* getDevice() const { return device_; }
  // The device drawing currently lands on (this kit has no layers).
  SkDevice* getTopDevice() const { return device_; }
  // A new device from the factory (one reference for the caller), or null.
  SkDevice* createDevice(SkBitmap::Config config, int width, int height, bool isOpaque,
                         bool isForLayer);

  // Saves matrix and clip; returns the save count before the call.
  int save(SaveFlags flags = kMatrixClip_SaveFlag);
  void restore();
  int getSaveCount() const { return static_cast<int>(stack_.size()); }
  void restoreToCount(int count);

  bool translate(SkScalar dx, SkScalar dy);
  bool scale(SkScalar sx, SkScalar sy);
  bool rotate(SkScalar degrees);
  bool concat(const SkMatrix& matrix);
  void setMatrix(const SkMatrix& matrix);
  void resetMatrix();
  const SkMatrix& getTotalMatrix() const { return top().matrix; }

  // Intersect the clip; true when the clip is not empty afterwards.
  bool clipRect(const SkRect& rect, SkRegion::Op op = SkRegion::kIntersect_Op, bool doAA = false);
  bool clipPath(const SkPath& path, SkRegion::Op op = SkRegion::kIntersect_Op, bool doAA = false);
  // The clip's bounds in local coordinates; false (bounds empty) when the
  // clip is empty.
  bool getClipBounds(SkRect* bounds) const;
  // The clip in device coordinates.
  const SkRegion& getTotalClip() const { return top().region; }

  // Fills the whole clip with the colour in the mode.
  void drawColor(SkColor color, SkXfermode::Mode mode = SkXfermode::kSrcOver_Mode);
  void drawARGB(unsigned a, unsigned r, unsigned g, unsigned b,
                SkXfermode::Mode mode = SkXfermode::kSrcOver_Mode) {
    drawColor(SkColorSetARGB(a, r, g, b), mode);
  }
  // Fills the whole clip with the paint.
  void drawPaint(const SkPaint& paint);
  void drawRect(const SkRect& rect, const SkPaint& paint);
  void drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint);
  void drawRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, const SkPaint& paint);
  void drawOval(const SkRect& oval, const SkPaint& paint);
  void drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint);
  void drawPath(const SkPath& path, const SkPaint& paint);
  // The whole bitmap with its top-left corner at (left, top); a null paint
  // draws opaque source-over without filtering.
  void drawBitmap(const SkBitmap& bitmap, SkScalar left, SkScalar top,
                  const SkPaint* paint = nullptr);
  // The `src` part of the bitmap (all of it when null) scaled into `dst`.
  void drawBitmapRect(const SkBitmap& bitmap, const SkIRect* src, const SkRect& dst,
                      const SkPaint* paint = nullptr);

 private:
  struct ClipPath {
    SkPath path;  // device coordinates
    bool anti_alias;
  };
  struct State {
    SkMatrix matrix;
    SkRegion region;  // device-space bounds of the clip
    std::vector<std::shared_ptr<const ClipPath>> paths;
  };

  const State& top() const { return stack_.back(); }
  State& top() { return stack_.back(); }
  void resetState();
  void updateDeviceMatrixClip();
  void intersectClip(const SkIRect& bounds, bool complex);

  // Starts a cairo drawing on the device with the clip, the total matrix and
  // the paint's source, mode and anti-aliasing; null when nothing can draw.
  cairo_t* beginDraw(const SkPaint& paint);
  void endDraw(cairo_t* cr);
  // Fills the current cairo path with the paint (shader alpha included).
  void fillPath(cairo_t* cr, const SkPaint& paint);
  // Fills device-space integer rectangles with the paint.
  void fillDeviceRects(const SkIRect* rects, int count, const SkPaint& paint);
  void drawShape(const SkPath& path, const SkPaint& paint);
  // Draws `src` of the bitmap into `dst` with pixman when that lands
  // exactly on device pixels, unscaled, under a rectangular clip, in a mode
  // pixman composites the way cairo would; false when cairo has to draw it.
  bool drawBitmapUnscaled(const SkBitmap& bitmap, const SkIRect& src, const SkRect& dst,
                          const SkPaint& paint);

  SkDevice* device_ = nullptr;  // one reference held
  std::unique_ptr<SkDeviceFactory> factory_;
  std::vector<State> stack_;
};

#endif  // WUZO_GFX_KIT_SK_CANVAS_H_
