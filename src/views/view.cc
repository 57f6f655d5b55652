/*
 * Implements the base view, a node in a tree of rectangles whose bounds are in the parent's
 * coordinates. Tree edits keep the sibling focus chain, hierarchy notifications, the root view's
 * visible-bounds registrations and accelerator registration in step with one another. Paint
 * requests, point conversions and widget lookups climb parent_ links toward the top, while
 * painting, hit testing and searches descend through children_. Accelerators live in a list whose
 * first registered_accelerator_count_ entries are registered with accelerator_focus_manager_;
 * registration waits until a root view and a focus manager can be reached. The root view drives
 * mouse handling and passes a DragInfo that carries the press point into later drag events.
 */
#include "views/view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "base/logging.h"
#include "gfx_kit/sk_path.h"
#include "views/background.h"
#include "views/border.h"
#include "views/focus/focus_manager.h"
#include "views/layout_manager.h"
#include "views/widget/root_view.h"
#include "views/widget/tooltip_manager.h"
#include "views/widget/widget.h"

namespace views {

namespace {

// Returned by GetClassName; a subclass that does not override it reports this name as well.
const char kViewClassName[] = "views/View";

// A drag starts once the pen moved more than this many pixels.
const int kDragThreshold = 2;

}  // namespace

View::View() = default;

View::~View() {
  // A view deleted while attached leaves its parent first, so that no
  // pointer to it stays behind in the tree.
  if (parent_) parent_->RemoveChildView(this);

  // Each child's parent_ is cleared before it is deleted, so the child's own destructor does not
  // call RemoveChildView on this half-destroyed parent. Children that are not parent-owned are
  // only detached.
  for (int i = GetChildViewCount() - 1; i >= 0; --i) {
    View* child = children_[i];
    child->parent_ = nullptr;
    if (child->IsParentOwned()) delete child;
  }
  children_.clear();
}

bool View::AcceleratorPressed(const Accelerator& /*accelerator*/) { return false; }

// Without a layout manager a plain view prefers 0 x 0.
gfx::Size View::GetPreferredSize() {
  if (layout_manager_) return layout_manager_->GetPreferredSize(this);
  return gfx::Size();
}

int View::GetBaseline() { return -1; }

gfx::Size View::GetMinimumSize() { return GetPreferredSize(); }

// Without a layout manager the width is ignored and the preferred height is used.
int View::GetHeightForWidth(int width) {
  if (layout_manager_) return layout_manager_->GetPreferredHeightForWidth(this, width);
  return GetPreferredSize().height();
}

// Any bounds change, including a pure move, runs a full Layout of this subtree.
void View::DidChangeBounds(const gfx::Rect& /*previous*/, const gfx::Rect& /*current*/) {
  Layout();
}

void View::SetVisible(bool flag) {
  if (flag == is_visible_) return;
  // The area the view leaves, and later the area it takes.
  if (IsVisible()) SchedulePaintAll();
  // The flag changes between the two paint calls because SchedulePaintRect ignores invisible
  // views, so hiding repaints only the area left and showing only the area taken.
  is_visible_ = flag;
  // Children are notified before this view, and each call names this view as starting_from.
  PropagateVisibilityNotifications(this, flag);
  if (IsVisible()) SchedulePaintAll();
}

// A view without a parent gets false here, so the climb yields true only where an ancestor
// overrides this method to end it with true.
bool View::IsVisibleInRootView() const {
  return IsVisible() && parent_ && parent_->IsVisibleInRootView();
}

void View::SetEnabled(bool flag) {
  if (enabled_ == flag) return;
  enabled_ = flag;
  SchedulePaintAll();
}

// Each level adds its own origin and forwards the request, and it is dropped at a view with no
// parent. Example: (1, 1) in a view at (10, 5) whose parent sits at (20, 0) reaches the
// grandparent as (31, 6). Unlike SchedulePaintRect, visibility is not checked.
void View::SchedulePaintInParent(int x, int y, int width, int height) {
  if (parent_) parent_->SchedulePaintInParent(x + this->x(), y + this->y(), width, height);
}

// A repaint is scheduled only when a layout manager actually ran.
void View::Layout() {
  if (layout_manager_) {
    layout_manager_->Layout(this);
    SchedulePaintAll();
  }
  // A child may be removed by a layout of its sibling; index each time.
  for (int i = 0; i < GetChildViewCount(); ++i) children_[i]->Layout();
}

void View::SchedulePaintXYWH(int x, int y, int width, int height) {
  SchedulePaintRect(gfx::Rect(x, y, width, height), false);
}

void View::SchedulePaintAll() { SchedulePaintRect(gfx::Rect(0, 0, width(), height()), false); }

// The request is dropped when this view is hidden or detached. Otherwise the rect is moved into
// the parent's coordinates at each level: (0, 0, 50, 20) in a view at (10, 30) becomes (10, 30,
// 50, 20).
void View::SchedulePaintRect(const gfx::Rect& rect, bool urgent) {
  if (!IsVisible() || !parent_) return;
  gfx::Rect in_parent(rect);
  in_parent.Offset(x(), y());
  parent_->SchedulePaintRect(in_parent, urgent);
}

void View::Paint(gfx::Canvas* canvas) {
  // The border first: a rounded one leaves the clip cut to its inside, so
  // the background is painted within it.
  PaintBorder(canvas);
  PaintBackground(canvas);
  // Drawn last so the focus rectangle sits over the background.
  PaintFocusBorder(canvas);
}

void View::PaintBackground(gfx::Canvas* canvas) {
  if (background_) background_->Paint(canvas, this);
}

void View::PaintBorder(gfx::Canvas* canvas) {
  if (border_) border_->Paint(*this, canvas);
}

void View::PaintFocusBorder(gfx::Canvas* canvas) {
  if (HasFocus() && IsFocusable()) canvas->DrawFocusRect(0, 0, width(), height());
}

void View::ProcessPaint(gfx::Canvas* canvas) {
  if (!IsVisible()) return;
  // Pairs with the final restore so this view's clip and translation do not leak into its
  // siblings' painting.
  canvas->save();
  // If the bounds clip leaves nothing, neither this view nor any descendant paints.
  if (canvas->ClipRectInt(x(), y(), width(), height())) {
    canvas->TranslateInt(x(), y());
    canvas->save();
    Paint(canvas);
    // Drops a clip the border set while painting.
    canvas->restore();
    SkPath clip_path;
    GetClipPath(&clip_path);
    // An empty path means there is no border outline, so children get only the rectangular clip.
    if (clip_path.isEmpty()) {
      PaintChildren(canvas);
    } else {
      canvas->clipPath(clip_path);
      // The children are skipped when the border outline and the bounds clip leave no area to
      // paint.
      if (!canvas->getTotalClip().isEmpty()) PaintChildren(canvas);
    }
    // PaintOverChildren runs under the outline clip when one was set.
    PaintOverChildren(canvas);
  }
  canvas->restore();
}

void View::PaintChildren(gfx::Canvas* canvas) {
  // Children paint in index order, so later children cover earlier ones; this matches
  // GetViewForPoint, which tests the last child first.
  for (int i = 0; i < GetChildViewCount(); ++i) {
    if (View* child = GetChildViewAt(i)) child->ProcessPaint(canvas);
  }
}

void View::PaintNow() {
  if (IsVisible() && parent_) parent_->PaintNow();
}

// Hidden children are skipped, and the point is converted into each child's coordinates before its
// hit test. Example: a child at (10, 10, 20, 20) receives (15, 12) as (5, 2) and is hit.
View* View::GetViewForPoint(const gfx::Point& point) {
  for (int i = GetChildViewCount() - 1; i >= 0; --i) {
    View* child = children_[i];
    if (!child->IsVisible()) continue;
    gfx::Point in_child(point);
    ConvertPointToView(this, child, &in_child);
    if (child->HitTest(in_child)) return child->GetViewForPoint(in_child);
  }
  return this;
}

// A plain view climbs to its topmost ancestor, which returns null unless it overrides this method.
Widget* View::GetWidget() const { return parent_ ? parent_->GetWidget() : nullptr; }

Window* View::GetWindow() const {
  Widget* widget = GetWidget();
  return widget ? widget->GetWindow() : nullptr;
}

// A plain view hosts no native window itself, so only its subtree is searched.
bool View::HostsNativeWindow(HWND window) const {
  for (View* child : children_) {
    if (child->HostsNativeWindow(window)) return true;
  }
  return false;
}

RootView* View::GetRootView() {
  Widget* widget = GetWidget();
  return widget ? widget->GetRootView() : nullptr;
}

// Depth-first, this view before its children, and the first match wins. ids default to 0, so
// searching for 0 returns the first view in that order whose id was never set.
View* View::GetViewByID(int id) {
  if (id == id_) return this;
  for (View* child : children_) {
    if (View* view = child->GetViewByID(id)) return view;
  }
  return nullptr;
}

// Returns the first view of the group in pre-order over the root's tree, or null when the view is
// detached or no view has that group.
View* View::GetSelectedViewForGroup(int group) {
  RootView* root = GetRootView();
  if (!root) return nullptr;
  std::vector<View*> views;
  root->GetViewsWithGroup(group, &views);
  return views.empty() ? nullptr : views[0];
}

// focusable_ starts false, so a plain view is never focusable until SetFocusable(true).
bool View::IsFocusable() const { return focusable_ && IsEnabled() && IsVisible(); }

FocusManager* View::GetFocusManager() {
  Widget* widget = GetWidget();
  return widget ? widget->GetFocusManager() : nullptr;
}

bool View::HasFocus() {
  FocusManager* focus_manager = GetFocusManager();
  return focus_manager && focus_manager->GetFocusedView() == this;
}

void View::SetMouseHandler(View* new_mouse_handler) {
  if (parent_) parent_->SetMouseHandler(new_mouse_handler);
}

// Requests from detached or unfocusable views are ignored.
void View::RequestFocus() {
  RootView* root = GetRootView();
  if (root && IsFocusable()) root->FocusView(this);
}

void View::ShowContextMenu(int x, int y, bool is_mouse_gesture) {
  if (context_menu_controller_)
    context_menu_controller_->ShowContextMenu(this, x, y, is_mouse_gesture);
}

gfx::Insets View::GetInsets() const {
  gfx::Insets insets;
  if (border_) border_->GetInsets(&insets);
  return insets;
}

// Example: with width 10, x = 9 is inside and x = 10 is outside.
bool View::HitTest(const gfx::Point& point) const {
  return point.x() >= 0 && point.x() < width() && point.y() >= 0 && point.y() < height();
}

const char* View::GetClassName() const { return kViewClassName; }

gfx::Point View::GetKeyboardContextMenuLocation() {
  gfx::Rect visible = GetVisibleBounds();
  // Uses the centre of the visible part: visible (0, 0, 40, 20) gives (20, 10) before the
  // conversion to screen coordinates.
  gfx::Point location(visible.x() + visible.width() / 2, visible.y() + visible.height() / 2);
  ConvertPointToScreen(this, &location);
  return location;
}

void View::GetClipPath(SkPath* path) {
  // Without a border the path is left as it is, and ProcessPaint treats an empty path as no
  // outline.
  if (border_) border_->GetPath(path, *this);
}

void View::NativeHierarchyChanged(bool attached, HWND /*native_view*/, RootView* /*root_view*/) {
  FocusManager* focus_manager = GetFocusManager();
  // Accelerators registered with a focus manager that is no longer the current one, or with none
  // once detached, are unregistered with the list kept and marked for later registration.
  if (!accelerator_registration_delayed_ && accelerator_focus_manager_ &&
      accelerator_focus_manager_ != focus_manager) {
    UnregisterAccelerators(true);
    accelerator_registration_delayed_ = true;
  }
  // This can run in the same call as the step above, which moves registration from the old focus
  // manager to the new one.
  if (accelerator_registration_delayed_ && attached && focus_manager) {
    RegisterPendingAccelerators();
    accelerator_registration_delayed_ = false;
  }
}

void View::ContentsSizeChanged() {
  if (parent_) parent_->ChildContentsSizeChanged(this);
}

void View::Focus() {
  FocusManager* focus_manager = GetFocusManager();
  if (focus_manager) focus_manager->ClearNativeFocus();
}

int View::GetDragOperations(int x, int y) {
  // No drag controller means no drag operations (0).
  return drag_controller_ ? drag_controller_->GetDragOperations(this, x, y) : 0;
}

void View::WriteDragData(int x, int y, void* data) {
  if (drag_controller_) drag_controller_->WriteDragData(this, x, y, data);
}

// Tree ----------------------------------------------------------------------

void View::AddChildView(View* view) { AddChildViewAt(GetChildViewCount(), view); }

void View::AddChildViewAt(int index, View* view) {
  CHECK(view != this) << "You cannot add a view as its own child";

  // The view first leaves any old parent. If that parent is this view, index then refers to the
  // shortened list.
  if (View* old_parent = view->parent_) old_parent->DoRemoveChildView(view, true, true, false);

  // Runs before the insert because InitFocusSiblings reads the list as it was, with index naming
  // the child the view goes in front of.
  InitFocusSiblings(view, index);
  children_.insert(children_.begin() + index, view);
  view->parent_ = this;

  // This view and its ancestors are told without accelerator registration. The added subtree is
  // told next with registration, so only the added views register accelerators.
  for (View* v = this; v; v = v->parent_) v->ViewHierarchyChangedImpl(false, true, this, view);
  view->PropagateAddNotifications(this, view);
  UpdateTooltip();
  // Visible-bounds registration happens only in a rooted tree;
  // SetNotifyWhenVisibleBoundsInRootChanges covers views that are flagged later.
  if (RootView* root = GetRootView()) RegisterChildrenForVisibleBoundsNotification(root, view);
  if (layout_manager_) layout_manager_->ViewAdded(this, view);
}

void View::RemoveChildView(View* view) { DoRemoveChildView(view, true, true, false); }

void View::RemoveAllChildViews(bool delete_views) {
  while (!children_.empty()) DoRemoveChildView(children_.front(), false, false, delete_views);
  UpdateTooltip();
}

View* View::GetChildViewAt(int index) const {
  DCHECK(index >= 0);
  return index < GetChildViewCount() ? children_[index] : nullptr;
}

bool View::IsParentOf(const View* view) const {
  // Starts at the view's parent, so a view is never its own parent here.
  for (View* v = view->parent_; v; v = v->parent_) {
    if (v == this) return true;
  }
  return false;
}

void View::GetViewsWithGroup(int group, std::vector<View*>* out) {
  if (group_ == group) out->push_back(this);
  for (View* child : children_) child->GetViewsWithGroup(group, out);
}

void View::DoRemoveChildView(View* view, bool update_focus_cycle, bool update_tool_tip,
                             bool delete_removed_view) {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it != children_.end()) {
    // Unlinking joins the neighbours to each other; the removed view keeps its own links.
    if (update_focus_cycle) {
      View* next = view->next_focusable_view_;
      View* prev = view->previous_focusable_view_;
      if (prev) prev->next_focusable_view_ = next;
      if (next) next->previous_focusable_view_ = prev;
    }
    // Unregistered while the root is still reachable through parent_.
    if (RootView* root = GetRootView()) UnregisterChildrenForVisibleBoundsNotification(root, view);
    // Notifications run before parent_ is cleared, because PropagateRemoveNotifications walks
    // parent_ links upward and accelerator code reaches the focus manager through them.
    view->PropagateRemoveNotifications(this);
    view->parent_ = nullptr;
    // Notifications may have changed the list; find the view again.
    it = std::find(children_.begin(), children_.end(), view);
    if (it != children_.end()) children_.erase(it);
    // Deleted only after it is erased and its parent_ cleared, so its destructor does not try to
    // remove it again.
    if (delete_removed_view && view->IsParentOwned()) delete view;
  }
  if (update_tool_tip) UpdateTooltip();
  if (layout_manager_) layout_manager_->ViewRemoved(this, view);
}

