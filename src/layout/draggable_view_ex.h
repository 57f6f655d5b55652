// DraggableViewEx: the kinetic scroll view whose children are stacked from
// the top by a VerticalLayout (layout element "draggableviewex"). A child
// whose content height changed asks it, through ScrollRectToVisible, to
// re-stack the children and keep the child's tracked y (GetBaseline) in
// sight. The soft keyboard looks for an ancestor of its class name to move
// a focused text field above the keyboard.
//
// UI thread only.
#ifndef WUZO_LAYOUT_DRAGGABLE_VIEW_EX_H_
#define WUZO_LAYOUT_DRAGGABLE_VIEW_EX_H_

#include "layout/draggable_view.h"

namespace layout {

class DraggableViewEx : public DraggableView {
 public:
  static const char kViewClassName[];

  DraggableViewEx();

  // DraggableView:
  // The stacked children's preferred height.
  int GetContentHeight() override;
  // Moves each visible child to its place below the previous one, keeping
  // the heights the last layout gave them.
  void LayoutContent(int top) override;

  // View:
  const char* GetClassName() const override;
  // Re-measures `child` (only), re-stacks the visible children and scrolls
  // so that the child's tracked y stays visible. Hidden children take no
  // place, as in the layout.
  void ChildContentsSizeChanged(views::View* child) override;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_DRAGGABLE_VIEW_EX_H_
