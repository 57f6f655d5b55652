/*
 * Implements the two-layer window tree and the base for frame views. NonClientView owns its frame
 * view through frame_view_ and keeps it as child 0, with the client view as child 1. Both are
 * attached when this view joins a tree, or at once by SetFrameView if it already has a parent.
 * Most window queries are forwarded to the frame view, so one must be set before they are called.
 * Layout sizes the frame to this view, then places the client view where the frame says.
 * NativeFrameView gets window bounds from the platform's AdjustWindowRectEx.
 */
#include "views/window/non_client_view.h"

#include <algorithm>

#include "platform/user/window.h"
#include "views/window/client_view.h"
#include "views/window/window.h"
#include "views/window/window_win.h"

namespace views {

namespace {

const int kRoleWindow = 13;
const int kFrameViewIndex = 0;
const int kClientViewIndex = 1;

}  // namespace

NonClientFrameView::NonClientFrameView() = default;

NonClientFrameView::~NonClientFrameView() = default;

// The point is in this view's coordinates but the client's bounds are in the parent's. They agree
// because LayoutFrameView puts the frame at (0, 0).
bool NonClientFrameView::HitTest(const gfx::Point& point) const {
  auto* parent = static_cast<NonClientView*>(GetParent());
  if (!parent || !parent->client_view()) return View::HitTest(point);
  return !parent->client_view()->GetBounds().Contains(point.x(), point.y());
}

int NonClientFrameView::GetHTComponentForFrame(const gfx::Point& point,
                                               int top_resize_border_height,
                                               int resize_border_thickness,
                                               int top_resize_corner_height,
                                               int resize_corner_width, bool can_resize) const {
  const int x = point.x();
  const int y = point.y();
  const int w = width();
  const int h = height();
  int component;
  // Side columns are tested before the top and bottom rows. So a corner in a side column is
  // decided by top_resize_corner_height, and one in a top or bottom row by resize_corner_width. On
  // 200x300 with thickness 5, top border 4 and corners 16, (198, 10) gives HTTOPRIGHT from the
  // right column and (100, 2) gives HTTOP.
  if (x < resize_border_thickness) {
    component = y < top_resize_corner_height            ? HTTOPLEFT
                : y >= h - resize_border_thickness ? HTBOTTOMLEFT
                                                        : HTLEFT;
  } else if (x >= w - resize_border_thickness) {
    component = y < top_resize_corner_height            ? HTTOPRIGHT
                : y >= h - resize_border_thickness ? HTBOTTOMRIGHT
                                                        : HTRIGHT;
  } else if (y < top_resize_border_height) {
    component = x < resize_corner_width       ? HTTOPLEFT
                : x < w - resize_corner_width ? HTTOP
                                              : HTTOPRIGHT;
  } else if (y >= h - resize_border_thickness) {
    component = x < resize_corner_width       ? HTBOTTOMLEFT
                : x < w - resize_corner_width ? HTBOTTOM
                                              : HTBOTTOMRIGHT;
  } else {
    // Interior points give HTNOWHERE even when can_resize is false.
    return HTNOWHERE;
  }
  return can_resize ? component : HTBORDER;
}

NonClientView::NonClientView(Window* window) : window_(window) {}

NonClientView::~NonClientView() {
  // The frame view is ours, not the tree's: take it out before the children go.
  if (frame_view_ && frame_view_->GetParent() == this) RemoveChildView(frame_view_.get());
}

void NonClientView::SetFrameView(NonClientFrameView* frame_view) {
  // Without this check, reset would delete the very view being installed.
  if (frame_view == frame_view_.get()) return;
  frame_view->SetParentOwned(false);
  // The old frame leaves the tree before reset deletes it.
  if (frame_view_ && frame_view_->GetParent() == this) RemoveChildView(frame_view_.get());
  frame_view_.reset(frame_view);
  // With no parent yet, ViewHierarchyChanged attaches the frame later.
  if (GetParent()) AddChildViewAt(kFrameViewIndex, frame_view_.get());
}

bool NonClientView::CanClose() const { return client_view_->CanClose(); }

void NonClientView::WindowClosing() { client_view_->WindowClosing(); }

// A frame view's forced choice wins over the window's; with no frame view, the window decides.
bool NonClientView::UseNativeFrame() const {
  if (frame_view_) {
    if (frame_view_->AlwaysUseNativeFrame()) return true;
    if (frame_view_->AlwaysUseCustomFrame()) return false;
  }
  return window_->ShouldUseNativeFrame();
}

// Disabling inactive rendering makes the frame paint as active. Enabling it again schedules a full
// repaint so the real state shows.
void NonClientView::DisableInactiveRendering(bool disable) {
  frame_view_->set_paint_as_active(disable);
  if (!disable) frame_view_->SchedulePaintAll();
}

gfx::Rect NonClientView::GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const {
  return frame_view_->GetWindowBoundsForClientBounds(client_bounds);
}

int NonClientView::NonClientHitTest(const gfx::Point& point) {
  return frame_view_->NonClientHitTest(point);
}

void NonClientView::GetWindowMask(const gfx::Size& size, SkPath* window_mask) {
  frame_view_->GetWindowMask(size, window_mask);
}

void NonClientView::EnableClose(bool enable) { frame_view_->EnableClose(enable); }

void NonClientView::ResetWindowControls() { frame_view_->ResetWindowControls(); }

void NonClientView::LayoutFrameView() {
  frame_view_->SetBounds(0, 0, width(), height());
  frame_view_->Layout();
}

gfx::Size NonClientView::GetPreferredSize() {
  gfx::Size client = client_view_->GetPreferredSize();
  return GetWindowBoundsForClientBounds(gfx::Rect(0, 0, client.width(), client.height())).size();
}

gfx::Size NonClientView::GetMinimumSize() { return frame_view_->GetMinimumSize(); }

// The frame is laid out first so GetBoundsForClientView reflects the new size; the client view
// then takes those bounds.
void NonClientView::Layout() {
  LayoutFrameView();
  client_view_->SetBoundsRect(frame_view_->GetBoundsForClientView());
  client_view_->Layout();
}

// The frame gets the first chance. The point is converted to its coordinates, and if the frame
// claims it (outside the client), the search goes down into the frame's children, such as the
// caption buttons.
View* NonClientView::GetViewForPoint(const gfx::Point& point) {
  if (frame_view_ && frame_view_->GetParent() == this) {
    gfx::Point frame_point(point);
    View::ConvertPointToView(this, frame_view_.get(), &frame_point);
    if (frame_view_->HitTest(frame_point)) return frame_view_->GetViewForPoint(frame_point);
  }
  return View::GetViewForPoint(point);
}

// Still writes the empty string, but reports false when no name has been set.
bool NonClientView::GetAccessibleName(std::u16string* name) {
  *name = accessible_name_;
  return !accessible_name_.empty();
}

void NonClientView::SetAccessibleName(const std::u16string& name) { accessible_name_ = name; }

bool NonClientView::GetAccessibleRole(int* role) {
  *role = kRoleWindow;
  return true;
}

void NonClientView::ViewHierarchyChanged(bool is_add, View* /*parent*/, View* child) {
  if (!is_add || child != this) return;
  // A frame that is already a child here is not added again.
  if (frame_view_ && frame_view_->GetParent() != this)
    AddChildViewAt(kFrameViewIndex, frame_view_.get());
  if (client_view_ && client_view_->GetParent() != this)
    AddChildViewAt(std::min(kClientViewIndex, GetChildViewCount()), client_view_);
}

NativeFrameView::NativeFrameView(WindowWin* frame) : frame_(frame) {}

NativeFrameView::~NativeFrameView() = default;

gfx::Rect NativeFrameView::GetBoundsForClientView() const {
  return gfx::Rect(0, 0, width(), height());
}

// Grows the rect by the native window's current style and extended style, with no menu bar. The
// result follows whatever styles frame_'s window has at call time.
gfx::Rect NativeFrameView::GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const {
  RECT rect = client_bounds.ToRECT();
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(frame_->GetNativeView(), GWL_STYLE)),
                     FALSE,
                     static_cast<DWORD>(GetWindowLongW(frame_->GetNativeView(), GWL_EXSTYLE)));
  return gfx::Rect(rect);
}

int NativeFrameView::NonClientHitTest(const gfx::Point& point) {
  // Only HTCLIENT or HTNOWHERE can come back; no frame area is reported here.
  return frame_->GetClientView()->NonClientHitTest(point);
}

}  // namespace views