void View::PropagateRemoveNotifications(View* parent) {
  for (int i = 0; i < GetChildViewCount(); ++i) children_[i]->PropagateRemoveNotifications(parent);
  // Each removed view notifies itself and every ancestor, so an ancestor gets one call per removed
  // descendant; only the call where child is the view itself unregisters accelerators.
  for (View* v = this; v; v = v->parent_) v->ViewHierarchyChangedImpl(true, false, parent, this);
}

void View::PropagateAddNotifications(View* parent, View* child) {
  for (int i = 0; i < GetChildViewCount(); ++i)
    children_[i]->PropagateAddNotifications(parent, child);
  // Only this view is called; AddChildViewAt has already told the parent chain.
  ViewHierarchyChangedImpl(true, true, parent, child);
}

void View::PropagateVisibilityNotifications(View* starting_from, bool is_visible) {
  for (int i = 0; i < GetChildViewCount(); ++i)
    children_[i]->PropagateVisibilityNotifications(starting_from, is_visible);
  VisibilityChanged(starting_from, is_visible);
}

void View::ViewHierarchyChangedImpl(bool register_accelerators, bool is_add, View* parent,
                                    View* child) {
  if (register_accelerators) {
    if (is_add) {
      // When no focus manager is reachable yet, the flag makes NativeHierarchyChanged register the
      // accelerators once one is.
      if (GetFocusManager())
        RegisterPendingAccelerators();
      else
        accelerator_registration_delayed_ = true;
    } else if (child == this) {
      UnregisterAccelerators(true);
    }
  }
  ViewHierarchyChanged(is_add, parent, child);
}

