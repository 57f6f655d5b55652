// ItemViewPool: spare row views of a recycling list, kept for reuse instead
// of being deleted and built again as rows scroll out of sight and in. It
// owns every view it holds and deletes them with itself. UI thread only.
#ifndef WUZO_LAYOUT_ITEM_VIEW_POOL_H_
#define WUZO_LAYOUT_ITEM_VIEW_POOL_H_

#include <deque>
#include <memory>

#include "views/view.h"

namespace layout {

class ItemViewPool {
 public:
  static constexpr int kDefaultMaxSize = 10;

  explicit ItemViewPool(int max_size = kDefaultMaxSize) : max_size_(max_size) {}
  ItemViewPool(const ItemViewPool&) = delete;
  ItemViewPool& operator=(const ItemViewPool&) = delete;

  // The oldest spare view, now the caller's; null when there is none.
  views::View* Take();
  // Takes `view` (which has no parent); deletes it when the pool already
  // holds more than its maximum.
  void Recycle(views::View* view);
  int size() const { return static_cast<int>(views_.size()); }

 private:
  const int max_size_;
  std::deque<std::unique_ptr<views::View>> views_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_ITEM_VIEW_POOL_H_
