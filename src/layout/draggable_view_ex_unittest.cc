/*
 * Checks how DraggableViewEx re-stacks its children when one asks through ScrollRectToVisible,
 * using views whose preferred height and tracked y the test sets. It also checks that a layout
 * element builds the view with its listener and the child's layout data. The children have pad_top
 * 2, and one is hidden after the first layout.
 */
#include "layout/draggable_view_ex.h"

#include <gtest/gtest.h>

#include <vector>

#include "layout/config_parser.h"
#include "layout/drag_view_listener.h"
#include "layout/layout_data.h"

namespace layout {
namespace {

// A view whose preferred height and tracked y the test sets.
class Growing : public views::View {
 public:
  gfx::Size GetPreferredSize() override { return gfx::Size(240, preferred_height); }
  int GetBaseline() override { return tracked_y; }
  int preferred_height = 100;
  int tracked_y = -1;
};

class DraggableViewExTest : public testing::Test {
 protected:
  // Children a (100), hidden (100), grow (100) and d (50) in a 240x200 view.
  void SetUp() override {
    for (int i = 0; i < 4; ++i) {
      views_[i] = new Growing;
      auto* data = new VerticalLayoutData;
      data->width = LayoutData::kFillParent;
      data->pad_top = 2;
      views_[i]->SetLayoutData(data);
      scroll_.AddChildView(views_[i]);
    }
    views_[3]->preferred_height = 50;
    scroll_.SetBounds(0, 0, 240, 200);
    scroll_.Layout();
    // Hiding after the layout leaves this child at 104 with height 100, which the later checks
    // rely on.
    views_[1]->SetVisible(false);  // keeps the bounds it was laid out to
  }

  std::vector<int> Tops() {
    std::vector<int> tops;
    for (Growing* v : views_) tops.push_back(v->y());
    return tops;
  }

  DraggableViewEx scroll_;
  Growing* views_[4] = {};
};

TEST_F(DraggableViewExTest, ScrollingToAChildSkipsHiddenChildren) {
  // Laid out while all were visible: 2, 2 + 100 + 2 = 104, 206, 308.
  EXPECT_EQ((std::vector<int>{2, 104, 206, 308}), Tops());
  Growing* grow = views_[2];
  grow->preferred_height = 300;
  // With nothing tracked the offset stays 0. The hidden child takes no place, so grow moves up to
  // 104 and d lands at 104 + 300 + 2 = 406.
  grow->ScrollRectToVisible();
  EXPECT_EQ(0, scroll_.scroll_offset());
  EXPECT_EQ(104, grow->y());
  EXPECT_EQ(300, grow->height());
  EXPECT_EQ(406, views_[3]->y());
  EXPECT_EQ(104, views_[1]->y());  // the hidden child is left alone
}

TEST_F(DraggableViewExTest, TheTrackedYOfTheChildStaysInSight) {
  // Content: 2 + 100 + 2 + 300 + 2 + 50 = 456, so max 256.
  struct Case {
    const char* what;
    int tracked_y;
    int offset;
  } cases[] = {
      {"a child below the top: its tracked y comes to where the child began", 150, 150},
      {"a tracked y past the child's height counts as its height", 500, 256},
      {"a child above the top: its tracked y comes to the top", 100, 204},
      {"nothing tracked", -1, 204},
      {"the top", 0, 104},
  };
  Growing* grow = views_[2];
  grow->preferred_height = 300;
  // The cases run in order, each from the previous one's offset. The first goes 0 to 150. Grow at
  // -46 tracking min(500, 300) gives 404, clamped to 256. Grow at -152 tracking 100 gives 204.
  // Nothing tracked keeps 204. Tracking 0 with grow at -100 gives 104.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grow->tracked_y = c.tracked_y;
    grow->ScrollRectToVisible();
    EXPECT_EQ(c.offset, scroll_.scroll_offset());
    EXPECT_EQ(104 - c.offset, grow->y());
    EXPECT_EQ(2 - c.offset, views_[0]->y());
    EXPECT_EQ(406 - c.offset, views_[3]->y());
  }
}

TEST_F(DraggableViewExTest, AHiddenChildAsksForNothing) {
  views_[1]->preferred_height = 400;
  // The hidden child returns before it is measured, so neither its height nor any top changes.
  views_[1]->ScrollRectToVisible();
  EXPECT_EQ((std::vector<int>{2, 104, 206, 308}), Tops());
  EXPECT_EQ(100, views_[1]->height());
}

class Owner : public views::View {};

class NullListener : public DragViewListener {
 public:
  void OnDragStarted() override {}
  void OnScrollStopped(int /*position*/) override {}
};

TEST(DraggableViewExElementTest, BuildsAVerticalStackWithTheListener) {
  Owner owner;
  NullListener listener;
  ConfigParser parser(&owner);
  parser.drag_view_listener = &listener;
  ASSERT_TRUE(parser.Parse(
      u"<root><draggableviewex id=\"scroll\" show_scroll=\"true\">"
      u"<view id=\"a\" layout_height=\"30\" pad_top=\"4\"/></draggableviewex></root>"));
  auto* scroll = dynamic_cast<DraggableViewEx*>(parser.GetViewById("scroll"));
  ASSERT_NE(nullptr, scroll);
  EXPECT_STREQ("draggable_viewex", scroll->GetClassName());
  EXPECT_EQ(&listener, scroll->listener());
  const auto* data = dynamic_cast<const VerticalLayoutData*>(parser.GetViewById("a")->GetLayoutData());
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(30, data->height);
  EXPECT_EQ(4, data->pad_top);
  // 4 of pad plus 30 of height.
  EXPECT_EQ(34, scroll->GetContentHeight());
}

}  // namespace
}  // namespace layout