// Three cases: an empty list gives no links, an insert before an existing child takes that child's
// place in the chain, and an append links after the chain's end.
void View::InitFocusSiblings(View* view, int index) {
  const int count = GetChildViewCount();
  if (count == 0) {
    view->next_focusable_view_ = nullptr;
    view->previous_focusable_view_ = nullptr;
    return;
  }
  if (index < count) {
    View* at_index = children_[index];
    View* prev = at_index->previous_focusable_view_;
    view->previous_focusable_view_ = prev;
    view->next_focusable_view_ = at_index;
    at_index->previous_focusable_view_ = view;
    if (prev) prev->next_focusable_view_ = view;
    return;
  }
  // The chain's end is taken as the first child in list order with no next link. Example: A.next =
  // B and B.next = null; appending C gives B.next = C and C.previous = B.
  View* last_focusable = nullptr;
  for (View* child : children_) {
    if (!child->next_focusable_view_) {
      last_focusable = child;
      break;
    }
  }
  if (last_focusable) {
    last_focusable->next_focusable_view_ = view;
    view->next_focusable_view_ = nullptr;
    view->previous_focusable_view_ = last_focusable;
    return;
  }
  // Every child has a next link: the chain is a cycle; close it over the
  // new view after the last child.
  View* last = children_.back();
  view->previous_focusable_view_ = last;
  view->next_focusable_view_ = last->next_focusable_view_;
  last->next_focusable_view_->previous_focusable_view_ = view;
  last->next_focusable_view_ = view;
}

