/*
 * Keeps a platform window over a view's area inside the view tree. The platform wrapper is made
 * lazily, the first time the host is added while in a widget, and every window operation goes
 * through it. Attach works only once the wrapper exists. Layout, which runs on visibility changes
 * and whenever the view's visible bounds in the root change, shows, hides, moves and clips the
 * window. Paint fills the view white only while a clip is installed.
 */
#include "views/controls/native/native_view_host.h"

#include "app/gfx/canvas.h"
#include "platform/user/window.h"
#include "views/controls/native/native_view_host_win.h"
#include "views/widget/root_view.h"
#include "views/widget/widget.h"

namespace views {

const char NativeViewHost::kViewClassName[] = "views/NativeViewHost";

// Asks for VisibleBoundsInRootChanged calls, so scrolling or moving an ancestor lays the window
// out again.
NativeViewHost::NativeViewHost() { SetNotifyWhenVisibleBoundsInRootChanges(true); }

NativeViewHost::~NativeViewHost() = default;

void NativeViewHost::Attach(HWND window) {
  // An attach does nothing for a null window, when a window is already attached, or before the
  // wrapper exists, that is, before the host has been in a widget.
  if (!window || native_view_ || !native_wrapper_) return;
  native_view_ = window;
  if (!focus_view_) focus_view_ = this;
  native_wrapper_->OnNativeViewAttached();
}

gfx::Size NativeViewHost::GetPreferredSize() { return preferred_size_; }

void NativeViewHost::Layout() {
  if (!native_view_ || !native_wrapper_) return;
  gfx::Rect visible = GetVisibleBounds();
  bool is_visible = !visible.IsEmpty();
  // When the view is partly hidden, the window is clipped to the visible part, and a clip left
  // from before is cleared once the view is wholly visible again. With fast resize this step is
  // skipped, because ShowAt installs its own clip.
  if (is_visible && !fast_resize_) {
    if (visible.width() != width() || visible.height() != height()) {
      native_wrapper_->SetClipRect(visible.x(), visible.y(), visible.width(), visible.height());
    } else if (native_wrapper_->HasClip()) {
      native_wrapper_->ClearClip();
    }
  }
  if (is_visible) {
    gfx::Insets insets = GetInsets();
    gfx::Point origin(insets.left(), insets.top());
    // The window is positioned in the widget's coordinates, starting at the top-left corner inside
    // the insets.
    ConvertPointToWidget(this, &origin);
    gfx::Rect area = GetLocalBounds(false);
    native_wrapper_->ShowAt(origin.x(), origin.y(), area.width(), area.height());
  } else {
    native_wrapper_->HideWindow();
  }
}

void NativeViewHost::Paint(gfx::Canvas* canvas) {
  // Where a clipped window leaves the view uncovered, white rather than black.
  if (native_wrapper_ && native_wrapper_->HasClip()) {
    canvas->FillRectInt(0xFFFFFFFF, 0, 0, width(), height());
  }
}

bool NativeViewHost::HostsNativeWindow(HWND window) const {
  if (window == native_view_) return true;
  if (native_view_) {
    if (Widget* widget = GetWidgetFromNativeView(native_view_)) {
      // If the hosted window is itself a widget, the question is passed to its root view, so
      // windows nested at any depth count as hosted.
      if (RootView* root = widget->GetRootView()) return root->HostsNativeWindow(window);
    }
  }
  return View::HostsNativeWindow(window);
}

const char* NativeViewHost::GetClassName() const { return kViewClassName; }

void NativeViewHost::ViewHierarchyChanged(bool is_add, View* /*parent*/, View* /*child*/) {
  if (is_add && GetWidget()) {
    // The wrapper is made on the first add that happens inside a widget and is reused after that.
    // Every add or remove with a widget reparents the window again.
    if (!native_wrapper_) native_wrapper_ = std::make_unique<NativeViewHostWin>(this);
    native_wrapper_->OnAddedToWidget();
  } else if (!is_add && native_wrapper_) {
    native_wrapper_->OnRemovedFromWidget();
  }
}

void NativeViewHost::VisibilityChanged(View* /*starting_from*/, bool /*is_visible*/) { Layout(); }

void NativeViewHost::VisibleBoundsInRootChanged() { Layout(); }

void NativeViewHost::Focus() {
  // Does nothing until a window is attached.
  if (native_wrapper_ && native_view_) native_wrapper_->GiveFocus();
}

}  // namespace views
