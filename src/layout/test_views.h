// Views with fixed answers for layout tests.
#ifndef WUZO_LAYOUT_TEST_VIEWS_H_
#define WUZO_LAYOUT_TEST_VIEWS_H_

#include <string>
#include <vector>

#include "layout/layout_data.h"
#include "views/controls/button/button.h"
#include "views/controls/button/text_button.h"
#include "views/controls/label.h"
#include "views/view.h"

namespace layout {

// Prefers `size`; its height for a width w is area / w (0 for w <= 0), or
// the preferred height without an area.
class SizedView : public views::View {
 public:
  explicit SizedView(gfx::Size size, int area = 0) : size_(size), area_(area) {}
  gfx::Size GetPreferredSize() override { return size_; }
  int GetHeightForWidth(int width) override {
    if (area_ == 0) return size_.height();
    return width > 0 ? area_ / width : 0;
  }

 private:
  gfx::Size size_;
  int area_;
};

// The first button at or below `view` whose string id is `id`, or null.
inline views::Button* FindButtonById(views::View* view, const std::u16string& id) {
  if (auto* button = dynamic_cast<views::Button*>(view))
    if (button->GetStringId() == id) return button;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (views::Button* found = FindButtonById(view->GetChildViewAt(i), id)) return found;
  return nullptr;
}

// The string ids of the shown icon-only buttons at or below `view` that are
// narrower than their icon with its insets: the icon and the frame around it
// are cut on their right.
inline std::vector<std::u16string> ClippedIconButtons(views::View* view) {
  std::vector<std::u16string> clipped;
  if (!view->IsVisible()) return clipped;
  if (auto* button = dynamic_cast<views::TextButton*>(view)) {
    if (button->text().empty() && button->width() > 0 &&
        button->width() < button->GetPreferredSize().width())
      clipped.push_back(button->GetStringId());
  }
  for (int i = 0; i < view->GetChildViewCount(); ++i) {
    std::vector<std::u16string> more = ClippedIconButtons(view->GetChildViewAt(i));
    clipped.insert(clipped.end(), more.begin(), more.end());
  }
  return clipped;
}

// The texts of the shown labels and text buttons at or below `view` that
// their frame cuts: a line wider than the frame, or wrapped lines taller.
inline std::vector<std::u16string> CutTexts(views::View* view) {
  std::vector<std::u16string> cut;
  if (!view->IsVisible()) return cut;
  if (auto* label = dynamic_cast<views::Label*>(view)) {
    const bool fits = label->IsMultiLine()
                          ? label->GetHeightForWidth(label->width()) <= label->height()
                          : label->GetPreferredSize().width() <= label->width();
    if (!label->GetText().empty() && !fits) cut.push_back(label->GetText());
  }
  if (auto* button = dynamic_cast<views::TextButton*>(view)) {
    // The text as it is now: the preferred size keeps the widest text set.
    if (!button->text().empty() && button->font().GetStringWidth(button->text()) >
                                       button->width() - button->GetInsets().width())
      cut.push_back(button->text());
  }
  for (int i = 0; i < view->GetChildViewCount(); ++i) {
    std::vector<std::u16string> more = CutTexts(view->GetChildViewAt(i));
    cut.insert(cut.end(), more.begin(), more.end());
  }
  return cut;
}

// Margins from a table row: left, top, right, bottom.
inline void SetPads(const int pads[4], LayoutData* data) {
  data->pad_left = pads[0];
  data->pad_top = pads[1];
  data->pad_right = pads[2];
  data->pad_bottom = pads[3];
}

}  // namespace layout

#endif  // WUZO_LAYOUT_TEST_VIEWS_H_
