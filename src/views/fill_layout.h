// FillLayout: the host's first child covers the whole host, border included;
// other children are left alone. The host prefers its first child's size,
// or 0x0 while it has no child.
#ifndef WUZO_VIEWS_FILL_LAYOUT_H_
#define WUZO_VIEWS_FILL_LAYOUT_H_

#include "views/layout_manager.h"

namespace views {

class FillLayout : public LayoutManager {
 public:
  FillLayout() = default;
  FillLayout(const FillLayout&) = delete;
  FillLayout& operator=(const FillLayout&) = delete;

  void Layout(View* host) override;
  gfx::Size GetPreferredSize(View* host) override;
};

}  // namespace views

#endif  // WUZO_VIEWS_FILL_LAYOUT_H_
