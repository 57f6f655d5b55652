// View: a rectangle in its parent's coordinates with an ordered list of
// children, the base of every screen element. A tree of views is rooted in
// a RootView that belongs to one Widget. The default of each virtual
// operation is what a plain view does; subclasses override what they need.
//
// Ownership: a parent deletes the children whose parent-owned flag is set
// (the default). A view deleted while it is still attached first leaves its
// parent, so the parent never holds a dangling child.
//
// UI thread only.
#ifndef WUZO_VIEWS_VIEW_H_
#define WUZO_VIEWS_VIEW_H_

#include <memory>
#include <string>
#include <vector>

#include "base/gfx/point.h"
#include "base/gfx/rect.h"
#include "base/gfx/size.h"
#include "platform/win_types.h"
#include "views/accelerator.h"
#include "views/event.h"
#include "views/insets.h"

class SkPath;

namespace gfx {
class Canvas;
}

namespace views {

class Background;
class Border;
class ContextMenuController;
class DragController;
class FocusManager;
class FocusTraversable;
class LayoutManager;
class RootView;
class Widget;
class Window;

// Per-view layout parameters that a layout attaches; the view owns it.
class LayoutData {
 public:
  virtual ~LayoutData() = default;
};

// The drag state of one press, kept by the root view.
struct DragInfo {
  void Reset() {
    possible_drag = false;
    start_x = start_y = 0;
  }
  void PossibleDrag(int x, int y) {
    possible_drag = true;
    start_x = x;
    start_y = y;
  }

  bool possible_drag = false;
  int start_x = 0;
  int start_y = 0;
};

class View : public AcceleratorTarget {
 public:
  View();
  ~View() override;

  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // AcceleratorTarget: false (not consumed).
  bool AcceleratorPressed(const Accelerator& accelerator) override;

  // Size and layout.
  virtual gfx::Size GetPreferredSize();
  virtual int GetBaseline();
  virtual gfx::Size GetMinimumSize();
  virtual int GetHeightForWidth(int width);
  // Called when the bounds changed; lays the view out.
  virtual void DidChangeBounds(const gfx::Rect& previous, const gfx::Rect& current);
  virtual void SetVisible(bool flag);
  virtual bool IsVisible() const { return is_visible_; }
  virtual bool IsVisibleInRootView() const;
  virtual void SetEnabled(bool flag);
  virtual bool IsEnabled() const { return enabled_; }
  virtual void SetHotTracked(bool /*flag*/) {}
  virtual bool IsHotTracked() const { return false; }
  virtual bool IsPushed() const { return false; }
  virtual void SchedulePaintInParent(int x, int y, int width, int height);
  // The layout manager's layout, then a repaint, then every child's Layout.
  virtual void Layout();
  virtual void SchedulePaintXYWH(int x, int y, int width, int height);
  virtual void SchedulePaintAll();
  // The layout engine's name for repainting the whole view (not urgent).
  void SchedulePaint() { SchedulePaintAll(); }
  // Climbs to the root view, which collects the area (local coordinates).
  virtual void SchedulePaintRect(const gfx::Rect& rect, bool urgent);
  // Border, then background, then the focus border.
  virtual void Paint(gfx::Canvas* canvas);
  virtual void PaintOverChildren(gfx::Canvas* /*canvas*/) {}
  virtual void PaintBackground(gfx::Canvas* canvas);
  virtual void PaintBorder(gfx::Canvas* canvas);
  virtual void PaintFocusBorder(gfx::Canvas* canvas);
  virtual void PaintNow();
  // The deepest visible view at `point` (local coordinates), the last child
  // first; this view when no child covers it.
  virtual View* GetViewForPoint(const gfx::Point& point);
  virtual Widget* GetWidget() const;
  virtual Window* GetWindow() const;
  virtual bool HostsNativeWindow(HWND window) const;
  virtual RootView* GetRootView();
  virtual View* GetViewByID(int id);
  virtual bool AllowsGroupTraversal() const { return true; }
  virtual View* GetSelectedViewForGroup(int group);
  // Focusable, enabled and visible.
  virtual bool IsFocusable() const;
  virtual void SetFocusable(bool flag) { focusable_ = flag; }
  virtual FocusManager* GetFocusManager();
  virtual void AddAccelerator(const Accelerator& accelerator);
  virtual void RemoveAccelerator(const Accelerator& accelerator);
  virtual void ResetAccelerators();
  virtual bool HasFocus();
  virtual bool GetAccessibleKeyboardShortcut(std::u16string* /*shortcut*/) { return false; }
  virtual bool GetAccessibleName(std::u16string* /*name*/) { return false; }
  virtual bool GetAccessibleRole(int* /*role*/) { return false; }
  virtual bool GetAccessibleState(int* /*state*/) { return false; }
  virtual void SetAccessibleKeyboardShortcut(const std::u16string& /*shortcut*/) {}
  virtual void SetAccessibleName(const std::u16string& /*name*/) {}

