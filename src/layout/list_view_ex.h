// ListViewEx: a plain stack of item views of one height, each as wide as the
// list. The item views are the list's children; the list only remembers
// their order. UI thread only.
#ifndef WUZO_LAYOUT_LIST_VIEW_EX_H_
#define WUZO_LAYOUT_LIST_VIEW_EX_H_

#include <vector>

#include "views/view.h"

namespace layout {

class ListViewEx : public views::View {
 public:
  // The item height without the layout's item_height: 40 pixels, unscaled.
  static constexpr int kDefaultItemHeight = 40;

  ListViewEx() = default;

  // Appends `item` to the stack, adding it as a child when it has no parent.
  void AddItem(views::View* item);
  void set_item_height(int height) { item_height_ = height; }
  int item_height() const { return item_height_; }

  // View:
  // The parent's width by the items' total height.
  gfx::Size GetPreferredSize() override;
  // Item k gets (0, k * item height, list width, item height).
  void Layout() override;

 private:
  std::vector<views::View*> items_;
  int item_height_ = kDefaultItemHeight;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_LIST_VIEW_EX_H_