// Bounds --------------------------------------------------------------------

void View::SetBounds(int x, int y, int width, int height) {
  // Negative sizes become 0: SetBounds(0, 0, -5, 10) stores width 0.
  SetBoundsRect(gfx::Rect(x, y, std::max(0, width), std::max(0, height)));
}

void View::SetBoundsRect(const gfx::Rect& bounds) {
  if (bounds == bounds_) return;
  gfx::Rect previous = bounds_;
  bounds_ = bounds;
  bool size_changed = previous.size() != bounds_.size();
  bool position_changed = previous.origin() != bounds_.origin();
  if (size_changed || position_changed) {
    // DidChangeBounds, which lays out by default, runs before the root view hears of the change.
    DidChangeBounds(previous, bounds_);
    if (RootView* root = GetRootView()) root->ViewBoundsChanged(this, size_changed, position_changed);
  }
}

gfx::Rect View::GetLocalBounds(bool include_border) const {
  if (include_border || !border_) return gfx::Rect(0, 0, width(), height());
  gfx::Insets insets;
  border_->GetInsets(&insets);
  // Example: insets of 2 on every side and a width of 10 give x = 2 and width 6. Insets larger
  // than the view give 0.
  return gfx::Rect(insets.left(), insets.top(), std::max(0, width() - insets.width()),
                   std::max(0, height() - insets.height()));
}