  // Mouse. Handlers get events in this view's coordinates. True from
  // OnMousePressed makes this view the pressed handler of the drags and the
  // release that follow.
  virtual void OnGlobalMousePressed(const MouseEvent& /*event*/) {}
  virtual void OnGlobalMouseDragged(const MouseEvent& /*event*/) {}
  virtual void OnGlobalMouseReleased(const MouseEvent& /*event*/) {}
  virtual bool OnMousePressed(const MouseEvent& /*event*/) { return false; }
  virtual bool OnMouseDragged(const MouseEvent& /*event*/) { return false; }
  virtual void OnMouseReleased(const MouseEvent& /*event*/, bool /*canceled*/) {}
  virtual void OnMouseMoved(const MouseEvent& /*event*/) {}
  virtual void OnMouseEntered(const MouseEvent& /*event*/) {}
  virtual void OnMouseExited(const MouseEvent& /*event*/) {}
  // Forwards to the parent; the root view keeps the view as the explicit
  // pressed handler.
  virtual void SetMouseHandler(View* new_mouse_handler);

  // Focus.
  virtual void RequestFocus();
  virtual void WillGainFocus() {}
  virtual void DidGainFocus() {}
  virtual void WillLoseFocus() {}
  virtual void WillTakeFocusByTraversal(bool /*reverse*/) {}
  // True keeps the focus manager from treating the key as traversal, group
  // arrow or accelerator.
  virtual bool SkipDefaultKeyEventProcessing(const KeyEvent& /*event*/) { return false; }
  virtual bool OnKeyPressed(const KeyEvent& /*event*/) { return false; }
  virtual bool OnKeyReleased(const KeyEvent& /*event*/) { return false; }
  virtual bool OnMouseWheel(const MouseWheelEvent& /*event*/) { return false; }

  // Paints this view and its subtree, clipped to the bounds; the canvas is
  // in the parent's coordinates.
  virtual void ProcessPaint(gfx::Canvas* canvas);
  virtual void PaintChildren(gfx::Canvas* canvas);
  // x, y in screen coordinates.
  virtual void ShowContextMenu(int x, int y, bool is_mouse_gesture);
  virtual gfx::Insets GetInsets() const;
  // Null keeps the current cursor.
  virtual HCURSOR GetCursorForPoint(Event::EventType /*type*/, int /*x*/, int /*y*/) {
    return nullptr;
  }
  // Inside (0, 0, width, height), right and bottom edges excluded.
  virtual bool HitTest(const gfx::Point& point) const;
  virtual bool GetTooltipText(int /*x*/, int /*y*/, std::u16string* /*tooltip*/) { return false; }
  virtual const char* GetClassName() const;
  // A nested tree that focus traversal enters at this view; null by default.
  virtual FocusTraversable* GetFocusTraversable() { return nullptr; }
  virtual gfx::Point GetKeyboardContextMenuLocation();
  // The border's outline that children are clipped to; empty without one.
  virtual void GetClipPath(SkPath* path);
  virtual bool HasHitTestMask() const { return false; }
  virtual void ViewHierarchyChanged(bool /*is_add*/, View* /*parent*/, View* /*child*/) {}
  virtual void VisibilityChanged(View* /*starting_from*/, bool /*is_visible*/) {}
  // Re-registers accelerators when native windows of the tree change.
  virtual void NativeHierarchyChanged(bool attached, HWND native_view, RootView* root_view);
  virtual void ChildContentsSizeChanged(View* /*child*/) {}
  // Tells the parent that this view's content or preferred size changed.
  virtual void ContentsSizeChanged();
  // The layout engine's names for the pair above: a widget whose content
  // height changed asks its scrolling ancestor to keep it in sight. Override
  // ChildContentsSizeChanged, never these.
  void ScrollRectToVisible() { ContentsSizeChanged(); }
  void ScrollChildRectToVisible(View* child) { ChildContentsSizeChanged(child); }
  virtual void VisibleBoundsInRootChanged() {}
  // Gives the platform keyboard focus to the top-level window.
  virtual void Focus();
  virtual int GetDragOperations(int x, int y);
  virtual void WriteDragData(int x, int y, void* data);
  virtual void DragFinished() {}

