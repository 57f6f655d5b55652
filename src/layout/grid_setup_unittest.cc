/*
 * Checks the two grid helpers by adding SizedView children with fixed preferred sizes, then
 * comparing their bounds with positions worked out by hand. The horizontal tests cover margin
 * spacers, the three width kinds and weight sharing. The column tests cover row wrapping with
 * padding, and what happens when no column count is given.
 */
#include "layout/grid_setup.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/utf_string_conversions.h"
#include "layout/layout_data.h"
#include "layout/test_views.h"
#include "platform/kernel/debug_output.h"

namespace layout {
namespace {

TEST(HorizontalGridTest, EachChildAddsItsColumnAndMarginSpacers) {
  views::View host;
  HorizontalGrid grid(&host);
  // Each child gets its own GridLayoutData with the given width kind, weight and margins; after
  // grid.Add the host owns it.
  auto add = [&grid](gfx::Size preferred, int width, float weight, int pad_left, int pad_right) {
    auto* child = new SizedView(preferred);
    auto* data = new GridLayoutData;
    data->width = width;
    data->weight = weight;
    data->pad_left = pad_left;
    data->pad_right = pad_right;
    child->SetLayoutData(data);
    grid.Add(child);
    return child;
  };
  views::View* icon = add({30, 10}, LayoutData::kWrapContent, 0, 5, 0);
  views::View* text = add({50, 10}, LayoutData::kFillParent, 1.0f, 0, 8);
  views::View* fixed = add({99, 10}, 40, 0, 0, 6);
  // With no layout data this child still gets its preferred 20 pixels, at the right end.
  auto* bare = new SizedView(gfx::Size(20, 10));
  grid.Add(bare);
  ASSERT_EQ(4, host.GetChildViewCount());
  host.SetBounds(0, 0, 240, 60);
  // 5 + 30 + (fill) + 8 + 40 + 6 + 20 = 240 leaves the fill column 131.
  EXPECT_EQ(gfx::Rect(5, 0, 30, 60), icon->GetBounds());
  // Each x adds up the spans before it: 35 = 5 + 30, 174 = 35 + 131 + 8, 220 = 174 + 40 + 6.
  EXPECT_EQ(gfx::Rect(35, 0, 131, 60), text->GetBounds());
  EXPECT_EQ(gfx::Rect(174, 0, 40, 60), fixed->GetBounds());
  EXPECT_EQ(gfx::Rect(220, 0, 20, 60), bare->GetBounds());
}

// Weighted columns share the spare width; a wrap-content child keeps its
// preferred width at the start of its column, a fill-parent one fills it.
TEST(HorizontalGridTest, AWrapContentChildKeepsItsWidthInAWeightedColumn) {
  views::View host;
  HorizontalGrid grid(&host);
  views::View* children[2];
  const int widths[2] = {LayoutData::kWrapContent, LayoutData::kFillParent};
  for (int i = 0; i < 2; ++i) {
    children[i] = new SizedView(gfx::Size(30, 10));
    auto* data = new GridLayoutData;
    data->width = widths[i];
    data->weight = 1.0f;
    children[i]->SetLayoutData(data);
    grid.Add(children[i]);
  }
  // Both columns prefer 30 and weigh 1, so the spare 140 splits 70 each, making two 100-pixel
  // columns.
  host.SetBounds(0, 0, 200, 60);
  EXPECT_EQ(gfx::Rect(0, 0, 30, 60), children[0]->GetBounds());
  // The fill-parent child takes its whole 100-pixel column, starting at x 100.
  EXPECT_EQ(gfx::Rect(100, 0, 100, 60), children[1]->GetBounds());
}

TEST(ColumnGridTest, SevenChildrenInThreeColumnsMakeRowsOfThreeThreeOne) {
  views::View host;
  ColumnGridSpec spec;
  spec.columns = 3;
  spec.column_pad = 4;
  spec.row_pad = 6;
  spec.horizontal_alignment = views::GridLayout::FILL;
  ColumnGrid grid(&host, spec);
  ASSERT_TRUE(grid.installed());
  std::vector<views::View*> children;
  for (int i = 0; i < 7; ++i) {
    children.push_back(new SizedView(gfx::Size(20, 10)));
    grid.Add(children.back());
  }
  ASSERT_EQ(7, host.GetChildViewCount());
  // Spacers: 4 columns of 4 across; rows 10 high with a 6-pixel spacer row
  // after the first two rows only.
  EXPECT_EQ(gfx::Size(4 * 4 + 3 * 20, 10 + 6 + 10 + 6 + 10), host.GetPreferredSize());
  // The width is 196: 4 spacers of 4 plus 3 columns of 60. The height of 42 is the preferred
  // height, so rows keep their 10 pixels.
  host.SetBounds(0, 0, 4 * 4 + 3 * 60, 42);
  // The x values step by 64 (column plus spacer) from 4; the y values step by 16 (row plus spacer
  // row).
  const int xs[] = {4, 68, 132};
  const int ys[] = {0, 16, 32};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(gfx::Rect(xs[i % 3], ys[i / 3], 60, 10), children[i]->GetBounds()) << i;
}

TEST(ColumnGridTest, NoColumnCountBuildsNoGridAndSaysSo) {
  std::vector<std::u16string> log;
  // Captures the LOG(ERROR) text; the sink is cleared straight after construction so that no other
  // output is collected.
  platform::SetDebugOutputSink([&log](const std::u16string& text) { log.push_back(text); });
  views::View host;
  ColumnGrid grid(&host, ColumnGridSpec());
  platform::SetDebugOutputSink(nullptr);
  EXPECT_FALSE(grid.installed());
  EXPECT_EQ(nullptr, host.GetLayoutManager());
  ASSERT_EQ(1u, log.size());
  EXPECT_NE(std::string::npos, WideToUTF8(log[0]).find("grid_layout without a column count"));
  auto* child = new SizedView(gfx::Size(20, 10));
  // Without a grid, Add still makes the child the host's first child, unplaced.
  grid.Add(child);
  EXPECT_EQ(child, host.GetChildViewAt(0));
}

}  // namespace
}  // namespace layout
