/*
 * Stacks item views top to bottom at one height: AddItem records order and adopts parentless
 * views, the preferred height sums the items, and Layout places item k at k times that height.
 */
#include "layout/list_view_ex.h"

namespace layout {

void ListViewEx::AddItem(views::View* item) {
  items_.push_back(item);
  if (!item->GetParent()) AddChildView(item);
}

gfx::Size ListViewEx::GetPreferredSize() {
  const int width = GetParent() ? GetParent()->width() : 0;
  return gfx::Size(width, item_height_ * static_cast<int>(items_.size()));
}

void ListViewEx::Layout() {
  for (size_t k = 0; k < items_.size(); ++k)
    items_[k]->SetBounds(0, static_cast<int>(k) * item_height_, width(), item_height_);
}

}  // namespace layout
