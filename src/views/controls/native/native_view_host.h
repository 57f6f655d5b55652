// NativeViewHost: a view that carries a platform window inside the view
// tree. The window is kept a child of the widget's window, placed over the
// view inside its insets, shown and hidden with the view, and focused when
// the view is. The host does not own the window.
#ifndef WUZO_VIEWS_CONTROLS_NATIVE_NATIVE_VIEW_HOST_H_
#define WUZO_VIEWS_CONTROLS_NATIVE_NATIVE_VIEW_HOST_H_

#include <memory>

#include "base/gfx/size.h"
#include "platform/win_types.h"
#include "views/view.h"

namespace views {

class NativeViewHostWin;

class NativeViewHost : public View {
 public:
  static const char kViewClassName[];

  NativeViewHost();
  ~NativeViewHost() override;
  NativeViewHost(const NativeViewHost&) = delete;
  NativeViewHost& operator=(const NativeViewHost&) = delete;

  // REQUIRES: the host is in a widget, `window` is not null and no window is
  // attached yet. Hides the window, parents it to the widget's window and
  // lays it out; the host becomes the focus view unless one is set.
  void Attach(HWND window);

  HWND native_view() const { return native_view_; }
  void SetPreferredSize(const gfx::Size& size) { preferred_size_ = size; }
  // Resizing keeps the window's size and clips it instead.
  void set_fast_resize(bool fast_resize) { fast_resize_ = fast_resize; }
  bool fast_resize() const { return fast_resize_; }
  // The view that counts as focused while the hosted window has the focus.
  void set_focus_view(View* view) { focus_view_ = view; }
  View* focus_view() const { return focus_view_; }

  // View:
  gfx::Size GetPreferredSize() override;
  void Layout() override;
  void Paint(gfx::Canvas* canvas) override;
  bool HostsNativeWindow(HWND window) const override;
  const char* GetClassName() const override;
  void ViewHierarchyChanged(bool is_add, View* parent, View* child) override;
  void VisibilityChanged(View* starting_from, bool is_visible) override;
  void VisibleBoundsInRootChanged() override;
  void Focus() override;

 private:
  HWND native_view_ = nullptr;
  std::unique_ptr<NativeViewHostWin> native_wrapper_;
  gfx::Size preferred_size_;
  bool fast_resize_ = false;
  View* focus_view_ = nullptr;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_NATIVE_NATIVE_VIEW_HOST_H_
