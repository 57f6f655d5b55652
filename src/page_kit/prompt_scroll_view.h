// The place of a message box's text: a kinetic scroll view holding the
// text's multi-line label. It is as tall as the text, up to the height its
// box can spare; a text taller than that scrolls under the pen (with the
// scroll bar while it moves), one that fits does not move. UI thread only.
#ifndef WUZO_PAGE_KIT_PROMPT_SCROLL_VIEW_H_
#define WUZO_PAGE_KIT_PROMPT_SCROLL_VIEW_H_

#include <climits>

#include "layout/draggable_view_ex.h"

namespace views {
class Label;
}

namespace page_kit {

class PromptScrollView : public layout::DraggableViewEx {
 public:
  // Takes `label` as its only child, placed by the label's layout record
  // (VerticalLayoutData): its margins, and a width and height that should
  // fill the view's width and depend on it.
  explicit PromptScrollView(views::Label* label);
  PromptScrollView(const PromptScrollView&) = delete;
  PromptScrollView& operator=(const PromptScrollView&) = delete;

  // The most the view's preferred height may be; no bound by default.
  void set_max_height(int max_height) { max_height_ = max_height; }

  // layout::DraggableView:
  // The label's height with its margins, at the view's current width.
  int GetContentHeight() override;

  // views::View:
  // The current width, and the content's height up to the bound.
  gfx::Size GetPreferredSize() override;
  // Scrolls only a text taller than the view.
  void OnGlobalMouseDragged(const views::MouseEvent& event) override;

 private:
  views::Label* const label_;
  int max_height_ = INT_MAX;
};

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_PROMPT_SCROLL_VIEW_H_
