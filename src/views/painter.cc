/*
 * Paints into a given rectangle of a canvas. PaintPainterAt moves the origin and restores the
 * canvas around any painter. ImagePainter draws its copied bitmap either clipped at its own size
 * or stretched to the painted size.
 */
#include "views/painter.h"

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_bitmap.h"

namespace views {

namespace {

class ImagePainter : public Painter {
 public:
  ImagePainter(const SkBitmap& image, bool stretched) : image_(image), stretched_(stretched) {}

  void Paint(int width, int height, gfx::Canvas* canvas) override {
    // An empty bitmap paints nothing in either mode.
    if (image_.empty()) return;
    if (!stretched_) {
      // The save and restore keep the clip from reaching whatever the caller paints afterwards.
      canvas->save();
      canvas->ClipRectInt(0, 0, width, height);
      canvas->DrawBitmapInt(image_, 0, 0);
      canvas->restore();
      return;
    }
    // At exactly the bitmap's size no scaling is needed, so it is drawn directly.
    if (width == image_.width() && height == image_.height()) {
      canvas->DrawBitmapInt(image_, 0, 0);
      return;
    }
    // The final true asks for filtering when scaling, as the header promises.
    canvas->DrawBitmapRectToRect(image_, 0, 0, image_.width(), image_.height(), 0, 0, width,
                                 height, true);
  }

 private:
  SkBitmap image_;
  bool stretched_;
};

}  // namespace

void Painter::PaintPainterAt(int x, int y, int width, int height, gfx::Canvas* canvas,
                             Painter* painter) {
  // Only negative sizes are skipped. A 0-wide rectangle still reaches the painter.
  if (width < 0 || height < 0) return;
  canvas->save();
  canvas->TranslateInt(x, y);
  painter->Paint(width, height, canvas);
  canvas->restore();
}

Painter* Painter::CreateImagePainter(const SkBitmap& image) { return CreateImagePainter(image, true); }

Painter* Painter::CreateImagePainter(const SkBitmap& image, bool stretched) {
  return new ImagePainter(image, stretched);
}

}  // namespace views
