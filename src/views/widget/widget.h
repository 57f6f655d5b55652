// Widget: the native window that hosts a tree of views, as views, the focus
// manager and screens see it. The window layer implements it.
#ifndef WUZO_VIEWS_WIDGET_WIDGET_H_
#define WUZO_VIEWS_WIDGET_WIDGET_H_

#include "base/gfx/point.h"
#include "base/gfx/rect.h"
#include "platform/win_types.h"

namespace views {

class FocusManager;
class RootView;
class TooltipManager;
class View;
class Window;

class Widget {
 public:
  virtual ~Widget() = default;

  virtual void Init(HWND parent, const gfx::Rect& bounds) = 0;
  virtual void SetContentsView(View* view) = 0;
  // The window rectangle with `including_frame`, else the client area, both
  // in screen coordinates.
  virtual void GetBounds(gfx::Rect* out, bool including_frame) const = 0;
  virtual void SetBounds(const gfx::Rect& bounds) = 0;
  virtual void Close() = 0;
  virtual void CloseNow() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual HWND GetNativeView() const = 0;
  // Redraws `update_rect` of the root view synchronously.
  virtual void PaintNow(const gfx::Rect& update_rect) = 0;
  virtual RootView* GetRootView() = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsActive() const = 0;
  // Makes `view` the pressed handler and presses the left button at `point`
  // (view coordinates) as the user would.
  virtual void GenerateMousePressedForView(View* view, const gfx::Point& point) = 0;
  virtual TooltipManager* GetTooltipManager() = 0;
  virtual Window* GetWindow() = 0;
  virtual FocusManager* GetFocusManager() = 0;
};

// The widget kept in the window's "__VIEWS_WIDGET__" property; null when the
// window does not exist or has none.
Widget* GetWidgetFromNativeView(HWND window);

// The window property that holds a window's Widget.
extern const char16_t kWidgetKey[];

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_WIDGET_H_
