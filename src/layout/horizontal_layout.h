// HorizontalLayout: places every child (visible or not) left to right at its
// preferred width and the host's full height. It reads no layout data.
#ifndef WUZO_LAYOUT_HORIZONTAL_LAYOUT_H_
#define WUZO_LAYOUT_HORIZONTAL_LAYOUT_H_

#include "views/layout_manager.h"

namespace layout {

class HorizontalLayout : public views::LayoutManager {
 public:
  HorizontalLayout() = default;
  HorizontalLayout(const HorizontalLayout&) = delete;
  HorizontalLayout& operator=(const HorizontalLayout&) = delete;

  // LayoutManager:
  void Layout(views::View* host) override;
  // The sum of the children's preferred widths by the tallest one.
  gfx::Size GetPreferredSize(views::View* host) override;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_HORIZONTAL_LAYOUT_H_
