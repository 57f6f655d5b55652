#include "views/painter.h"

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_bitmap.h"

namespace views {

namespace {

class ImagePainter : public Painter {
 public:
  explicit ImagePainter(const SkBitmap& image) : image_(image) {}

  void Paint(int width, int height, gfx::Canvas* canvas) override {
    if (image_.empty()) return;
    if (width == image_.width() && height == image_.height()) {
      canvas->DrawBitmapInt(image_, 0, 0);
      return;
    }
    canvas->DrawBitmapRectToRect(image_, 0, 0, image_.width(), image_.height(), 0, 0, width,
                                 height, true);
  }

 private:
  SkBitmap image_;
};

}  // namespace

void Painter::PaintPainterAt(int x, int y, int width, int height, gfx::Canvas* canvas,
                             Painter* painter) {
  if (width < 0 || height < 0) return;
  canvas->save();
  canvas->TranslateInt(x, y);
  painter->Paint(width, height, canvas);
  canvas->restore();
}

Painter* Painter::CreateImagePainter(const SkBitmap& image) { return new ImagePainter(image); }

}  // namespace views
