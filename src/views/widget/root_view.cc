/*
 * Sits at the top of a widget's view tree and turns window input and paint requests into calls on
 * the views below. Repaint requests merge into one invalid rectangle, painted either by a posted
 * PaintTask or during WM_PAINT through CanvasPaint; ClearPaintRect resets that state after each
 * paint. A mouse press goes to the view under the pointer and then its ancestors; the view that
 * takes it becomes mouse_pressed_handler_ and receives the following drags and the release. Keys
 * and wheel events climb from the focused view, and focus traversal walks the tree in pre-order or
 * its reverse. ViewHierarchyChanged drops stored handler, focus and drag pointers to views leaving
 * the tree.
 */
#include "views/widget/root_view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "platform/user/window.h"
#include "views/fill_layout.h"
#include "views/focus/view_storage.h"
#include "views/widget/canvas_paint.h"
#include "views/widget/widget.h"

namespace views {

namespace {

const int kKeyCodeApps = 0x5D;
const int kKeyCodeF10 = 0x79;

}  // namespace

// The posted paint. The loop owns it; the root view keeps a pointer only to
// cancel it, which leaves the task with nothing to do.
class PaintTask : public base::Task {
 public:
  explicit PaintTask(RootView* target) : root_(target) {}

  void Cancel() { root_ = nullptr; }

  void Run() override {
    if (root_) root_->PaintNow();
  }

