/*
 * Lays children side by side from x 0, each at its preferred width and the host's full height.
 * With preferred widths 30 and 50, the children land at x 0 and x 30. Preferred heights matter
 * only to GetPreferredSize.
 */
#include "layout/horizontal_layout.h"

#include <algorithm>

#include "views/view.h"

namespace layout {

void HorizontalLayout::Layout(views::View* host) {
  int x = 0;
  for (int i = 0; i < host->GetChildViewCount(); ++i) {
    views::View* child = host->GetChildViewAt(i);
    int width = child->GetPreferredSize().width();
    child->SetBounds(x, 0, width, host->height());
    x += width;
  }
}

gfx::Size HorizontalLayout::GetPreferredSize(views::View* host) {
  int width = 0;
  int height = 0;
  for (int i = 0; i < host->GetChildViewCount(); ++i) {
    gfx::Size size = host->GetChildViewAt(i)->GetPreferredSize();
    width += size.width();
    height = std::max(height, size.height());
  }
  return gfx::Size(width, height);
}

}  // namespace layout
