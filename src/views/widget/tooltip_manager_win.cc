#include "views/widget/tooltip_manager_win.h"

#include "base/gfx/point.h"
#include "base/logging.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "views/view.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"

namespace views {

namespace {

// Tells a tooltip control to hide its tip.
const UINT kTooltipPop = 0x041C;

}  // namespace

TooltipManagerWin::TooltipManagerWin(Widget* widget) : widget_(widget) {
  DCHECK(widget);
  DCHECK(widget->GetNativeView());
}

TooltipManagerWin::~TooltipManagerWin() {
  if (tooltip_hwnd_) DestroyWindow(tooltip_hwnd_);
  if (keyboard_tooltip_hwnd_) DestroyWindow(keyboard_tooltip_hwnd_);
}

LRESULT TooltipManagerWin::OnNotify(int /*control_id*/, LPARAM /*header*/, bool* handled) {
  // Only notifications of the manager's own tooltip control would be
  // answered, and no such control exists on the phone.
  *handled = false;
  return 0;
}

void TooltipManagerWin::UpdateTooltip() {
  last_view_out_of_sync_ = true;
  last_tooltip_view_ = nullptr;
  if (tooltip_hwnd_) SendMessageW(tooltip_hwnd_, kTooltipPop, 0, 0);
  tooltip_showing_ = false;
}

void TooltipManagerWin::TooltipTextChanged(View* view) {
  if (view == last_tooltip_view_) UpdateTooltipForPoint(last_mouse_x_, last_mouse_y_);
}

void TooltipManagerWin::ShowKeyboardTooltip(View* /*view*/) {}

void TooltipManagerWin::HideKeyboardTooltip() {
  if (!keyboard_tooltip_hwnd_) return;
  SendMessageW(keyboard_tooltip_hwnd_, WM_CLOSE, 0, 0);
  keyboard_tooltip_hwnd_ = nullptr;
}

void TooltipManagerWin::OnMouse(UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) {}

void TooltipManagerWin::OnMouseLeave(UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) {}

void TooltipManagerWin::ResetTooltipWindow() { tooltip_hwnd_ = nullptr; }

void TooltipManagerWin::UpdateTooltipForPoint(int x, int y) {
  RootView* root = widget_->GetRootView();
  View* view = root ? root->GetViewForPoint(gfx::Point(x, y)) : nullptr;
  if (view != last_tooltip_view_) {
    if (tooltip_hwnd_) SendMessageW(tooltip_hwnd_, kTooltipPop, 0, 0);
    tooltip_showing_ = false;
    last_tooltip_view_ = view;
    return;
  }
  if (!view) return;
  gfx::Point point(x, y);
  View::ConvertPointToView(root, view, &point);
  std::u16string text;
  if (view->GetTooltipText(point.x(), point.y(), &text) && text == tooltip_text_) return;
  if (tooltip_hwnd_) SendMessageW(tooltip_hwnd_, kTooltipPop, 0, 0);
  tooltip_showing_ = false;
}

DelayedTooltipManager::DelayedTooltipManager(Widget* widget) : TooltipManagerWin(widget) {}

DelayedTooltipManager::~DelayedTooltipManager() = default;

void DelayedTooltipManager::OnMouse(UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) {
  // The initial timer would be cancelled here; none is ever started.
}

void DelayedTooltipManager::OnMouseLeave(UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) {
  last_mouse_x_ = -1;
  last_mouse_y_ = -1;
  UpdateTooltip();
}

}  // namespace views