 private:
  RootView* root_;
};

const char RootView::kViewClassName[] = "views/RootView";

RootView::RootView(Widget* widget) : widget_(widget) {}

RootView::~RootView() {
  // Children are removed while the root is still whole, so their removal notifications still reach
  // it. Cancelling the task keeps a queued paint from calling into the deleted root.
  if (GetChildViewCount() > 0) RemoveAllChildViews(true);
  if (pending_paint_task_) pending_paint_task_->Cancel();
}

bool RootView::IsVisibleInRootView() const { return IsVisible(); }

// The rectangle is ignored: the whole root is repainted.
void RootView::SchedulePaintXYWH(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {
  SchedulePaint(gfx::Rect(0, 0, width(), height()), false);
}

void RootView::SchedulePaintAll() { SchedulePaint(gfx::Rect(0, 0, width(), height()), false); }

void RootView::SchedulePaintRect(const gfx::Rect& rect, bool urgent) { SchedulePaint(rect, urgent); }

// Painting ------------------------------------------------------------------

void RootView::SchedulePaint(const gfx::Rect& rect, bool urgent) {
  // Requests accumulate as a bounding union: (0,0,10,10) then (20,0,5,5) give (0,0,25,10).
  if (invalid_rect_.IsEmpty())
    invalid_rect_ = rect;
  else
    invalid_rect_ = invalid_rect_.Union(rect);

  // Urgent requests post no task. The flag stays set until ClearPaintRect, so later ordinary
  // requests skip the task too.
  if (urgent || invalid_rect_urgent_) {
    invalid_rect_urgent_ = true;
    return;
  }
  // At most one task is queued; further requests only widen the rectangle.
  if (!pending_paint_task_) {
    pending_paint_task_ = new PaintTask(this);
    base::MessageLoop::current()->PostTask(
        base::Location("views::RootView::SchedulePaint", "views/widget/root_view", 130),
        pending_paint_task_);
  }
  paint_task_needed_ = true;
}

// Dropping the pointer lets the next SchedulePaint post a fresh task. Painting happens only when
// an ordinary request set paint_task_needed_.
void RootView::PaintNow() {
  if (pending_paint_task_) {
    pending_paint_task_->Cancel();
    pending_paint_task_ = nullptr;
  }
  if (paint_task_needed_ && widget_) widget_->PaintNow(invalid_rect_);
}

bool RootView::NeedsPainting(bool urgent_only) {
  // Nothing to paint when the rectangle is empty; with urgent_only, only an urgent request counts.
  if (invalid_rect_.IsEmpty()) return false;
  return urgent_only ? invalid_rect_urgent_ : true;
}

// Clips to the root's own bounds: on a 100 by 50 root, (90,40,20,20) becomes (90,40,10,10).
gfx::Rect RootView::GetConstrainedPaintRect() {
  if (invalid_rect_.IsEmpty()) return invalid_rect_;
  return invalid_rect_.Intersect(GetLocalBounds(true));
}

void RootView::ClearPaintRect() {
  invalid_rect_ = gfx::Rect();
  invalid_rect_urgent_ = false;
  paint_task_needed_ = false;
}

void RootView::ProcessPaint(gfx::Canvas* canvas) {
  // Stores the clipped rectangle so that the clip and the final reset use the same area.
  invalid_rect_ = GetConstrainedPaintRect();
  if (invalid_rect_.IsEmpty()) return;
  // The canvas is cleared to transparent before the views draw.
  canvas->drawColor(0xFF000000, SkXfermode::kClear_Mode);
  canvas->save();
  // The clip is shifted by the root's own position.
  canvas->ClipRectInt(invalid_rect_.x() + x(), invalid_rect_.y() + y(), invalid_rect_.width(),
                      invalid_rect_.height());
  View::ProcessPaint(canvas);
  canvas->restore();
  // Resets the rectangle, the urgent flag and the task flag together.
  ClearPaintRect();
}

void RootView::OnPaint(HWND window) {
  // Pending invalid area is added to the window's update region first, so the BeginPaint inside
  // CanvasPaint covers it.
  gfx::Rect pending = GetConstrainedPaintRect();
  if (!pending.IsEmpty()) {
    RECT rect = pending.ToRECT();
    InvalidateRect(window, &rect, FALSE);
  }
  CanvasPaint canvas(window);
  if (canvas.IsEmpty()) return;
  // The window's paint rectangle is merged into invalid_rect_, so areas the system invalidated get
  // painted as well.
  SchedulePaintRect(gfx::Rect(canvas.paintStruct().rcPaint), false);
  if (NeedsPainting(false)) ProcessPaint(&canvas);
}

// Accessibility ---------------------------------------------------------------

bool RootView::GetAccessibleName(std::u16string* name) {
  *name = accessible_name_;
  // False when no name was set.
  return !accessible_name_.empty();
}

void RootView::SetAccessibleName(const std::u16string& name) { accessible_name_ = name; }

bool RootView::GetAccessibleRole(int* role) {
  *role = 0;
  return true;
}

const char* RootView::GetClassName() const { return kViewClassName; }

// Mouse ---------------------------------------------------------------------

bool RootView::OnMousePressed(const MouseEvent& e) {
  // A non-client press that is not a double click is left unhandled and forgets the last click
  // handler.
  if ((e.GetFlags() & Event::EF_IS_NON_CLIENT) && !(e.GetFlags() & Event::EF_IS_DOUBLE_CLICK)) {
    last_click_handler_ = nullptr;
    return false;
  }
  scrolling_ = false;
  UpdateCursor(e);
  last_mouse_event_flags_ = e.GetFlags();
  last_mouse_event_x_ = e.x();
  last_mouse_event_y_ = e.y();

  // A handler already set, for example by SetMouseHandler, takes the press directly, and the press
  // counts as handled.
  if (mouse_pressed_handler_) {
    MouseEvent converted(e, this, mouse_pressed_handler_);
    drag_info_.Reset();
    mouse_pressed_handler_->ProcessMousePressed(converted, &drag_info_);
    return true;
  }

  // Ancestors of the hit view, not counting the root, that want descendant mouse events see the
  // press. They are listed deepest first for the later drags and release.
  global_mouse_views_.clear();
  for (View* v = GetViewForPoint(e.location()); v && v != this; v = v->GetParent()) {
    if (!v->WantsDescendantMouse()) continue;
    v->OnGlobalMousePressed(MouseEvent(e, this, v));
    global_mouse_views_.push_back(v);
  }

  bool hit_disabled_view = false;
  // Offers the press to the hit view and then each ancestor until one handles it; a disabled view
  // ends the walk and swallows the press.
  for (mouse_pressed_handler_ = GetViewForPoint(e.location());
       mouse_pressed_handler_ && mouse_pressed_handler_ != this;
       mouse_pressed_handler_ = mouse_pressed_handler_->GetParent()) {
    if (!mouse_pressed_handler_->IsEnabled()) {
      hit_disabled_view = true;
      break;
    }
    MouseEvent converted(e, this, mouse_pressed_handler_);
    // The double-click flag is kept only for the view that handled the previous click, so a second
    // click landing on another view arrives as a single click.
    if (mouse_pressed_handler_ != last_click_handler_)
      converted.set_flags(converted.GetFlags() & ~Event::EF_IS_DOUBLE_CLICK);
    drag_info_.Reset();
    View* candidate = mouse_pressed_handler_;
    bool handled = candidate->ProcessMousePressed(converted, &drag_info_);
    // The candidate left the tree while it handled the press.
    if (!mouse_pressed_handler_) break;
    if (handled) {
      last_click_handler_ = candidate;
      return true;
    }
  }

  mouse_pressed_handler_ = nullptr;
  bool handled = false;
  if (last_click_handler_ && (e.GetFlags() & Event::EF_IS_DOUBLE_CLICK)) handled = true;
  last_click_handler_ = nullptr;
  // Reported handled when a disabled view was hit, a double click followed a handled click, or a
  // global mouse view saw the press.
  return hit_disabled_view || handled || !global_mouse_views_.empty();
}

bool RootView::OnMouseDragged(const MouseEvent& e) {
  UpdateCursor(e);
  // Indexed on the live list: a view removed from the tree meanwhile leaves
  // it (ViewHierarchyChanged) and is not called.
  for (size_t i = 0; i < global_mouse_views_.size(); ++i) {
    View* v = global_mouse_views_[i];
    v->OnGlobalMouseDragged(MouseEvent(e, this, v));
  }

  // Only the view that took the press receives drags.
  if (!mouse_pressed_handler_) return false;
  last_mouse_event_flags_ = e.GetFlags();
  last_mouse_event_x_ = e.x();
  last_mouse_event_y_ = e.y();
  gfx::Point p = ConvertPointToMouseHandler(e.location());
  // Rebuilt with the point in the handler's coordinates.
  MouseEvent dragged(e.GetType(), p.x(), p.y(), e.GetFlags());
  return mouse_pressed_handler_->ProcessMouseDragged(dragged, &drag_info_);
}

void RootView::OnMouseReleased(const MouseEvent& e, bool canceled) {
  UpdateCursor(e);
  for (size_t i = 0; i < global_mouse_views_.size(); ++i) {
    View* v = global_mouse_views_[i];
    v->OnGlobalMouseReleased(MouseEvent(e, this, v));
  }
  global_mouse_views_.clear();

  if (!mouse_pressed_handler_) return;
  gfx::Point p = ConvertPointToMouseHandler(e.location());
  // Both fields are reset before the call, since this root may not exist after it.
  View* handler = mouse_pressed_handler_;
  mouse_pressed_handler_ = nullptr;
  explicit_mouse_handler_ = false;
  // The handler may delete this root view; nothing of it is used below.
  handler->ProcessMouseReleased(MouseEvent(e.GetType(), p.x(), p.y(), e.GetFlags()), canceled);
}

// An explicit handler may sit in another widget: the point goes to screen coordinates, then into
// the handler's own if it has a widget, else it stays in screen coordinates. A handler found by
// hit testing is reached by a direct conversion from the root.
gfx::Point RootView::ConvertPointToMouseHandler(const gfx::Point& point) {
  gfx::Point p(point);
  if (explicit_mouse_handler_) {
    View::ConvertPointToScreen(this, &p);
    if (mouse_pressed_handler_->GetWidget())
      View::ConvertPointToView(nullptr, mouse_pressed_handler_, &p);
  } else {
    View::ConvertPointToView(this, mouse_pressed_handler_, &p);
  }
  return p;
}

void RootView::SetMouseHandler(View* new_mouse_handler) {
  // An explicit handler is kept when it leaves this tree (ViewHierarchyChanged skips it), and
  // passing nullptr clears both fields.
  explicit_mouse_handler_ = new_mouse_handler != nullptr;
  mouse_pressed_handler_ = new_mouse_handler;
}

void RootView::ProcessMouseDragCanceled() {
  // Synthesizes a canceled release at the last press or drag position with its flags, so the
  // handler and global mouse views see the drag end.
  if (!mouse_pressed_handler_) return;
  MouseEvent released(Event::ET_MOUSE_RELEASED, last_mouse_event_x_, last_mouse_event_y_,
                      last_mouse_event_flags_);
  OnMouseReleased(released, true);
}

void RootView::OnMouseMoved(const MouseEvent& e) {
  // Disabled views pass the move to their nearest enabled ancestor.
  View* v = GetViewForPoint(e.location());
  while (v && !v->IsEnabled()) v = v->GetParent();
  if (v && v != this) {
    // A change of view sends exit to the old one before enter to the new; exit events carry zero
    // coordinates.
    if (v != mouse_move_handler_) {
      if (mouse_move_handler_)
        mouse_move_handler_->OnMouseExited(MouseEvent(Event::ET_MOUSE_EXITED, 0, 0, 0));
      mouse_move_handler_ = v;
      mouse_move_handler_->OnMouseEntered(
          MouseEvent(Event::ET_MOUSE_ENTERED, this, mouse_move_handler_, e.location(), 0));
    }
    MouseEvent moved(Event::ET_MOUSE_MOVED, this, mouse_move_handler_, e.location(), 0);
    mouse_move_handler_->OnMouseMoved(moved);
    SetActiveCursor(
        mouse_move_handler_->GetCursorForPoint(Event::ET_MOUSE_MOVED, moved.x(), moved.y()));
  } else if (mouse_move_handler_) {
    // Over the root alone, or with no enabled view, the old handler is exited and the cursor
    // restored.
    mouse_move_handler_->OnMouseExited(MouseEvent(Event::ET_MOUSE_EXITED, 0, 0, 0));
    mouse_move_handler_ = nullptr;
    SetActiveCursor(nullptr);
  }
}

void RootView::ProcessMouseExited() {
  // A second call does nothing, since the handler is already cleared.
  if (!mouse_move_handler_) return;
  mouse_move_handler_->OnMouseExited(MouseEvent(Event::ET_MOUSE_EXITED, 0, 0, 0));
  mouse_move_handler_ = nullptr;
}

// Asks the view under the pointer, in its own coordinates, for a cursor; over the root itself the
// previous cursor is restored.
void RootView::UpdateCursor(const MouseEvent& e) {
  View* v = GetViewForPoint(e.location());
  if (v && v != this) {
    gfx::Point p(e.location());
    View::ConvertPointToView(this, v, &p);
    SetActiveCursor(v->GetCursorForPoint(e.GetType(), p.x(), p.y()));
  } else {
    SetActiveCursor(nullptr);
  }
}

void RootView::SetActiveCursor(HCURSOR cursor) {
  // previous_cursor_ keeps the cursor that SetCursor replaced, and a null cursor puts it back
  // once.
  if (cursor) {
    previous_cursor_ = ::SetCursor(cursor);
  } else if (previous_cursor_) {
    ::SetCursor(previous_cursor_);
    previous_cursor_ = nullptr;
  }
}

bool RootView::ProcessMouseWheelEvent(const MouseWheelEvent& e) {
  // Offered to the focused view and then its ancestors; without focus the wheel event is
  // unhandled.
  for (View* v = GetFocusedView(); v && v != this; v = v->GetParent()) {
    if (v->OnMouseWheel(e)) return true;
  }
  return false;
}

// Keys and focus --------------------------------------------------------------

bool RootView::ProcessKeyEvent(const KeyEvent& event) {
  View* v = GetFocusedView();
  if (!v) {
    // With no usable focus, the view at the root's centre, or its nearest focusable ancestor, is
    // focused first.
    v = GetViewForPoint(gfx::Point(width() / 2, height() / 2));
    while (v && !v->IsFocusable()) v = v->GetParent();
    FocusManager* focus_manager = GetFocusManager();
    if (!v || !focus_manager) return false;
    focus_manager->SetFocusedView(v);
    // Read back through GetFocusedView, which rejects views that are hidden, sized zero or outside
    // the root.
    v = GetFocusedView();
    if (!v) return false;
  }

  // The Apps key, or Shift with F10, opens the focused view's context menu at its keyboard
  // location, with the gesture flag false.
  if (v->IsEnabled() && (event.GetKeyCode() == kKeyCodeApps ||
                         (event.GetKeyCode() == kKeyCodeF10 && event.IsShiftDown()))) {
    gfx::Point location = v->GetKeyboardContextMenuLocation();
    v->ShowContextMenu(location.x(), location.y(), false);
    return true;
  }

  for (; v && v != this; v = v->GetParent()) {
    // Presses and releases climb from the focused view until one consumes them.
    bool consumed = event.GetType() == Event::ET_KEY_PRESSED ? v->OnKeyPressed(event)
                                                               : v->OnKeyReleased(event);
    if (consumed) return true;
  }
  return false;
}

View* RootView::GetFocusedView() {
  FocusManager* focus_manager = GetFocusManager();
  if (!focus_manager) return nullptr;
  View* view = focus_manager->GetFocusedView();
  // Only a view of this tree counts.
  if (!view || view->GetRootView() != this) return nullptr;
  if (view->width() == 0 || view->height() == 0 || !view->IsVisible()) return nullptr;
  gfx::Point top_left(view->x(), view->y());
  gfx::Point bottom_right(view->x() + view->width(), view->y() + view->height());
  // Converting both corners from the parent gives the view's rectangle in root coordinates. If it
  // misses the root bounds, the view is treated as unfocused.
  View::ConvertPointToView(view->GetParent(), this, &top_left);
  View::ConvertPointToView(view->GetParent(), this, &bottom_right);
  gfx::Rect in_root(top_left.x(), top_left.y(), bottom_right.x() - top_left.x(),
                    bottom_right.y() - top_left.y());
  if (!in_root.Intersects(GetBounds())) return nullptr;
  return view;
}

void RootView::FocusView(View* view) {
  // Re-focusing the current view is skipped.
  if (view == GetFocusedView()) return;
  if (FocusManager* focus_manager = GetFocusManager()) focus_manager->SetFocusedView(view);
}

void RootView::SetContentsView(View* contents_view) {
  // FillLayout makes the single contents view fill the root; any previous contents are removed
  // first.
  SetLayoutManager(new FillLayout);
  if (GetChildViewCount() > 0) RemoveAllChildViews(true);
  AddChildView(contents_view);
  Layout();
}

void RootView::ViewHierarchyChanged(bool is_add, View* parent, View* child) {
  // Only removals matter. The mouse handlers, focus, drag view, global mouse list and last click
  // handler let go of the removed child, but an explicit mouse handler is kept.
  if (is_add) return;
  if (child == mouse_pressed_handler_ && !explicit_mouse_handler_) mouse_pressed_handler_ = nullptr;
  if (child == mouse_move_handler_) mouse_move_handler_ = nullptr;
  if (child == GetFocusedView()) FocusView(nullptr);
  if (child == drag_view_) drag_view_ = nullptr;
  // A removed view must not stay among the global mouse views either.
  global_mouse_views_.erase(
      std::remove(global_mouse_views_.begin(), global_mouse_views_.end(), child),
      global_mouse_views_.end());
  if (child == last_click_handler_) last_click_handler_ = nullptr;
  // The widget's focus manager and the shared ViewStorage also forget the view.
  if (widget_) {
    if (FocusManager* focus_manager = widget_->GetFocusManager())
      focus_manager->ViewRemoved(parent, child);
  }
  ViewStorage::GetSharedInstance()->ViewRemoved(parent, child);
}

void RootView::SetFocusTraversableParent(FocusTraversable* focus_traversable) {
  focus_traversable_parent_ = focus_traversable;
}

void RootView::SetFocusTraversableParentView(View* view) { focus_traversable_parent_view_ = view; }

// Visible bounds and native hierarchy ------------------------------------------

void RootView::ViewBoundsChanged(View* view, bool /*size_changed*/, bool /*position_changed*/) {
  const std::vector<View*>* descendants = view->descendants_to_notify();
  if (!descendants) return;
  // Copied because a callback may register or unregister views and so change the list.
  const std::vector<View*> copy = *descendants;
  for (View* v : copy) v->VisibleBoundsInRootChanged();
}

void RootView::RegisterViewForVisibleBoundsNotification(View* view) {
  // The flag keeps a view from being added twice. The view is added to each current ancestor's
  // list, so a bounds change on any of them reaches it.
  if (view->registered_for_visible_bounds_notification()) return;
  view->set_registered_for_visible_bounds_notification(true);
  for (View* ancestor = view->GetParent(); ancestor; ancestor = ancestor->GetParent())
    ancestor->AddDescendantToNotify(view);
}

void RootView::UnregisterViewForVisibleBoundsNotification(View* view) {
  if (!view->registered_for_visible_bounds_notification()) return;
  view->set_registered_for_visible_bounds_notification(false);
  // Walks the current ancestor chain, removing the view from each list.
  for (View* ancestor = view->GetParent(); ancestor; ancestor = ancestor->GetParent())
    ancestor->RemoveDescendantToNotify(view);
}

void RootView::NotifyNativeViewHierarchyChanged(bool attached, HWND native_view) {
  NotifyNativeViewHierarchyChangedImpl(this, attached, native_view);
}

void RootView::NotifyNativeViewHierarchyChangedImpl(View* view, bool attached,
                                                    HWND native_view) {
  // Children are notified before their parent, depth first, with this root last.
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    NotifyNativeViewHierarchyChangedImpl(view->GetChildViewAt(i), attached, native_view);
  view->NativeHierarchyChanged(attached, native_view, this);
}

// Focus search --------------------------------------------------------------

View* RootView::FindNextFocusableView(View* starting_view, bool reverse, Direction direction,
                                      bool check_starting_view,
                                      FocusTraversable** focus_traversable,
                                      View** focus_traversable_view) {
  *focus_traversable = nullptr;
  *focus_traversable_view = nullptr;
  if (GetChildViewCount() == 0) return nullptr;
  // Without a start, the search begins at the first child (the last when reversed), and that child
  // itself may be chosen.
  if (!starting_view) {
    starting_view = reverse ? GetChildViewAt(GetChildViewCount() - 1) : GetChildViewAt(0);
    check_starting_view = true;
  }
  // Views in the start's group are skipped unless they allow group traversal, so one step leaves
  // the group.
  const int skip_group = starting_view->GetGroup();
  // Forward searches in the DOWN direction may descend. Reverse ones descend only when the start
  // is not focusable, since in reverse order a view's children come before it and were already
  // passed.
  const bool can_go_down =
      direction == DOWN && (!reverse || !starting_view->IsFocusable());
  return FindNextFocusableViewImpl(starting_view, check_starting_view, true, can_go_down,
                                   skip_group, focus_traversable, focus_traversable_view,
                                   reverse);
}

bool RootView::IsCandidate(View* view, int skip_group_id) {
  // Group -1 means no group, so nothing is skipped.
  return view->IsFocusable() &&
         (view->AllowsGroupTraversal() || skip_group_id == -1 ||
          view->GetGroup() != skip_group_id);
}

View* RootView::FindSelectedViewForGroup(View* view) {
  // A grouped view hands focus to its group's selected view when there is one.
  if (view->AllowsGroupTraversal() || view->GetGroup() == -1) return view;
  View* selected = view->GetSelectedViewForGroup(view->GetGroup());
  return selected ? selected : view;
}

View* RootView::FindNextFocusableViewImpl(View* start, bool check_start, bool can_go_up,
                                          bool can_go_down, int skip_group_id,
                                          FocusTraversable** focus_traversable,
                                          View** focus_traversable_view, bool reverse) {
  // A result counts as found when it is a view or when a nested FocusTraversable stopped the
  // search.
  auto found = [&](View* v) { return v || *focus_traversable; };
  auto search = [&](View* from, bool check, bool up, bool down) {
    return FindNextFocusableViewImpl(from, check, up, down, skip_group_id, focus_traversable,
                                     focus_traversable_view, reverse);
  };

  if (!reverse) {
    // Forward order is pre-order: the view, its children, its next siblings, then the next sibling
    // of the nearest ancestor that has one.
    if (check_start) {
      if (IsCandidate(start, skip_group_id)) {
        View* v = FindSelectedViewForGroup(start);
        if (v->IsFocusable()) return v;
      }
      // A view with its own FocusTraversable ends the search: nullptr is returned, and the out
      // parameters tell the caller to continue inside it.
      if (FocusTraversable* nested = start->GetFocusTraversable()) {
        *focus_traversable = nested;
        *focus_traversable_view = start;
        return nullptr;
      }
    }
    // Children of a hidden view are hidden too: the search does not enter.
    if (can_go_down && start->IsVisible() && start->GetChildViewCount() > 0) {
      View* v = search(start->GetChildViewAt(0), true, false, true);
      if (found(v)) return v;
    }
    // Siblings are searched without climbing; climbing happens only from the level where the
    // search started.
    if (View* sibling = start->GetNextFocusableView()) {
      View* v = search(sibling, true, false, true);
      if (found(v)) return v;
    }
    if (can_go_up) {
      for (View* parent = start->GetParent(); parent; parent = parent->GetParent()) {
        // The first ancestor with a next sibling continues the search there and may climb further.
        if (View* sibling = parent->GetNextFocusableView()) return search(sibling, true, true, true);
      }
    }
    return nullptr;
  }

  // Reverse order mirrors forward: a view's children starting from the last, then the view, then
  // its previous sibling, then the parent.
  if (can_go_down) {
    if (FocusTraversable* nested = start->GetFocusTraversable()) {
      *focus_traversable = nested;
      *focus_traversable_view = start;
      return nullptr;
    }
    if (start->IsVisible() && start->GetChildViewCount() > 0) {
      View* v = search(start->GetChildViewAt(start->GetChildViewCount() - 1), true, false, true);
      if (found(v)) return v;
    }
  }
  if (check_start && IsCandidate(start, skip_group_id)) {
    View* v = FindSelectedViewForGroup(start);
    if (v->IsFocusable()) return v;
  }
  // A previous sibling continues the search and may climb on from there.
  if (View* sibling = start->GetPreviousFocusableView()) return search(sibling, true, true, true);
  // The parent is checked without descending, since its children here were already passed.
  if (can_go_up && start->GetParent()) return search(start->GetParent(), true, true, false);
  return nullptr;
}

}  // namespace views
