// DraggableView: a container whose content scrolls under the pen, keeps
// moving after the pen lifts with a speed that friction slows, springs back
// when pulled beyond either end, and shows a thin scroll bar while it moves.
//
// It sees the press, drags and release of every view inside it (the root
// view's global mouse events). Once a drag scrolls, or a fling starts, it
// sets the root view's scrolling mark so that the view under the pen takes
// the gesture for no tap (DragTrackingView).
//
// Subclasses say how tall the content is and how to move it: LayoutContent
// places the content at a top y, ScrollContent moves it by a delta. The scroll
// offset is how far the content is scrolled up: 0 at the top, negative while
// pulled down beyond it, above the maximum (content height minus view height,
// at least 0) while pulled up beyond the end.
//
// UI thread only. The fling timer runs on the UI message loop, every 100 ms,
// and adapts each step to the tick count that really passed.
#ifndef WUZO_LAYOUT_DRAGGABLE_VIEW_H_
#define WUZO_LAYOUT_DRAGGABLE_VIEW_H_

#include <cstdint>

#include "base/gfx/point.h"
#include "base/timer.h"
#include "views/view.h"

namespace layout {

class DragViewListener;

class DraggableView : public views::View {
 public:
  static constexpr int64_t kFlingStepUs = 100000;

  DraggableView();
  ~DraggableView() override;

  // The content's full height.
  virtual int GetContentHeight() = 0;
  // Places the content with its top at `top` (minus the scroll offset).
  virtual void LayoutContent(int top);
  // Moves the content by `delta` pixels, down when positive.
  virtual void ScrollContent(int delta);

  // Change the offset without laying out or repainting.
  void ScrollBy(int delta) { scroll_offset_ += delta; }
  void ResetScroll() { scroll_offset_ = 0; }
  int scroll_offset() const { return scroll_offset_; }
  // max(content height - view height, 0).
  int GetMaxScrollOffset();

  bool is_flinging() const { return flinging_; }
  bool is_dragging() const { return dragging_; }
  // Not owned; may be null.
  void set_listener(DragViewListener* listener) { listener_ = listener; }
  DragViewListener* listener() const { return listener_; }
  void set_show_scroll_bar(bool show) { show_scroll_bar_ = show; }

  // View:
  // Stops any fling; with a layout manager, returns an offset beyond the end
  // to the top and stacks the children from minus the offset; then lays out
  // every child.
  void Layout() override;
  void PaintOverChildren(gfx::Canvas* canvas) override;
  void OnGlobalMousePressed(const views::MouseEvent& event) override;
  void OnGlobalMouseDragged(const views::MouseEvent& event) override;
  void OnGlobalMouseReleased(const views::MouseEvent& event) override;

 protected:
  // Ends a fling where the content is, forgetting its speed, so that the
  // next tap does not resume it.
  void StopFling();

 private:
  void FlingStep();
  void SetRootScrolling();
  int StopPositionCode();

  int scroll_offset_ = 0;
  bool flinging_ = false;
  // Pixels per millisecond; positive moves the content down.
  double speed_ = 0;
  // The speed of a fling a press interrupted, added to the next drag's.
  double carried_speed_ = 0;
  gfx::Point last_point_;
  uint32_t press_tick_ = 0;
  uint32_t last_move_tick_ = 0;
  bool touching_ = false;
  bool show_scroll_bar_ = false;
  bool dragging_ = false;
  gfx::Point press_point_;
  DragViewListener* listener_ = nullptr;
  base::RepeatingTimer<DraggableView> fling_timer_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_DRAGGABLE_VIEW_H_
