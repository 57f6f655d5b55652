// TooltipManagerWin: a widget's tooltip manager on the phone, which has no
// tooltip control in its windows. It keeps the view under the last pointer
// position and that view's text, and never shows anything.
// DelayedTooltipManager would delay the first display with a timer.
// UI thread only.
#ifndef WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_WIN_H_
#define WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_WIN_H_

#include <string>

#include "views/widget/tooltip_manager.h"

namespace views {

class Widget;

class TooltipManagerWin : public TooltipManager {
 public:
  // REQUIRES: `widget` has its window. Not owned.
  explicit TooltipManagerWin(Widget* widget);
  ~TooltipManagerWin() override;

  // A WM_NOTIFY of the widget (`header` its lParam): answers 0, with `handled` false unless the
  // notification comes from the manager's own tooltip control (none here).
  LRESULT OnNotify(int control_id, LPARAM header, bool* handled);

  // TooltipManager:
  void UpdateTooltip() override;
  void TooltipTextChanged(View* view) override;
  void ShowKeyboardTooltip(View* view) override;
  void HideKeyboardTooltip() override;
  void OnMouse(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnMouseLeave(UINT message, WPARAM wparam, LPARAM lparam) override;
  void ResetTooltipWindow() override;

  View* last_tooltip_view() const { return last_tooltip_view_; }

 protected:
  // Follows the view under (x, y), root view coordinates.
  void UpdateTooltipForPoint(int x, int y);

  Widget* widget_;
  HWND tooltip_hwnd_ = nullptr;
  int last_mouse_x_ = -1;
  int last_mouse_y_ = -1;

 private:
  bool tooltip_showing_ = false;
  View* last_tooltip_view_ = nullptr;
  bool last_view_out_of_sync_ = false;
  std::u16string tooltip_text_;
  HWND keyboard_tooltip_hwnd_ = nullptr;
};

class DelayedTooltipManager : public TooltipManagerWin {
 public:
  explicit DelayedTooltipManager(Widget* widget);
  ~DelayedTooltipManager() override;

  // TooltipManager:
  void OnMouse(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnMouseLeave(UINT message, WPARAM wparam, LPARAM lparam) override;
  void ResetTooltipWindow() override {}
};

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_WIN_H_
