// Border: what a view paints around its content; owned by the view. It
// gives the view its insets and, through GetPath, the outline the view's
// children are clipped to.
#ifndef WUZO_VIEWS_BORDER_H_
#define WUZO_VIEWS_BORDER_H_

#include "gfx_kit/sk_types.h"
#include "views/insets.h"

class SkPath;

namespace gfx {
class Canvas;
}

namespace views {

class View;

class Border {
 public:
  Border() = default;
  virtual ~Border() = default;

  Border(const Border&) = delete;
  Border& operator=(const Border&) = delete;

  static Border* CreateEmptyBorder(int top, int left, int bottom, int right);
  // A one-pixel line per side; a side's inset is 1 only when its colour is
  // not fully transparent.
  static Border* CreateSidedBorder(SkColor top, SkColor left, SkColor bottom, SkColor right);
  // A grey anti-aliased rounded outline; the view's background and children
  // are clipped to the rounded inside.
  static Border* CreateRoundedBorder();
  // The rounded clip alone, drawing nothing.
  static Border* CreateRoundedClipBorder();

  virtual void Paint(const View& view, gfx::Canvas* canvas) const = 0;
  virtual void GetInsets(gfx::Insets* insets) const = 0;
  // The rectangle inside the insets, as a closed path.
  virtual void GetPath(SkPath* path, const View& view) const;
};

}  // namespace views

#endif  // WUZO_VIEWS_BORDER_H_
