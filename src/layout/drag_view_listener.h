// Told by a kinetic scroll view (DraggableView) when the pen starts to scroll
// its content and where a fling came to rest. Implemented by screens; the
// scroll view does not own it.
#ifndef WUZO_LAYOUT_DRAG_VIEW_LISTENER_H_
#define WUZO_LAYOUT_DRAG_VIEW_LISTENER_H_

namespace layout {

class DragViewListener {
 public:
  // Where a fling stopped.
  enum StopPosition {
    // At the top after a pull downwards (the pen ended below its press).
    kStoppedAtTop = 0,
    // At the end of the content (also the top when the content fits).
    kStoppedAtEnd = 1,
    kStoppedElsewhere = 2,
  };

  virtual void OnDragStarted() = 0;
  // `position` is a StopPosition.
  virtual void OnScrollStopped(int position) = 0;

 protected:
  virtual ~DragViewListener() = default;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_DRAG_VIEW_LISTENER_H_
