#include "views/fill_layout.h"

#include "views/view.h"

namespace views {

void FillLayout::Layout(View* host) {
  if (host->GetChildViewCount() == 0) return;
  host->GetChildViewAt(0)->SetBounds(0, 0, host->width(), host->height());
}

gfx::Size FillLayout::GetPreferredSize(View* host) {
  // An empty host has nothing to prefer; asking is not an error here.
  if (host->GetChildViewCount() == 0) return gfx::Size();
  return host->GetChildViewAt(0)->GetPreferredSize();
}

}  // namespace views
