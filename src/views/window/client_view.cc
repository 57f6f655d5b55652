/*
 * Holds one contents view and stretches it over its own bounds, sends window closing on to the
 * window's delegate, and reports HTCLIENT for points inside itself.
 */
#include "views/window/client_view.h"

#include "views/window/non_client_view.h"
#include "views/window/window.h"
#include "views/window/window_delegate.h"

namespace views {

ClientView::ClientView(Window* window, View* contents_view)
    : window_(window), contents_view_(contents_view) {}

ClientView::~ClientView() = default;

void ClientView::WindowClosing() {
  if (WindowDelegate* delegate = window_->GetDelegate()) delegate->WindowClosing();
}

int ClientView::NonClientHitTest(const gfx::Point& point) {
  return GetBounds().Contains(point.x(), point.y()) ? HTCLIENT : HTNOWHERE;
}

gfx::Size ClientView::GetPreferredSize() {
  return contents_view_ ? contents_view_->GetPreferredSize() : gfx::Size();
}

void ClientView::Layout() {
  if (contents_view_) contents_view_->SetBounds(0, 0, width(), height());
}

// The contents view is attached only when this view itself joins a tree, and only if it has not
// already been added here.
void ClientView::ViewHierarchyChanged(bool is_add, View* /*parent*/, View* child) {
  if (is_add && child == this && contents_view_ && contents_view_->GetParent() != this)
    AddChildView(contents_view_);
}

}  // namespace views
