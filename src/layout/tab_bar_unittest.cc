/*
 * Tests the tab bar: which tab a tap selects and when the delegate hears of it, that SelectItem
 * stays silent, the edge cases of TabIndexAt, image fitting, and the painted shape of the selected
 * tab.
 */
#include "layout/tab_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/resource_bundle_test_util.h"
#include "layout/pen_fixture.h"
#include "views/canvas_pixels.h"

namespace layout {
namespace {

class RecordingDelegate : public TabBarDelegate {
 public:
  void OnTabSelected(TabBar* /*bar*/, const TabItem& item) override { ids.push_back(item.id); }
  std::vector<std::u16string> ids;
};

TabItem Item(const std::u16string& id) {
  TabItem item;
  item.id = id;
  item.text = id;
  return item;
}

class TabBarTest : public PenFixture {
 protected:
  void SetUp() override {
    EnsureResourceBundleForTesting();
    PenFixture::SetUp();
    bar_ = new TabBar(&delegate_);
    for (const char16_t* id : {u"msg", u"contacts", u"me"}) bar_->AddItem(Item(id));
    // At y 100 and 40 high, so taps at y 120 land inside the bar; 240 / 3 gives tabs of 80 pixels.
    bar_->SetBounds(0, 100, 240, 40);
    contents_->AddChildView(bar_);
  }
  void Tap(int x) {
    Press(x, 120);
    Release(x, 120);
  }

  RecordingDelegate delegate_;
  TabBar* bar_ = nullptr;
};

TEST_F(TabBarTest, TapsSelectTheTabUnderThePen) {
  struct Step {
    int x;
    int selected;
    std::vector<std::u16string> heard;
  } steps[] = {
      {160, 2, {u"me"}},
      {200, 2, {u"me"}},  // the selected tab again: nothing new
      {79, 0, {u"me", u"msg"}},
      {80, 1, {u"me", u"msg", u"contacts"}},
  };
  // Recorded ids accumulate across steps; x 79 is the last pixel of tab 0 and x 80 the first of
  // tab 1.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    Tap(s.x);
    EXPECT_EQ(s.selected, bar_->selected_index());
    EXPECT_EQ(s.heard, delegate_.ids);
  }
}

TEST_F(TabBarTest, SelectItemIsQuietAndIgnoresUnknownIds) {
  // A second u"me" at index 3, so selecting "me" must land on the last match, not index 2.
  bar_->AddItem(Item(u"me"));
  bar_->SelectItem(u"contacts");
  EXPECT_EQ(1, bar_->selected_index());
  bar_->SelectItem(u"nobody");
  EXPECT_EQ(1, bar_->selected_index());
  bar_->SelectItem(u"me");
  EXPECT_EQ(3, bar_->selected_index());
  EXPECT_TRUE(delegate_.ids.empty());
}

TEST_F(TabBarTest, TabIndexNeedsATabUnderX) {
  struct Case {
    const char* what;
    int tabs;
    int width;
    int x;
    int index;
  } cases[] = {
      {"middle of the third", 3, 240, 160, 2},
      {"right of the last tab", 3, 241, 240, -1},
      {"left of the bar", 3, 240, -1, -1},
      {"a bar of zero width", 3, 0, 0, -1},
      {"narrower than one pixel a tab", 3, 2, 1, -1},
      {"no tabs", 0, 240, 10, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TabBar bar(nullptr);
    // Width 241 gives tabs of 80, so x 240 yields index 3, past the last tab; width 2 gives tabs
    // of 0.
    for (int i = 0; i < c.tabs; ++i) bar.AddItem(Item(u"t"));
    bar.SetBounds(0, 0, c.width, 30);
    EXPECT_EQ(c.index, bar.TabIndexAt(c.x));
  }
}

TEST_F(TabBarTest, ATapOnABarOfZeroWidthChangesNothing) {
  bar_->SetBounds(0, 100, 0, 40);
  Tap(0);
  EXPECT_EQ(-1, bar_->selected_index());
  EXPECT_TRUE(delegate_.ids.empty());
  gfx::Canvas canvas(10, 40, true);
  bar_->Paint(&canvas);
}

TEST(TabBarImageTest, ImagesFitTheirTabKeepingTheirShape) {
  struct Case {
    int w, h;
    gfx::Rect tab;
    gfx::Rect drawn;
  } cases[] = {
      {64, 64, {0, 0, 32, 30}, {1, 0, 30, 30}},
      {20, 10, {80, 0, 80, 30}, {110, 10, 20, 10}},
      {100, 20, {0, 0, 50, 40}, {0, 15, 50, 10}},
  };
  // 64x64 shrinks to 30x30 at x 1; 20x10 fits and is centred at 110,10; 100x20 halves to 50x10 at
  // y 15.
  for (const Case& c : cases) EXPECT_EQ(c.drawn, TabBar::FitImage(c.w, c.h, c.tab));
}

TEST(TabBarPaintTest, TheSelectedTabIsSquareAtTheTopAndRoundedBelow) {
  EnsureResourceBundleForTesting();
  TabBar bar(nullptr);
  TabItem item;
  item.id = u"a";
  bar.AddItem(item);
  bar.AddItem(item);
  // Both tabs share the id, so the second one, spanning x 100 to 199, is selected.
  bar.SelectItem(u"a");  // the second
  bar.SetBounds(0, 0, 200, 40);
  gfx::Canvas canvas(200, 40, true);
  canvas.FillRectInt(0xFF000000, 0, 0, 200, 40);
  bar.Paint(&canvas);
  const uint16_t kLightGrey = 0xF79E;  // 0xFFF2F3F4 in 16 bits
  EXPECT_EQ(kLightGrey, views::PixelAt(canvas, 150, 20));
  // The tab's top-left pixel is covered by the square top strip, while its bottom-left pixel at y
  // 39 falls outside the rounded corner.
  EXPECT_EQ(kLightGrey, views::PixelAt(canvas, 100, 0));
  EXPECT_NE(kLightGrey, views::PixelAt(canvas, 100, 39));
  EXPECT_EQ(0, views::PixelAt(canvas, 50, 20));
}

}  // namespace
}  // namespace layout
