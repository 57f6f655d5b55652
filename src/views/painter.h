// Painter: paints into a rectangle of a given size at the canvas origin.
#ifndef WUZO_VIEWS_PAINTER_H_
#define WUZO_VIEWS_PAINTER_H_

class SkBitmap;

namespace gfx {
class Canvas;
}

namespace views {

class Painter {
 public:
  Painter() = default;
  virtual ~Painter() = default;

  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Paints `painter` into (x, y, width, height); nothing when a size is
  // negative.
  static void PaintPainterAt(int x, int y, int width, int height, gfx::Canvas* canvas,
                             Painter* painter);
  // Keeps its own copy of `image`; draws it unscaled at its own size, else
  // scaled with filtering.
  static Painter* CreateImagePainter(const SkBitmap& image);
  // As above when `stretched`; otherwise the image is always drawn unscaled
  // at the origin, clipped to the painted size.
  static Painter* CreateImagePainter(const SkBitmap& image, bool stretched);

  virtual void Paint(int width, int height, gfx::Canvas* canvas) = 0;
};

}  // namespace views

#endif  // WUZO_VIEWS_PAINTER_H_
