/*
 * Tests FillLayout on a real View host, using SizedView children whose preferred size is fixed at
 * construction.
 */
#include "views/fill_layout.h"

#include "gtest/gtest.h"
#include "views/border.h"
#include "views/view.h"

namespace views {
namespace {

class SizedView : public View {
 public:
  explicit SizedView(gfx::Size size) : size_(size) {}
  gfx::Size GetPreferredSize() override { return size_; }

 private:
  gfx::Size size_;
};

// With no child, the preferred size is 0x0 and the height for any width is 0. Layout() must simply
// return without touching a child.
TEST(FillLayoutTest, AHostWithoutAChildPrefersNothingAndLaysOutNothing) {
  View host;
  host.SetLayoutManager(new FillLayout);
  host.SetBounds(0, 0, 50, 60);
  EXPECT_EQ(gfx::Size(), host.GetPreferredSize());
  EXPECT_EQ(0, host.GetHeightForWidth(10));
  host.Layout();
}

// The empty border of 1, 2, 3 and 4 does not shrink the first child, which gets all 50x60 of the
// host. The second child keeps its 5,5,5,5 bounds. The height for width is the first child's
// preferred height of 22, whatever the width. Setting the host's bounds is expected to lay it out.
TEST(FillLayoutTest, OnlyTheFirstChildCoversTheWholeHostBorderIncluded) {
  View host;
  host.SetLayoutManager(new FillLayout);
  host.SetBorder(Border::CreateEmptyBorder(1, 2, 3, 4));
  View* first = new SizedView(gfx::Size(11, 22));
  View* second = new SizedView(gfx::Size(33, 44));
  second->SetBounds(5, 5, 5, 5);
  host.AddChildView(first);
  host.AddChildView(second);
  host.SetBounds(0, 0, 50, 60);
  EXPECT_EQ(gfx::Rect(0, 0, 50, 60), first->GetBounds());
  EXPECT_EQ(gfx::Rect(5, 5, 5, 5), second->GetBounds());
  EXPECT_EQ(gfx::Size(11, 22), host.GetPreferredSize());
  EXPECT_EQ(22, host.GetHeightForWidth(1000));
}

}  // namespace
}  // namespace views