  // Tree.
  void AddChildView(View* view);
  // REQUIRES: 0 <= index <= count; view is not this view.
  void AddChildViewAt(int index, View* view);
  // Removes without deleting.
  void RemoveChildView(View* view);
  void RemoveAllChildViews(bool delete_views);
  int GetChildViewCount() const { return static_cast<int>(children_.size()); }
  // Null at or beyond the count. REQUIRES: index >= 0.
  View* GetChildViewAt(int index) const;
  View* GetParent() const { return parent_; }
  // True when this view is a proper ancestor of `view`.
  bool IsParentOf(const View* view) const;
  void SetParentOwned(bool flag) { is_parent_owned_ = flag; }
  bool IsParentOwned() const { return is_parent_owned_; }
  void SetID(int id) { id_ = id; }
  int GetID() const { return id_; }
  void SetGroup(int group) { group_ = group; }
  int GetGroup() const { return group_; }
  // Appends this view when its group matches, then searches the children.
  void GetViewsWithGroup(int group, std::vector<View*>* out);

  // Bounds, in the parent's coordinates.
  void SetBounds(int x, int y, int width, int height);
  void SetBoundsRect(const gfx::Rect& bounds);
  const gfx::Rect& GetBounds() const { return bounds_; }
  int x() const { return bounds_.x(); }
  int y() const { return bounds_.y(); }
  int width() const { return bounds_.width(); }
  int height() const { return bounds_.height(); }
  gfx::Point GetPosition() const { return bounds_.origin(); }
  // (0, 0, width, height), or the part inside the border's insets.
  gfx::Rect GetLocalBounds(bool include_border) const;
  // The part of this view that shows in the root, in local coordinates.
  gfx::Rect GetVisibleBounds();

  // `source` null means screen coordinates.
  static void ConvertPointToView(View* source, View* target, gfx::Point* point);
  static void ConvertPointToWidget(const View* view, gfx::Point* point);
  static void ConvertPointToScreen(const View* view, gfx::Point* point);

  // Layout.
  void SetLayoutManager(LayoutManager* layout);
  LayoutManager* GetLayoutManager() const { return layout_manager_.get(); }
  void SetLayoutData(LayoutData* data);
  LayoutData* GetLayoutData() const { return layout_data_.get(); }

  // Painting parts; the view owns them.
  void SetBackground(Background* background);
  Background* GetBackground() const { return background_.get(); }
  void SetBorder(Border* border);
  Border* GetBorder() const { return border_.get(); }

  // Visible-bounds notification.
  void SetNotifyWhenVisibleBoundsInRootChanges(bool value);
  bool GetNotifyWhenVisibleBoundsInRootChanges() const {
    return notify_when_visible_bounds_in_root_changes_;
  }
  void AddDescendantToNotify(View* view);
  void RemoveDescendantToNotify(View* view);
  const std::vector<View*>* descendants_to_notify() const { return descendants_to_notify_.get(); }
  bool registered_for_visible_bounds_notification() const {
    return registered_for_visible_bounds_notification_;
  }
  void set_registered_for_visible_bounds_notification(bool value) {
    registered_for_visible_bounds_notification_ = value;
  }

