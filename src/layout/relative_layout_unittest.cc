/*
 * Tests RelativeLayout on a 200 by 300 host with one 40 by 20 SizedView, across flag and margin
 * cases, checking the child's bounds and that the host prefers no size. Also checks a child with
 * no layout data, and HorizontalLayout placing children side by side.
 */
#include "layout/relative_layout.h"

#include <gtest/gtest.h>

#include "layout/horizontal_layout.h"
#include "layout/layout_data.h"
#include "layout/test_views.h"

namespace layout {
namespace {

// Bit flags, so one int in a case can set any mix of the six alignment fields.
enum Flag {
  kLeft = 1,
  kRight = 2,
  kTop = 4,
  kBottom = 8,
  kCenterV = 16,
  kCenterH = 32,
};

TEST(RelativeLayoutTest, PlacesEachChildAgainstTheHost) {
  const int kFill = LayoutData::kFillParent;
  const int kWrap = LayoutData::kWrapContent;
  struct Case {
    const char* name;
    int width, height, flags;
    int pads[4];  // left, top, right, bottom
    gfx::Rect expected;
  } cases[] = {
      {"top left by default, after the margins", kWrap, kWrap, 0, {3, 4, 0, 0}, {3, 4, 40, 20}},
      {"left changes nothing", kWrap, kWrap, kLeft, {3, 4, 0, 0}, {3, 4, 40, 20}},
      {"bottom right inside the margins", kWrap, kWrap, kBottom | kRight, {0, 0, 5, 6},
       {155, 274, 40, 20}},
      {"top wins over bottom", kWrap, kWrap, kTop | kBottom, {0, 4, 0, 6}, {0, 4, 40, 20}},
      {"centring ignores margins and wins", kWrap, kWrap, kCenterV | kCenterH | kTop | kRight,
       {9, 9, 9, 9}, {80, 140, 40, 20}},
      {"fill parent inside the margins", kFill, kFill, 0, {1, 2, 3, 4}, {1, 2, 196, 294}},
      {"fixed sizes", 70, 30, kBottom, {0, 0, 0, 0}, {0, 270, 70, 30}},
      {"height for the width", 50, LayoutData::kDependOnWidth, 0, {0, 0, 0, 0}, {0, 0, 50, 120}},
  };
  // Worked cases: bottom right gives x = 200 - 5 - 40 = 155 and y = 300 - 6 - 20 = 274. Centring
  // gives x = (200 - 40) / 2 = 80 and y = (300 - 20) / 2 = 140, whatever the 9-pixel margins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views::View host;
    host.SetLayoutManager(new RelativeLayout);
    auto* child = new SizedView(gfx::Size(40, 20), 6000);
    auto* data = new RelativeLayoutData;
    data->width = c.width;
    data->height = c.height;
    data->align_parent_left = c.flags & kLeft;
    data->align_parent_right = c.flags & kRight;
    data->align_parent_top = c.flags & kTop;
    data->align_parent_bottom = c.flags & kBottom;
    data->center_vertical = c.flags & kCenterV;
    data->center_horizontal = c.flags & kCenterH;
    SetPads(c.pads, data);
    child->SetLayoutData(data);
    host.AddChildView(child);
    // The child's bounds are read straight after this call, which is what lays the host out here.
    host.SetBounds(0, 0, 200, 300);
    EXPECT_EQ(c.expected, child->GetBounds());
    EXPECT_EQ(gfx::Size(), host.GetPreferredSize());
  }
}

TEST(RelativeLayoutTest, ChildrenWithoutRecordsSitTopLeftAtTheirPreferredSize) {
  views::View host;
  host.SetLayoutManager(new RelativeLayout);
  auto* child = new SizedView(gfx::Size(40, 20));
  // The child is hidden yet still placed, at (0, 0) and its preferred size, since it has no layout
  // data attached.
  child->SetVisible(false);
  host.AddChildView(child);
  host.SetBounds(0, 0, 200, 300);
  EXPECT_EQ(gfx::Rect(0, 0, 40, 20), child->GetBounds());
}

TEST(HorizontalLayoutTest, EveryChildTakesItsPreferredWidthAndTheFullHeight) {
  views::View host;
  host.SetLayoutManager(new HorizontalLayout);
  auto* first = new SizedView(gfx::Size(30, 10));
  auto* hidden = new SizedView(gfx::Size(20, 50));
  auto* last = new SizedView(gfx::Size(45, 25));
  hidden->SetVisible(false);
  host.AddChildView(first);
  host.AddChildView(hidden);
  host.AddChildView(last);
  host.SetBounds(0, 0, 200, 40);
  EXPECT_EQ(gfx::Rect(0, 0, 30, 40), first->GetBounds());
  // The hidden child still takes its 20 pixels of width. Its 50-pixel height also counts in the
  // preferred size: 30 + 20 + 45 = 95 wide by 50 high.
  EXPECT_EQ(gfx::Rect(30, 0, 20, 40), hidden->GetBounds());
  EXPECT_EQ(gfx::Rect(50, 0, 45, 40), last->GetBounds());
  EXPECT_EQ(gfx::Size(95, 50), host.GetPreferredSize());
}

}  // namespace
}  // namespace layout
