/*
 * The platform side of the host: it parents the hosted window to the widget's window, places it
 * with SetWindowPos, clips it with a window region, shows it, hides it and focuses it.
 * installed_clip_ records whether a region is in place; Layout and Paint read it through HasClip.
 * Attaching and detaching also tell every root view inside the hosted window which widget window
 * it now sits in.
 */
#include "views/controls/native/native_view_host_win.h"

#include <vector>

#include "platform/user/input.h"
#include "platform/gdi/region.h"
#include "platform/user/window.h"
#include "views/controls/native/native_view_host.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"
#include "views/widget/widget_win.h"

namespace views {

HWND NativeViewHostWin::WidgetWindow() const {
  Widget* widget = host_->GetWidget();
  // Null while the host is outside a widget.
  return widget ? widget->GetNativeView() : nullptr;
}

void NativeViewHostWin::NotifyRootViews(bool attached) {
  std::vector<RootView*> roots;
  GetAllRootViews(host_->native_view(), &roots);
  // Every root view found in the hosted window's tree learns the attach state and the widget's
  // window.
  for (RootView* root : roots) root->NotifyNativeViewHierarchyChanged(attached, WidgetWindow());
}

void NativeViewHostWin::OnNativeViewAttached() {
  HWND window = host_->native_view();
  // Hidden while it moves, so that nothing flashes at its old place.
  ShowWindow(window, SW_HIDE);
  // Layout then shows the window at its place through ShowAt when the view is visible.
  SetParent(window, WidgetWindow());
  host_->Layout();
  NotifyRootViews(true);
}

void NativeViewHostWin::OnNativeViewDetaching() {
  installed_clip_ = false;
  NotifyRootViews(false);
}

void NativeViewHostWin::OnAddedToWidget() {
  HWND window = host_->native_view();
  // IsWindow is false for a null window, so a host with nothing attached is skipped.
  if (!IsWindow(window)) return;
  HWND parent = WidgetWindow();
  if (GetParent(window) != parent) SetParent(window, parent);
  // The window follows the view's visibility at once, and Layout then places it.
  ShowWindow(window, host_->IsVisibleInRootView() ? SW_SHOW : SW_HIDE);
  host_->Layout();
}

void NativeViewHostWin::OnRemovedFromWidget() {
  HWND window = host_->native_view();
  if (!IsWindow(window)) return;
  ShowWindow(window, SW_HIDE);
  // A null parent takes the window out of the widget's window; the window itself is not destroyed.
  SetParent(window, nullptr);
}

void NativeViewHostWin::SetClipRect(int x, int y, int w, int h) {
  // The window takes the region and deletes it.
  HRGN region = CreateRectRgn(x, y, x + w, y + h);
  SetWindowRgn(host_->native_view(), region, TRUE);
  installed_clip_ = true;
}

void NativeViewHostWin::ClearClip() {
  SetWindowRgn(host_->native_view(), nullptr, TRUE);
  installed_clip_ = false;
}

void NativeViewHostWin::ShowAt(int x, int y, int w, int h) {
  HWND window = host_->native_view();
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  // The window is shown only if it is hidden, and neither z-order nor activation changes.
  if (!IsWindowVisible(window)) flags |= SWP_SHOWWINDOW;
  if (host_->fast_resize()) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // With fast resize, the window keeps its current size and is clipped to w by h of its own
    // area.
    SetWindowPos(window, nullptr, x, y, rect.right - rect.left, rect.bottom - rect.top, flags);
    SetClipRect(0, 0, w, h);
  } else {
    SetWindowPos(window, nullptr, x, y, w, h, flags);
  }
}

void NativeViewHostWin::HideWindow() {
  HWND window = host_->native_view();
  // A window that is already hidden is left untouched.
  if (!IsWindowVisible(window)) return;
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOOWNERZORDER);
}

void NativeViewHostWin::GiveFocus() { SetFocus(host_->native_view()); }

}  // namespace views
