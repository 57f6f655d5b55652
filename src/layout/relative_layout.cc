/*
 * Places each child of a RelativeLayout host by its RelativeLayoutData. Each child's size is
 * worked out first, within the host less that child's margins; its position follows, where later
 * checks override earlier ones to give the precedence the header states.
 */
#include "layout/relative_layout.h"

#include "layout/layout_data.h"
#include "views/view.h"

namespace layout {

void RelativeLayout::Layout(views::View* host) {
  const int host_width = host->width();
  const int host_height = host->height();
  for (int i = 0; i < host->GetChildViewCount(); ++i) {
    views::View* child = host->GetChildViewAt(i);
    RelativeLayoutData data = LayoutDataOf<RelativeLayoutData>(child);
    int w = ChildWidth(child, data, host_width - data.pad_left - data.pad_right);
    // ChildHeight is passed the width just chosen as well as the height left inside the margins.
    int h = ChildHeight(child, data, w, host_height - data.pad_top - data.pad_bottom);

    int y = data.pad_top;
    if (data.align_parent_bottom) y = host_height - data.pad_bottom - h;
    if (data.align_parent_top) y = data.pad_top;
    if (data.center_vertical) y = (host_height - h) / 2;
    int x = data.pad_left;
    if (data.align_parent_right) x = host_width - data.pad_right - w;
    if (data.center_horizontal) x = (host_width - w) / 2;
    child->SetBounds(x, y, w, h);
  }
}

gfx::Size RelativeLayout::GetPreferredSize(views::View* /*host*/) { return gfx::Size(); }

}  // namespace layout