// The rect is moved up one level at a time, clipped to each ancestor's local area, and shifted
// back by the summed offsets. Example: a view at (10, 0) of width 30 in a parent of width 25 gives
// (10, 0, 15, h) in the parent, then (0, 0, 15, h). The climb stops once the rect is empty, and a
// topmost view without a widget gives an empty rect.
gfx::Rect View::GetVisibleBounds() {
  if (!IsVisibleInRootView()) return gfx::Rect();
  gfx::Rect visible(0, 0, width(), height());
  int root_x = 0;
  int root_y = 0;
  View* view = this;
  while (view && !visible.IsEmpty()) {
    visible.Offset(view->x(), view->y());
    root_x += view->x();
    root_y += view->y();
    View* ancestor = view->parent_;
    if (ancestor) {
      visible = visible.Intersect(gfx::Rect(0, 0, ancestor->width(), ancestor->height()));
    } else if (!view->GetWidget()) {
      return gfx::Rect();
    }
    view = ancestor;
  }
  if (visible.IsEmpty()) return visible;
  visible.Offset(-root_x, -root_y);
  return visible;
}

void View::ConvertPointToView(View* source, View* target, gfx::Point* point) {
  ConvertPointToViewImpl(source, target, point, true);
}

// Origins are summed from target upward until source is found. Example: a target at (10, 5) inside
// source turns (15, 7) into (5, 2).
void View::ConvertPointToViewImpl(View* source, View* target, gfx::Point* point,
                                  bool try_other_direction) {
  int offset_x = 0;
  int offset_y = 0;
  View* v = target;
  for (; v && v != source; v = v->parent_) {
    offset_x += v->x();
    offset_y += v->y();
  }
  if (source && !v && try_other_direction) {
    // The source is not an ancestor of the target: go the other way.
    gfx::Point origin;
    // When source is the child instead, the reverse walk gives origin (-10, -5) for a source at
    // (10, 5), and subtracting it adds (10, 5) to the point.
    ConvertPointToViewImpl(target, source, &origin, false);
    point->SetPoint(point->x() - origin.x(), point->y() - origin.y());
    return;
  }
  point->SetPoint(point->x() - offset_x, point->y() - offset_y);
  // For screen input, after the origins up to the top are removed, the widget's origin is removed
  // as well.
  if (!source) {
    if (Widget* widget = target->GetWidget()) {
      gfx::Rect bounds;
      widget->GetBounds(&bounds, false);
      point->SetPoint(point->x() - bounds.x(), point->y() - bounds.y());
    }
  }
}

