// Views with fixed answers for layout tests.
#ifndef WUZO_LAYOUT_TEST_VIEWS_H_
#define WUZO_LAYOUT_TEST_VIEWS_H_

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

}  // namespace layout

#endif  // WUZO_LAYOUT_TEST_VIEWS_H_
