/*
 * Stacks the visible children down from a top y with their pads, both on drags (LayoutContent) and
 * when one child re-measures (ChildContentsSizeChanged). A re-measure also picks a new scroll
 * offset from the child's tracked y, clamps it to the scrollable range and shifts every visible
 * child by the change.
 */
#include "layout/draggable_view_ex.h"

#include <algorithm>

#include "layout/layout_data.h"
#include "layout/vertical_layout.h"

namespace layout {

const char DraggableViewEx::kViewClassName[] = "draggable_viewex";

DraggableViewEx::DraggableViewEx() { SetLayoutManager(new VerticalLayout); }

const char* DraggableViewEx::GetClassName() const { return kViewClassName; }

int DraggableViewEx::GetContentHeight() { return GetPreferredSize().height(); }

void DraggableViewEx::LayoutContent(int top) {
  int y = top;
  for (int i = 0; i < GetChildViewCount(); ++i) {
    views::View* child = GetChildViewAt(i);
    if (!child->IsVisible()) continue;
    const LayoutData data = LayoutDataOf<LayoutData>(child);
    y += data.pad_top;
    child->SetBounds(child->x(), y, child->width(), child->height());
    y += child->height() + data.pad_bottom;
  }
}

void DraggableViewEx::ChildContentsSizeChanged(views::View* child) {
  if (!child->IsVisible()) return;
  int y = -scroll_offset();
  int scroll = 0;
  for (int i = 0; i < GetChildViewCount(); ++i) {
    views::View* view = GetChildViewAt(i);
    if (!view->IsVisible()) continue;
    const LayoutData data = LayoutDataOf<LayoutData>(view);
    y += data.pad_top;
    int h = view->height();
    if (view == child) {
      // A child whose layout height depends on its width is measured at its current width.
      h = data.height == LayoutData::kDependOnWidth ? view->GetHeightForWidth(view->width())
                                                    : view->GetPreferredSize().height();
      const int tracked = view->GetBaseline();
      if (tracked != -1) {
        const int t = std::min(tracked, h);
        // At or above the view's top, the tracked y is brought to the top; below it, the content
        // moves up by the tracked y. E.g. a child at -152 tracking 100 gives 52 less offset, and a
        // child at 104 tracking 150 gives 150 more.
        scroll = y <= 0 ? -(t + y) : -t;
      }
    }
    view->SetBounds(view->x(), y, view->width(), h);
    y += h + data.pad_bottom;
  }

  const int old_offset = scroll_offset();
  // Max is never negative, so clamp's bounds are ordered; an overscrolled offset is pulled back
  // into range.
  const int new_offset = std::clamp(old_offset - scroll, 0, GetMaxScrollOffset());
  ScrollBy(new_offset - old_offset);
  if (new_offset != old_offset) {
    for (int i = 0; i < GetChildViewCount(); ++i) {
      views::View* view = GetChildViewAt(i);
      if (!view->IsVisible()) continue;
      view->SetBounds(view->x(), view->y() + old_offset - new_offset, view->width(),
                      view->height());
    }
  }
  // Children below the re-measured one moved even when the offset did not.
  SchedulePaint();
}

}  // namespace layout