void View::ConvertPointToWidget(const View* view, gfx::Point* point) {
  // Adds the origin of every view up to the top, the topmost one's included.
  for (const View* v = view; v; v = v->parent_) point->Offset(v->x(), v->y());
}

void View::ConvertPointToScreen(const View* view, gfx::Point* point) {
  Widget* widget = view->GetWidget();
  // A point from a view without a widget is left unchanged.
  if (!widget) return;
  ConvertPointToWidget(view, point);
  gfx::Rect bounds;
  widget->GetBounds(&bounds, false);
  point->Offset(bounds.x(), bounds.y());
}

// Layout, painting parts ------------------------------------------------------

void View::SetLayoutManager(LayoutManager* layout) {
  // The old manager is told it is uninstalled even when the same pointer is passed again; the
  // pointer guard keeps reset from deleting it, and it is then told it is installed again. Null
  // deletes the old one.
  if (layout_manager_) layout_manager_->Uninstalled(this);
  if (layout_manager_.get() != layout) layout_manager_.reset(layout);
  if (layout_manager_) layout_manager_->Installed(this);
}

void View::SetLayoutData(LayoutData* data) {
  // The same-pointer guard keeps reset from deleting the object being set; the two setters below
  // work the same way.
  if (layout_data_.get() != data) layout_data_.reset(data);
}

