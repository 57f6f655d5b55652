// TooltipManager: what a widget and its views tell the widget's tooltip
// support as the pointer and the tooltip texts change, and the rules that
// fit a tooltip text to the screen. No tooltip is ever displayed on the
// phone. UI thread only.
#ifndef WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_H_
#define WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_H_

#include <string>

#include "platform/win_types.h"

namespace gfx {
class Font;
}

namespace views {

class View;

class TooltipManager {
 public:
  // At most this many characters and lines are kept of a tooltip text.
  static const int kMaxTooltipLength = 1024;
  static const int kMaxLines = 6;

  virtual ~TooltipManager() = default;

  // Forgets the view under the pointer and hides the tooltip.
  virtual void UpdateTooltip() = 0;
  virtual void TooltipTextChanged(View* view) = 0;
  virtual void ShowKeyboardTooltip(View* view) = 0;
  virtual void HideKeyboardTooltip() = 0;
  // Mouse messages of the widget.
  virtual void OnMouse(UINT message, WPARAM wparam, LPARAM lparam) = 0;
  virtual void OnMouseLeave(UINT message, WPARAM wparam, LPARAM lparam) = 0;
  virtual void ResetTooltipWindow() = 0;

  // "\r\n".
  static const std::u16string& GetLineSeparator();
  static const gfx::Font& GetDefaultFont();
  // The widest tooltip at screen point (x, y): the nearest monitor's width
  // less 30, or 800 without a monitor.
  static int GetMaxWidth(int x, int y);
  // Cuts `text` to 1024 characters and 6 lines, shortens each line to the
  // maximum width with a trailing ellipsis and joins them with "\r\n".
  // `width` is the widest line's width, `line_count` the number of lines.
  static void TrimTooltipToFit(std::u16string* text, int* width, int* line_count, int x, int y);
};

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_H_
