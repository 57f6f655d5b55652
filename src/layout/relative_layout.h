// RelativeLayout: places every child (visible or not) by its
// RelativeLayoutData against the host's edges or centre. Children may
// overlap; the host prefers no size of its own.
#ifndef WUZO_LAYOUT_RELATIVE_LAYOUT_H_
#define WUZO_LAYOUT_RELATIVE_LAYOUT_H_

#include "views/layout_manager.h"

namespace layout {

class RelativeLayout : public views::LayoutManager {
 public:
  RelativeLayout() = default;
  RelativeLayout(const RelativeLayout&) = delete;
  RelativeLayout& operator=(const RelativeLayout&) = delete;

  // LayoutManager:
  // Vertically the centre wins over the top, the top over the bottom;
  // horizontally the centre wins over the right. Centring ignores margins.
  void Layout(views::View* host) override;
  // Always 0 x 0.
  gfx::Size GetPreferredSize(views::View* host) override;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_RELATIVE_LAYOUT_H_