void View::SetBackground(Background* background) {
  if (background_.get() != background) background_.reset(background);
}

void View::SetBorder(Border* border) {
  if (border_.get() != border) border_.reset(border);
}

// Visible-bounds notification -----------------------------------------------

void View::SetNotifyWhenVisibleBoundsInRootChanges(bool value) {
  if (notify_when_visible_bounds_in_root_changes_ == value) return;
  notify_when_visible_bounds_in_root_changes_ = value;
  // A detached view registers later, when AddChildViewAt walks the subtree in a rooted tree.
  if (RootView* root = GetRootView()) {
    if (value)
      root->RegisterViewForVisibleBoundsNotification(this);
    else
      root->UnregisterViewForVisibleBoundsNotification(this);
  }
}

void View::AddDescendantToNotify(View* view) {
  // The list is created on first use, and duplicates are not filtered.
  if (!descendants_to_notify_) descendants_to_notify_ = std::make_unique<std::vector<View*>>();
  descendants_to_notify_->push_back(view);
}

void View::RemoveDescendantToNotify(View* view) {
  if (!descendants_to_notify_) return;
  auto it = std::find(descendants_to_notify_->begin(), descendants_to_notify_->end(), view);
  if (it != descendants_to_notify_->end()) descendants_to_notify_->erase(it);
  // An emptied list is freed, so descendants_to_notify() returns null again.
  if (descendants_to_notify_->empty()) descendants_to_notify_.reset();
}

void View::RegisterChildrenForVisibleBoundsNotification(RootView* root, View* view) {
  if (view->GetNotifyWhenVisibleBoundsInRootChanges())
    root->RegisterViewForVisibleBoundsNotification(view);
  for (View* child : view->children_) RegisterChildrenForVisibleBoundsNotification(root, child);
}

void View::UnregisterChildrenForVisibleBoundsNotification(RootView* root, View* view) {
  if (view->GetNotifyWhenVisibleBoundsInRootChanges())
    root->UnregisterViewForVisibleBoundsNotification(view);
  for (View* child : view->children_) UnregisterChildrenForVisibleBoundsNotification(root, child);
}

// Input ---------------------------------------------------------------------

bool View::ProcessMousePressed(const MouseEvent& event, DragInfo* drag_info) {
  const bool enabled = IsEnabled();
  int drag_operations = 0;
  // Drag operations are asked for only on an enabled view, for a press of the left button alone
  // that falls inside the view.
  if (enabled && event.IsOnlyLeftMouseButton() && HitTest(event.location()))
    drag_operations = GetDragOperations(event.x(), event.y());
  // Captured before the handler, which may delete this view.
  ContextMenuController* context_menu_controller =
      event.IsRightMouseButton() ? context_menu_controller_ : nullptr;

  // The handler may delete this view; only locals are used after it.
  const bool result = OnMousePressed(event);
  // A disabled view reports only the handler's result and takes no drag or menu.
  if (!enabled) return result;
  if (drag_operations != 0) {
    drag_info->PossibleDrag(event.x(), event.y());
    return true;
  }
  // A right press on a view with a menu controller is claimed, so the release comes back here and
  // can show the menu.
  return context_menu_controller != nullptr || result;
}

bool View::ProcessMouseDragged(const MouseEvent& event, DragInfo* drag_info) {
  ContextMenuController* context_menu_controller = context_menu_controller_;
  const bool possible_drag = drag_info->possible_drag;
  // The distance is measured from the press point. Example: a press at (10, 10) and a drag to (12,
  // 13) give a dy of -3, which is past the threshold, while (12, 12) goes to OnMouseDragged.
  if (possible_drag && ExceededDragThreshold(drag_info->start_x - event.x(),
                                             drag_info->start_y - event.y())) {
    if (drag_controller_) {
      drag_controller_->DragThresholdExceeded(this, drag_info->start_x, drag_info->start_y,
                                              event.x(), event.y());
    }
  } else if (OnMouseDragged(event)) {
    return true;
  }
  return context_menu_controller != nullptr || possible_drag;
}