  // Mouse processing, called by the root view.
  bool ProcessMousePressed(const MouseEvent& event, DragInfo* drag_info);
  bool ProcessMouseDragged(const MouseEvent& event, DragInfo* drag_info);
  void ProcessMouseReleased(const MouseEvent& event, bool canceled);
  // True when |dx| > 2 or |dy| > 2.
  static bool ExceededDragThreshold(int delta_x, int delta_y);
  // True while the root view scrolls, or when this view is its drag view.
  bool InDrag();
  void SetWantsDescendantMouse(bool value) { wants_descendant_mouse_ = value; }
  bool WantsDescendantMouse() const { return wants_descendant_mouse_; }

  void SetContextMenuController(ContextMenuController* menu_controller) {
    context_menu_controller_ = menu_controller;
  }
  ContextMenuController* GetContextMenuController() const { return context_menu_controller_; }
  void SetDragController(DragController* drag_controller) { drag_controller_ = drag_controller; }
  DragController* GetDragController() const { return drag_controller_; }

  View* GetNextFocusableView() const { return next_focusable_view_; }
  View* GetPreviousFocusableView() const { return previous_focusable_view_; }

  // Tooltip: tells the widget's tooltip manager, when there is one.
  void UpdateTooltip();

  // The registered part of the accelerator list.
  void RegisterPendingAccelerators();
  void UnregisterAccelerators(bool leave_data_intact);

 private:
  void DoRemoveChildView(View* view, bool update_focus_cycle, bool update_tool_tip,
                         bool delete_removed_view);
  void PropagateRemoveNotifications(View* parent);
  void PropagateAddNotifications(View* parent, View* child);
  void PropagateVisibilityNotifications(View* starting_from, bool is_visible);
  void ViewHierarchyChangedImpl(bool register_accelerators, bool is_add, View* parent,
                                View* child);
  void InitFocusSiblings(View* view, int index);
  static void RegisterChildrenForVisibleBoundsNotification(RootView* root, View* view);
  static void UnregisterChildrenForVisibleBoundsNotification(RootView* root, View* view);
  static void ConvertPointToViewImpl(View* source, View* target, gfx::Point* point,
                                     bool try_other_direction);

  int id_ = 0;
  int group_ = -1;
  bool enabled_ = true;
  bool focusable_ = false;
  gfx::Rect bounds_;
  View* parent_ = nullptr;
  std::vector<View*> children_;
  std::unique_ptr<LayoutManager> layout_manager_;
  std::unique_ptr<LayoutData> layout_data_;
  bool is_visible_ = true;
  bool is_parent_owned_ = true;
  bool notify_when_visible_bounds_in_root_changes_ = false;
  bool registered_for_visible_bounds_notification_ = false;
  bool accelerator_registration_delayed_ = false;
  std::unique_ptr<std::vector<View*>> descendants_to_notify_;
  std::unique_ptr<Background> background_;
  std::unique_ptr<Border> border_;
  View* next_focusable_view_ = nullptr;
  View* previous_focusable_view_ = nullptr;
  FocusManager* accelerator_focus_manager_ = nullptr;
  std::unique_ptr<std::vector<Accelerator>> accelerators_;
  size_t registered_accelerator_count_ = 0;
  ContextMenuController* context_menu_controller_ = nullptr;
  DragController* drag_controller_ = nullptr;
  bool wants_descendant_mouse_ = false;
};

// Shows a view's context menu; not owned by the view.
class ContextMenuController {
 public:
  // x, y in screen coordinates.
  virtual void ShowContextMenu(View* source, int x, int y, bool is_mouse_gesture) = 0;

 protected:
  virtual ~ContextMenuController() = default;
};

// Decides whether a press may start a drag; not owned by the view.
class DragController {
 public:
  virtual void WriteDragData(View* sender, int press_x, int press_y, void* data) = 0;
  // 0: no drag possible.
  virtual int GetDragOperations(View* sender, int x, int y) = 0;
  virtual void DragThresholdExceeded(View* sender, int start_x, int start_y, int x, int y) = 0;

 protected:
  virtual ~DragController() = default;
};

}  // namespace views

#endif  // WUZO_VIEWS_VIEW_H_
