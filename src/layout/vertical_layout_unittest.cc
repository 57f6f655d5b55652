/*
 * Checks VerticalLayout through a 200 by 300 host whose children are SizedViews with area 6000, so
 * a child's height for a width w is 6000 / w. Table cases give each child's layout record and the
 * bounds expected once the host is sized. Other tests cover a start offset, hidden children,
 * preferred size, and children whose record is missing or of another kind.
 */
#include "layout/vertical_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "layout/layout_data.h"
#include "layout/test_views.h"

namespace layout {
namespace {

// A child's record in table form. The trailing fields default to unweighted, centred, no
// min_height and no margins.
struct Child {
  gfx::Size preferred;
  int width;
  int height;
  float weight = 0;
  int alignment = VerticalLayoutData::kCenter;
  int min_height = 0;
  int pads[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

// A 200 x 300 host with the given children.
class VerticalHost {
 public:
  explicit VerticalHost(const std::vector<Child>& children) {
    host_.SetLayoutManager(new VerticalLayout);
    for (const Child& c : children) {
      // With area 6000, a 100-wide child is 60 high and a 60-wide one is 100 high.
      auto* view = new SizedView(c.preferred, 6000);
      auto* data = new VerticalLayoutData;
      data->width = c.width;
      data->height = c.height;
      data->weight = c.weight;
      data->alignment = c.alignment;
      data->min_height = c.min_height;
      SetPads(c.pads, data);
      view->SetLayoutData(data);
      host_.AddChildView(view);
    }
    // The cases read bounds right after this, relying on the resize to lay the host out.
    host_.SetBounds(0, 0, 200, 300);
  }
  views::View* host() { return &host_; }
  gfx::Rect bounds(int i) { return host_.GetChildViewAt(i)->GetBounds(); }

 private:
  views::View host_;
};

const int kFill = LayoutData::kFillParent;
const int kWrap = LayoutData::kWrapContent;
const int kByWidth = LayoutData::kDependOnWidth;

TEST(VerticalLayoutTest, PlacesChildrenByTheirRecords) {
  // In the first case the fixed children use 90, leaving 210 split 1:2 into 70 and 140. With
  // margins 5 and 15, the weighted child gets 200 - 20 = 180 starting at 105. Margins totalling 70
  // against a share of 50 clamp its height to 0.
  struct Case {
    const char* name;
    // Fill parent takes 300 - 100 = 200, leaving 0 for the next one. kByWidth gives widths 100 and
    // 60, hence heights 60 and 100, with the second centred at 70. The alignments give x = 5, 10 +
    // 130 / 2 = 75 and 200 - 7 - 40 = 153.
    std::vector<Child> children;
    // With weights 1 and -1 the total is 0, so the share is infinite and becomes 0, while the -1
    // child is laid out as wrap content, 10 high.
    std::vector<gfx::Rect> expected;
  } cases[] = {
      {"weights share what fixed children leave",
       {{{10, 10}, kFill, 40}, {{10, 10}, kFill, 50}, {{10, 10}, kFill, kWrap, 1.0f},
        {{10, 10}, kFill, kWrap, 2.0f}},
       {{0, 0, 200, 40}, {0, 40, 200, 50}, {0, 90, 200, 70}, {0, 160, 200, 140}}},
      {"a weighted child's margins come out of its share",
       {{{10, 10}, kFill, 100}, {{10, 10}, kFill, kWrap, 1.0f, 1, 0, {0, 5, 0, 15}}},
       {{0, 0, 200, 100}, {0, 105, 200, 180}}},
      {"margins larger than a weighted child's share leave it no height",
       {{{10, 10}, kFill, 250}, {{10, 10}, kFill, kWrap, 1.0f, 1, 0, {0, 30, 0, 40}}},
       {{0, 0, 200, 250}, {0, 280, 200, 0}}},
      {"a fixed child's margins count against the weighted share",
       {{{10, 10}, kFill, 40, 0, 1, 0, {0, 5, 0, 15}}, {{10, 10}, kFill, kWrap, 1.0f}},
       {{0, 5, 200, 40}, {0, 60, 200, 240}}},
      {"fill parent takes the rest, a second one gets nothing",
       {{{10, 10}, kFill, 100}, {{10, 10}, kFill, kFill}, {{10, 10}, kFill, kFill}},
       {{0, 0, 200, 100}, {0, 100, 200, 200}, {0, 300, 200, 0}}},
      {"fill parent stops above the bottom margin",
       {{{10, 10}, kFill, kFill, 0, 1, 0, {0, 10, 0, 20}}},
       {{0, 10, 200, 270}}},
      {"wrap content with min_height fill parent fills the rest",
       {{{30, 20}, 30, 50}, {{30, 20}, kWrap, kWrap, 0, 1, kFill}},
       {{85, 0, 30, 50}, {85, 50, 30, 250}}},
      {"wrap content keeps a taller preferred height over min_height",
       {{{30, 20}, kWrap, kWrap, 0, 1, 12}, {{30, 20}, kWrap, kWrap, 0, 1, 40}},
       {{85, 0, 30, 20}, {85, 20, 30, 40}}},
      {"a fixed height ignores min_height",
       {{{30, 20}, kWrap, 15, 0, 1, 40}},
       {{85, 0, 30, 15}}},
      {"height depends on the width it gets",
       {{{30, 20}, kFill, kByWidth, 0, 1, 0, {10, 0, 90, 0}}, {{30, 20}, 60, kByWidth}},
       {{10, 0, 100, 60}, {70, 60, 60, 100}}},
      {"weights that cancel out share nothing",
       {{{10, 10}, kFill, 40}, {{10, 10}, kFill, kWrap, 1.0f}, {{10, 10}, kFill, kWrap, -1.0f}},
       {{0, 0, 200, 40}, {0, 40, 200, 0}, {0, 40, 200, 10}}},
      {"alignments with margins",
       {{{40, 10}, kWrap, kWrap, 0, VerticalLayoutData::kLeft, 0, {5, 0, 0, 0}},
        {{40, 10}, kWrap, kWrap, 0, VerticalLayoutData::kCenter, 0, {10, 0, 20, 0}},
        {{40, 10}, kWrap, kWrap, 0, VerticalLayoutData::kRight, 0, {0, 0, 7, 0}}},
       {{5, 0, 40, 10}, {75, 10, 40, 10}, {153, 20, 40, 10}}},
  };
  // SCOPED_TRACE names the case, and the streamed index names the child when a check fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerticalHost host(c.children);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(c.expected[i], host.bounds(i)) << i;
  }
}

TEST(VerticalLayoutTest, AChildsBottomMarginPushesTheNextDown) {
  const int kCentre = VerticalLayoutData::kCenter;
  // With bottom margins, 40 + 12 puts the next child at 52, and its own top margin of 5 moves it
  // to 57. The weighted child gets 300 - 50 - 10 = 240.
  struct Case {
    const char* name;
    std::vector<Child> children;
    std::vector<gfx::Rect> expected;
  } cases[] = {
      {"a fixed height",
       {{{10, 10}, kFill, 40, 0, kCentre, 0, {0, 0, 0, 12}}, {{10, 10}, kFill, 30}},
       {{0, 0, 200, 40}, {0, 52, 200, 30}}},
      {"and the next one's top margin",
       {{{10, 10}, kFill, 40, 0, kCentre, 0, {0, 0, 0, 12}},
        {{10, 10}, kFill, 30, 0, kCentre, 0, {0, 5, 0, 0}}},
       {{0, 0, 200, 40}, {0, 57, 200, 30}}},
      {"wrapped content",
       {{{30, 20}, kWrap, kWrap, 0, kCentre, 0, {0, 0, 0, 8}}, {{30, 20}, kWrap, kWrap}},
       {{85, 0, 30, 20}, {85, 28, 30, 20}}},
      {"a weighted child",
       {{{10, 10}, kFill, kWrap, 1.0f, kCentre, 0, {0, 0, 0, 10}}, {{10, 10}, kFill, 50}},
       {{0, 0, 200, 240}, {0, 250, 200, 50}}},
      {"each of three",
       {{{10, 10}, kFill, 10, 0, kCentre, 0, {0, 0, 0, 1}},
        {{10, 10}, kFill, 10, 0, kCentre, 0, {0, 0, 0, 2}}, {{10, 10}, kFill, 10}},
       {{0, 0, 200, 10}, {0, 11, 200, 10}, {0, 23, 200, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerticalHost host(c.children);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(c.expected[i], host.bounds(i)) << i;
  }
}

TEST(VerticalLayoutTest, StartOffsetMovesEveryChild) {
  VerticalHost host({{{10, 10}, kFill, 40}, {{10, 10}, kFill, 50}});
  // Lays out again with a negative start, so the second child sits at -30 + 40 = 10.
  VerticalLayout::LayoutChildren(host.host(), -30);
  EXPECT_EQ(gfx::Rect(0, -30, 200, 40), host.bounds(0));
  EXPECT_EQ(gfx::Rect(0, 10, 200, 50), host.bounds(1));
}

TEST(VerticalLayoutTest, InvisibleChildrenKeepTheirBoundsAndTakeNoSpace) {
  VerticalHost host({{{10, 10}, kFill, 40}, {{10, 10}, kFill, 50}, {{10, 10}, kFill, kWrap, 1.0f}});
  views::View* hidden = host.host()->GetChildViewAt(1);
  hidden->SetVisible(false);
  // Set after hiding, so the layout must leave these exact bounds alone.
  hidden->SetBounds(1, 2, 3, 4);
  host.host()->Layout();
  EXPECT_EQ(gfx::Rect(1, 2, 3, 4), host.bounds(1));
  // Only the 40-high child is counted, so the weighted child gets 260.
  EXPECT_EQ(gfx::Rect(0, 40, 200, 260), host.bounds(2));
}

TEST(VerticalLayoutTest, PreferredSizeStacksUnweightedChildren) {
  VerticalHost plain({{{70, 10}, kWrap, kWrap, 0, 1, 0, {0, 3, 0, 4}}, {{10, 10}, 120, 30}});
  // The width is the widest child's, 120, and the height is 3 + 10 + 4 + 30 = 47.
  EXPECT_EQ(gfx::Size(120, 47), plain.host()->GetPreferredSize());
  // A fill-parent child prefers the host's width and what is left of its height.
  VerticalHost filling({{{70, 10}, kWrap, 100}, {{10, 10}, kFill, kFill}});
  // The height is 100 plus the 200 left below it.
  EXPECT_EQ(gfx::Size(200, 300), filling.host()->GetPreferredSize());
  // Its margins do not narrow what it prefers.
  VerticalHost filling_inset({{{10, 10}, kFill, 100, 0, 1, 0, {10, 0, 20, 0}}});
  EXPECT_EQ(gfx::Size(200, 100), filling_inset.host()->GetPreferredSize());
  // Any weighted child makes the host prefer at least its current height.
  VerticalHost weighted({{{70, 10}, kWrap, 100}, {{500, 900}, kWrap, kWrap, 1.0f}});
  // The weighted child's 500 x 900 preference is ignored, and the height rises to the host's 300.
  EXPECT_EQ(gfx::Size(70, 300), weighted.host()->GetPreferredSize());
}

TEST(VerticalLayoutTest, ChildWithoutItsRecordGetsTheDefaultOne) {
  views::View host;
  host.SetLayoutManager(new VerticalLayout);
  auto* bare = new SizedView(gfx::Size(40, 20));
  auto* foreign = new SizedView(gfx::Size(40, 20));
  auto* data = new RelativeLayoutData;
  data->width = LayoutData::kFillParent;
  data->pad_top = 5;
  data->align_parent_right = true;
  foreign->SetLayoutData(data);
  host.AddChildView(bare);
  host.AddChildView(foreign);
  host.SetBounds(0, 0, 200, 300);
  // Wrap content, centred; a record of another family keeps its sizes and margins.
  EXPECT_EQ(gfx::Rect(80, 0, 40, 20), bare->GetBounds());
  // Its top margin of 5 applies and align_parent_right is ignored, so it starts at 20 + 5 = 25.
  EXPECT_EQ(gfx::Rect(0, 25, 200, 20), foreign->GetBounds());
  // The host prefers a height of 20 + 5 + 20 = 45 and a width of 200, from the fill-parent width.
  EXPECT_EQ(gfx::Size(200, 45), host.GetPreferredSize());
}

}  // namespace
}  // namespace layout
