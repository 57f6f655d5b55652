// RootView: the top of a widget's view tree. Its one child is the contents
// view. It merges repaint requests into one invalid rectangle painted at
// most once per posted task, routes pen, key and wheel input through the
// tree, and is the FocusTraversable of its tree. Owned by its widget.
// UI thread only.
#ifndef WUZO_VIEWS_WIDGET_ROOT_VIEW_H_
#define WUZO_VIEWS_WIDGET_ROOT_VIEW_H_

#include <string>
#include <vector>

#include "views/focus/focus_manager.h"
#include "views/view.h"

namespace views {

class PaintTask;

class RootView : public View, public FocusTraversable {
 public:
  static const char kViewClassName[];

  explicit RootView(Widget* widget);
  ~RootView() override;

  // View:
  bool IsVisibleInRootView() const override;
  // Both schedule the whole root view.
  void SchedulePaintXYWH(int x, int y, int width, int height) override;
  void SchedulePaintAll() override;
  void SchedulePaintRect(const gfx::Rect& rect, bool urgent) override;
  void PaintNow() override;
  Widget* GetWidget() const override { return widget_; }
  bool GetAccessibleName(std::u16string* name) override;
  void SetAccessibleName(const std::u16string& name) override;
  bool GetAccessibleRole(int* role) override;
  bool OnMousePressed(const MouseEvent& event) override;
  bool OnMouseDragged(const MouseEvent& event) override;
  void OnMouseReleased(const MouseEvent& event, bool canceled) override;
  void OnMouseMoved(const MouseEvent& event) override;
  void SetMouseHandler(View* new_mouse_handler) override;
  // Clears the clip to 0 and paints the tree inside the invalid rectangle.
  void ProcessPaint(gfx::Canvas* canvas) override;
  const char* GetClassName() const override;
  void ViewHierarchyChanged(bool is_add, View* parent, View* child) override;

  // False when nothing is invalid; with `urgent_only`, whether an urgent
  // paint was asked.
  virtual bool NeedsPainting(bool urgent_only);
  virtual void ProcessMouseExited();
  // Offers the wheel to the focused view, then its ancestors.
  virtual bool ProcessMouseWheelEvent(const MouseWheelEvent& event);
  virtual void SetFocusTraversableParent(FocusTraversable* focus_traversable);
  virtual void SetFocusTraversableParentView(View* view);

  // Adds `rect` (root coordinates) to the invalid area. Urgent requests are
  // painted by the window layer after the current message; others by one
  // posted task per burst.
  void SchedulePaint(const gfx::Rect& rect, bool urgent);
  const gfx::Rect& GetScheduledPaintRect() const { return invalid_rect_; }
  // The invalid area inside the root view's bounds.
  gfx::Rect GetConstrainedPaintRect();
  void ClearPaintRect();
  // WM_PAINT: paints the window's update region, which is first widened by
  // what the root view still has to paint.
  void OnPaint(HWND window);
  // True while a paint task is posted and not yet run.
  bool HasPendingPaintTask() const { return pending_paint_task_ != nullptr; }

  void ProcessMouseDragCanceled();
  // Offers the key to the focused view, then its ancestors.
  bool ProcessKeyEvent(const KeyEvent& event);

  void SetContentsView(View* contents_view);
  // The focus manager's focused view when it lies visibly in this tree.
  View* GetFocusedView();
  void FocusView(View* view);

  // The mark a kinetic scroll view sets once a press became a scroll; it is
  // cleared at every press. View::InDrag is true while it is set.
  void SetScrolling(bool scrolling) { scrolling_ = scrolling; }
  bool IsScrolling() const { return scrolling_; }
  View* GetDragView() const { return drag_view_; }

  void ViewBoundsChanged(View* view, bool size_changed, bool position_changed);
  void RegisterViewForVisibleBoundsNotification(View* view);
  void UnregisterViewForVisibleBoundsNotification(View* view);
  void NotifyNativeViewHierarchyChanged(bool attached, HWND native_view);

  // FocusTraversable:
  View* FindNextFocusableView(View* starting_view, bool reverse, Direction direction,
                              bool check_starting_view, FocusTraversable** focus_traversable,
                              View** focus_traversable_view) override;
  FocusTraversable* GetFocusTraversableParent() override { return focus_traversable_parent_; }
  View* GetFocusTraversableParentView() override { return focus_traversable_parent_view_; }

 private:
  friend class PaintTask;

  View* FindNextFocusableViewImpl(View* starting_view, bool check_starting_view, bool can_go_up,
                                  bool can_go_down, int skip_group_id,
                                  FocusTraversable** focus_traversable,
                                  View** focus_traversable_view, bool reverse);
  View* FindSelectedViewForGroup(View* view);
  bool IsCandidate(View* view, int skip_group_id);
  gfx::Point ConvertPointToMouseHandler(const gfx::Point& point);
  void UpdateCursor(const MouseEvent& event);
  void SetActiveCursor(HCURSOR cursor);
  void NotifyNativeViewHierarchyChangedImpl(View* view, bool attached, HWND native_view);

  Widget* widget_;
  gfx::Rect invalid_rect_;
  bool invalid_rect_urgent_ = false;
  PaintTask* pending_paint_task_ = nullptr;
  bool paint_task_needed_ = false;
  View* mouse_pressed_handler_ = nullptr;
  bool explicit_mouse_handler_ = false;
  View* mouse_move_handler_ = nullptr;
  View* last_click_handler_ = nullptr;
  int last_mouse_event_flags_ = 0;
  int last_mouse_event_x_ = -1;
  int last_mouse_event_y_ = -1;
  DragInfo drag_info_;
  std::vector<View*> global_mouse_views_;
  bool scrolling_ = false;
  HCURSOR previous_cursor_ = nullptr;
  FocusTraversable* focus_traversable_parent_ = nullptr;
  View* focus_traversable_parent_view_ = nullptr;
  View* drag_view_ = nullptr;
  std::u16string accessible_name_;
};

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_ROOT_VIEW_H_
