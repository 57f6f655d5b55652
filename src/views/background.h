// Background: what a view paints behind its content; owned by the view.
// Kinds: a solid colour, three nine-image frames whose images come from the
// theme pack when the background is made, and one built on a Painter.
#ifndef WUZO_VIEWS_BACKGROUND_H_
#define WUZO_VIEWS_BACKGROUND_H_

#include "gfx_kit/sk_types.h"
#include "platform/win_types.h"

namespace gfx {
class Canvas;
}

namespace views {

class Painter;
class View;

class Background {
 public:
  Background() = default;
  virtual ~Background();

  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  static Background* CreateSolidBackground(SkColor color);
  static Background* CreateSolidBackground(int r, int g, int b) {
    return CreateSolidBackground(SkColorSetRGB(r, g, b));
  }
  // Each takes its nine themed images (app/themed_images.h) now; while one is
  // missing the background paints nothing.
  static Background* CreateInputBoxBackground();
  static Background* CreatePopBackground();
  static Background* CreateSearchBoxBackground();
  // Paints `painter` over the whole view; deletes it when `owns_painter`.
  static Background* CreateBackgroundFromPainter(bool owns_painter, Painter* painter);

  virtual void Paint(gfx::Canvas* canvas, View* view) const = 0;

  // Remembers the colour and makes a platform brush of it for native
  // controls that paint with the view's background.
  void SetNativeControlColor(SkColor color);
  SkColor get_color() const { return color_; }
  HBRUSH GetNativeControlBrush() const { return native_control_brush_; }

 private:
  SkColor color_ = 0xFFFFFFFF;
  HBRUSH native_control_brush_ = nullptr;
};

}  // namespace views

#endif  // WUZO_VIEWS_BACKGROUND_H_
