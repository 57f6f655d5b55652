#include "page_kit/prompt_scroll_view.h"

#include <algorithm>

#include "layout/layout_data.h"
#include "views/controls/label.h"

namespace page_kit {

PromptScrollView::PromptScrollView(views::Label* label) : label_(label) {
  AddChildView(label_);
  set_show_scroll_bar(true);
}

int PromptScrollView::GetContentHeight() {
  // As the vertical pass places the label, which the toolkit's preferred
  // size of a stack does not (it measures at the view's full width).
  const layout::LayoutData margins = layout::LayoutDataOf<layout::LayoutData>(label_);
  return margins.pad_top +
         label_->GetHeightForWidth(width() - margins.pad_left - margins.pad_right) +
         margins.pad_bottom;
}

gfx::Size PromptScrollView::GetPreferredSize() {
  return gfx::Size(width(), std::min(GetContentHeight(), max_height_));
}

void PromptScrollView::OnGlobalMouseDragged(const views::MouseEvent& event) {
  if (GetMaxScrollOffset() > 0)
    layout::DraggableViewEx::OnGlobalMouseDragged(event);
}

}  // namespace page_kit
