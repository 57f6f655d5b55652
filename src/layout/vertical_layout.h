// VerticalLayout: stacks the host's visible children from the top, each in
// the width its VerticalLayoutData asks for and aligned by it. Children with
// a weight share what the unweighted children leave of the host's height,
// in proportion to their weights. Invisible children keep their bounds and
// take no space. Host insets are not used.
#ifndef WUZO_LAYOUT_VERTICAL_LAYOUT_H_
#define WUZO_LAYOUT_VERTICAL_LAYOUT_H_

#include "views/layout_manager.h"

namespace layout {

class VerticalLayout : public views::LayoutManager {
 public:
  VerticalLayout() = default;
  VerticalLayout(const VerticalLayout&) = delete;
  VerticalLayout& operator=(const VerticalLayout&) = delete;

  // The vertical pass with the first child's margin box starting at
  // `start_y`; a scrolling host passes minus its scroll offset.
  static void LayoutChildren(views::View* host, int start_y);

  // LayoutManager:
  void Layout(views::View* host) override;
  // The stacked children's size; with any weighted child at least the
  // host's current height.
  gfx::Size GetPreferredSize(views::View* host) override;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_VERTICAL_LAYOUT_H_
