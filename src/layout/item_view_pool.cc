/*
 * Hands out the oldest view first. Recycle wraps the view in a unique_ptr before its size check,
 * so the early return deletes it.
 */
#include "layout/item_view_pool.h"

namespace layout {

views::View* ItemViewPool::Take() {
  if (views_.empty()) return nullptr;
  views::View* view = views_.front().release();
  views_.pop_front();
  return view;
}

void ItemViewPool::Recycle(views::View* view) {
  std::unique_ptr<views::View> owned(view);
  if (size() > max_size_) return;
  views_.push_back(std::move(owned));
}

}  // namespace layout