void View::ProcessMouseReleased(const MouseEvent& event, bool canceled) {
  // The location is copied before the handler runs, and the menu opens in screen coordinates only
  // when the release falls inside the view.
  if (!canceled && context_menu_controller_ && event.IsOnlyRightMouseButton()) {
    gfx::Point location(event.location());
    OnMouseReleased(event, false);
    if (HitTest(location)) {
      ConvertPointToScreen(this, &location);
      ShowContextMenu(location.x(), location.y(), true);
    }
    return;
  }
  OnMouseReleased(event, canceled);
}

bool View::ExceededDragThreshold(int delta_x, int delta_y) {
  // Example: a delta of (2, -2) is not past the threshold, while (3, 0) is.
  return std::abs(delta_x) > kDragThreshold || std::abs(delta_y) > kDragThreshold;
}

bool View::InDrag() {
  RootView* root = GetRootView();
  // While the root is scrolling, this is true for every view in its tree.
  return root && (root->IsScrolling() || root->GetDragView() == this);
}

void View::UpdateTooltip() {
  Widget* widget = GetWidget();
  if (!widget) return;
  if (TooltipManager* tooltip_manager = widget->GetTooltipManager())
    tooltip_manager->UpdateTooltip();
}

// Accelerators ----------------------------------------------------------------

void View::AddAccelerator(const Accelerator& accelerator) {
  if (!accelerators_) accelerators_ = std::make_unique<std::vector<Accelerator>>();
  // Appending keeps the registered entries at the front of the list, and registration is tried at
  // once.
  accelerators_->push_back(accelerator);
  RegisterPendingAccelerators();
}

void View::RemoveAccelerator(const Accelerator& accelerator) {
  if (!accelerators_) return;
  auto it = std::find(accelerators_->begin(), accelerators_->end(), accelerator);
  if (it == accelerators_->end()) return;
  const size_t index = static_cast<size_t>(it - accelerators_->begin());
  accelerators_->erase(it);
  // Registered entries are the first registered_accelerator_count_ ones. Example: with 3 entries
  // and 2 registered, removing index 2 unregisters nothing, while removing index 0 leaves 1
  // registered.
  if (index >= registered_accelerator_count_) return;
  --registered_accelerator_count_;
  if (GetRootView() && accelerator_focus_manager_)
    accelerator_focus_manager_->UnregisterAccelerator(accelerator, this);
}

void View::ResetAccelerators() {
  // Passing false drops the list too, but without a root view UnregisterAccelerators returns
  // before touching it.
  if (accelerators_) UnregisterAccelerators(false);
}

void View::RegisterPendingAccelerators() {
  // Returns early when there is no list or every entry is already registered.
  if (!accelerators_ || registered_accelerator_count_ == accelerators_->size()) return;
  // Registration waits until the view is in a rooted tree.
  if (!GetRootView()) return;
  // The manager is kept so that later unregistration reaches the same one.
  accelerator_focus_manager_ = GetFocusManager();
  if (!accelerator_focus_manager_) return;
  for (size_t i = registered_accelerator_count_; i < accelerators_->size(); ++i)
    accelerator_focus_manager_->RegisterAccelerator((*accelerators_)[i], this);
  registered_accelerator_count_ = accelerators_->size();
}

void View::UnregisterAccelerators(bool leave_data_intact) {
  if (!accelerators_ || !GetRootView()) return;
  if (accelerator_focus_manager_) {
    // One call removes all of this view's accelerators from the manager.
    accelerator_focus_manager_->UnregisterAccelerators(this);
    accelerator_focus_manager_ = nullptr;
  }
  if (!leave_data_intact) accelerators_.reset();
  // With the count at 0, a later RegisterPendingAccelerators registers the whole kept list again.
  registered_accelerator_count_ = 0;
}

}  // namespace views
