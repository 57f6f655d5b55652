/*
 * Checks that MListView keeps exactly the rows in sight through random scrolling, reloads past the
 * end or with fewer rows, resizes and destruction, using a pooled provider that tracks every view
 * it hands out. Further checks cover ItemViewPool's limit and order, parsing of the list elements
 * with their listeners, ListViewEx's fixed-height stacking, and stopping a pen-driven fling by
 * reload or resize.
 */
#include "layout/m_list_view.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "layout/config_parser.h"
#include "layout/drag_view_listener.h"
#include "layout/item_view_pool.h"
#include "layout/list_view.h"
#include "layout/list_view_ex.h"
#include "layout/list_view_listener.h"
#include "layout/m_list_item_provider.h"
#include "layout/multi_choice_list_view.h"
#include "layout/pen_fixture.h"
#include "layout/suffix_list_view.h"

namespace layout {
namespace {

// A row view that knows its row; its height is the provider's for the row.
class RowView : public views::View {
 public:
  // live counts every RowView that exists, whether it is a child, pooled or out.
  RowView(int* live) : live_(live) { ++*live_; }
  ~RowView() override { --*live_; }
  int GetHeightForWidth(int /*width*/) override { return height_for_row; }
  int row = -1;
  int height_for_row = 0;

 private:
  int* live_;
};

// Rows of varying height, kept in a pool; counts every view handed out and
// back.
class FakeProvider : public MListItemProvider {
 public:
  explicit FakeProvider(int count) : count_(count) {}

  // Heights range from 20 to 80: row 0 gives 20, row 1 gives 57, and row 2 gives 20 + 74 % 61 =
  // 33.
  static int HeightOf(int row) { return 20 + (row * 37) % 61; }

  int GetCount() override { return count_; }
  views::View* GetItemView(int index) override {
    // An empty pool's Take gives null, and a new view is made instead.
    auto* view = static_cast<RowView*>(pool_.Take());
    if (!view) view = new RowView(&live);
    view->row = index;
    view->height_for_row = HeightOf(index);
    // out holds the views handed out and not yet returned; a release must be of a parentless view
    // that is in out exactly once.
    out.insert(view);
    return view;
  }
  void ReleaseItemView(views::View* view) override {
    EXPECT_EQ(nullptr, view->GetParent());
    EXPECT_EQ(1u, out.erase(view)) << "released twice or never given";
    pool_.Recycle(view);
  }
  void set_count(int count) { count_ = count; }

  std::set<views::View*> out;
  int live = 0;

 private:
  int count_;
  ItemViewPool pool_;
};

class MListViewTest : public testing::Test {
 protected:
  // Bounds are set before Reload so the rows are measured at width 240.
  void SetUp() override {
    list_.set_provider(&provider_);
    list_.SetBounds(0, 0, 240, 300);
    list_.Reload();
  }

  int TopOf(int row) {
    // The row's top is the sum of the earlier rows' heights, shifted by the scroll offset.
    int top = -list_.scroll_offset();
    for (int i = 0; i < row; ++i) top += FakeProvider::HeightOf(i);
    return top;
  }

  // The children are exactly the rows that intersect the list, in order,
  // stacked without gaps at their places, and every view handed out is one.
  void ExpectExactlyTheVisibleRows() {
    const int n = list_.GetChildViewCount();
    ASSERT_GT(n, 0);
    // Because measuring returns views at once, the only views out should be the children.
    EXPECT_EQ(static_cast<size_t>(n), provider_.out.size());
    int top = TopOf(list_.first_row());
    for (int i = 0; i < n; ++i) {
      auto* row = static_cast<RowView*>(list_.GetChildViewAt(i));
      EXPECT_EQ(list_.first_row() + i, row->row);
      EXPECT_EQ(top, row->y()) << "row " << row->row;
      EXPECT_EQ(FakeProvider::HeightOf(row->row), row->height());
      EXPECT_EQ(240, row->width());
      EXPECT_GT(row->y() + row->height(), 0) << "row " << row->row << " is above the list";
      EXPECT_LT(row->y(), 300) << "row " << row->row << " is below the list";
      EXPECT_EQ(1u, provider_.out.count(row));
      top += row->height();
    }
    const int first = list_.first_row();
    const int end = first + n;
    // A first row that starts below the top edge would mean the row before it also shows.
    if (first > 0) {
      EXPECT_LE(TopOf(first), 0) << "row " << first - 1 << " shows but is missing";
    }
    // Rows that stop short of the bottom edge are allowed only when the last row is a child.
    if (end < provider_.GetCount()) {
      EXPECT_GE(top, 300) << "row " << end << " shows but is missing";
    }
  }

  FakeProvider provider_{500};
  MListView list_;
};

TEST_F(MListViewTest, ScrollingKeepsExactlyTheVisibleRows) {
  ExpectExactlyTheVisibleRows();
  // The content height must equal the sum of all 500 row heights.
  const int max = list_.GetContentHeight() - 300;
  EXPECT_EQ(max + 300, [] {
    int sum = 0;
    for (int i = 0; i < 500; ++i) sum += FakeProvider::HeightOf(i);
    return sum;
  }());
  // A fixed seed makes each run scroll through the same steps.
  std::mt19937 random(20);
  std::uniform_int_distribution<int> delta_of(-400, 400);
  for (int step = 0; step < 2000; ++step) {
    int delta = delta_of(random);
    // Stay within a pull of 60 pixels beyond either end.
    delta = std::clamp(delta, list_.scroll_offset() - max - 60, list_.scroll_offset() + 60);
    // The offset and the rows move together, as a drag does: a negative delta lifts the rows and
    // raises the offset.
    list_.ScrollBy(-delta);
    list_.ScrollContent(delta);
    SCOPED_TRACE(step);
    ExpectExactlyTheVisibleRows();
    // Stopping at the first failing step avoids a flood of repeated failures.
    if (HasFailure()) return;
  }
}

TEST_F(MListViewTest, ReloadPastTheEndShowsTheLastRowsAtTheBottom) {
  // An offset far past the end is clamped by Reload to content height - 300, so the last row ends
  // exactly at the bottom edge.
  list_.ScrollBy(1000000);
  list_.Reload();
  EXPECT_EQ(list_.GetContentHeight() - 300, list_.scroll_offset());
  views::View* last = list_.GetChildViewAt(list_.GetChildViewCount() - 1);
  EXPECT_EQ(499, static_cast<RowView*>(last)->row);
  EXPECT_EQ(300, last->y() + last->height());
  ExpectExactlyTheVisibleRows();

  // Fewer rows than fill the list: the top.
  provider_.set_count(3);
  list_.Reload();
  EXPECT_EQ(0, list_.scroll_offset());
  EXPECT_EQ(3, list_.GetChildViewCount());
  ExpectExactlyTheVisibleRows();

  // With no rows, nothing is added and every view is back with the provider.
  provider_.set_count(0);
  list_.Reload();
  EXPECT_EQ(0, list_.GetChildViewCount());
  EXPECT_TRUE(provider_.out.empty());
}

TEST_F(MListViewTest, ResizeReMeasuresAndSameSizeOnlyStopsAFling) {
  // Moves both the offset and the rows by 5000, as a drag would.
  list_.ScrollBy(5000);
  list_.ScrollContent(-5000);
  const int first = list_.first_row();
  list_.SetBounds(0, 0, 240, 300);  // unchanged
  EXPECT_EQ(first, list_.first_row());
  list_.SetBounds(10, 20, 240, 300);  // moved only
  EXPECT_EQ(first, list_.first_row());
  ExpectExactlyTheVisibleRows();
  // 5000 is within the new range, so the offset stays while the rows take the width of 200.
  list_.SetBounds(0, 0, 200, 500);
  EXPECT_EQ(200, list_.GetChildViewAt(0)->width());
  EXPECT_EQ(5000, list_.scroll_offset());
  list_.SetBounds(0, 0, 240, 300);
  ExpectExactlyTheVisibleRows();
}

TEST_F(MListViewTest, DestroyingTheListDeletesItsRowsOnly) {
  FakeProvider provider(100);
  int pooled;
  {
    MListView list;
    list.set_provider(&provider);
    list.SetBounds(0, 0, 240, 300);
    list.Reload();
    // pooled is the number of views that exist but are not handed out. Once the list is gone, its
    // children are deleted and only these remain.
    pooled = provider.live - static_cast<int>(provider.out.size());
  }
  EXPECT_EQ(pooled, provider.live);
}

class Counted : public views::View {
 public:
  explicit Counted(int* deleted) : deleted_(deleted) {}
  ~Counted() override { ++*deleted_; }

 private:
  int* deleted_;
};

// Recycle keeps a view while the pool holds 10 or fewer and deletes it once 11 are held. Take
// returns views in the order they were recycled. The total of 12 deletions is 1 refused, 9 deleted
// with the pool and 2 deleted here.
TEST(ItemViewPoolTest, KeepsUpToOneMoreThanItsMaximum) {
  int deleted = 0;
  {
    ItemViewPool pool(10);
    std::vector<views::View*> views;
    for (int i = 0; i < 12; ++i) views.push_back(new Counted(&deleted));
    for (int i = 0; i < 11; ++i) pool.Recycle(views[i]);
    EXPECT_EQ(11, pool.size());  // recycled with 10 held: kept
    EXPECT_EQ(0, deleted);
    pool.Recycle(views[11]);  // with 11 held: deleted
    EXPECT_EQ(11, pool.size());
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(views[0], pool.Take());
    EXPECT_EQ(views[1], pool.Take());
    delete views[0];
    delete views[1];
  }
  EXPECT_EQ(12, deleted);
  // A default pool starts empty, so Take gives null.
  ItemViewPool empty;
  EXPECT_EQ(nullptr, empty.Take());
}

class MListOwner : public views::View {};

// No-op implementations of both listener interfaces, so the parser can attach them.
class Listeners : public ListViewListener, public DragViewListener {
 public:
  void OnDragStarted() override {}
  void OnScrollStopped(int /*position*/) override {}
};

TEST(ListElementsTest, BuildTheListsWithTheirListeners) {
  MListOwner owner;
  Listeners listeners;
  ConfigParser parser(&owner);
  parser.list_view_listener = &listeners;
  parser.drag_view_listener = &listeners;
  // Only listview and mlistview take the parser's listeners. listviewex takes item_height or falls
  // back to its default.
  ASSERT_TRUE(parser.Parse(
      u"<root><listview id=\"list\"/><suffixlistview id=\"suffix\"/>"
      u"<multichoicelistview id=\"choice\"/><mlistview id=\"m\"/>"
      u"<listviewex id=\"ex\" item_height=\"30\"/><listviewex id=\"plain\"/></root>"));
  auto* list = dynamic_cast<ListView*>(parser.GetViewById("list"));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(&listeners, list->listener());
  auto* suffix = dynamic_cast<SuffixListView*>(parser.GetViewById("suffix"));
  ASSERT_NE(nullptr, suffix);
  EXPECT_EQ(nullptr, suffix->listener());
  auto* choice = dynamic_cast<MultiChoiceListView*>(parser.GetViewById("choice"));
  ASSERT_NE(nullptr, choice);
  EXPECT_EQ(nullptr, choice->listener());
  auto* m = dynamic_cast<MListView*>(parser.GetViewById("m"));
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(&listeners, m->listener());
  EXPECT_EQ(nullptr, m->provider());
  auto* ex = dynamic_cast<ListViewEx*>(parser.GetViewById("ex"));
  ASSERT_NE(nullptr, ex);
  EXPECT_EQ(30, ex->item_height());
  EXPECT_EQ(ListViewEx::kDefaultItemHeight,
            dynamic_cast<ListViewEx*>(parser.GetViewById("plain"))->item_height());
}

TEST(ListViewExTest, StacksItsItemsAtOneHeight) {
  views::View parent;
  auto* list = new ListViewEx;
  parent.AddChildView(list);
  parent.SetBounds(0, 0, 200, 400);
  list->set_item_height(30);
  views::View* items[3];
  for (auto*& item : items) {
    item = new views::View;
    list->AddItem(item);
  }
  // Three items of 30 give the expected height of 90, at the width of 200 set on the parent.
  EXPECT_EQ(gfx::Size(200, 90), list->GetPreferredSize());
  list->SetBounds(0, 0, 200, 90);
  list->Layout();
  // Each item is as wide as the list and starts at 30 times its index.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(gfx::Rect(0, 30 * k, 200, 30), items[k]->GetBounds());
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

class MListViewFlingTest : public PenFixture {
 protected:
  void SetUp() override {
    PenFixture::SetUp();
    list_ = new MListView;
    list_->set_provider(&provider_);
    // Adding the list under contents_ lets the fixture's pen events reach it.
    contents_->AddChildView(list_);
    list_->SetBounds(0, 0, 240, 300);
    list_->Reload();
  }
  // Two drags 10 ms apart lift the pen by 13 and then 87 pixels before the release, fast enough to
  // start a fling.
  void StartFling() {
    Press(100, 250);
    Advance(10);
    Drag(100, 237);
    Advance(10);
    Drag(100, 150);
    Release(100, 150);
    ASSERT_TRUE(list_->is_flinging());
  }

  FakeProvider provider_{500};
  MListView* list_ = nullptr;
};

TEST_F(MListViewFlingTest, ReloadAndResizeStopAFlingWhereItIs) {
  struct Case {
    const char* what;
    void (*stop)(MListView* list);
  } cases[] = {
      {"reload", [](MListView* list) { list->Reload(); }},
      {"moved, same size", [](MListView* list) { list->SetBounds(0, 5, 240, 300); }},
      {"new size", [](MListView* list) { list->SetBounds(0, 0, 240, 280); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFling();
    // The fling runs for 100 ms before it is stopped, so it stops partway.
    RunFor(100);
    c.stop(list_);
    EXPECT_FALSE(list_->is_flinging());
    const int offset = list_->scroll_offset();
    // After the stop the offset stays put for another 300 ms.
    RunFor(300);
    EXPECT_EQ(offset, list_->scroll_offset());
    // A tap afterwards starts nothing.
    Press(100, 100);
    Release(100, 100);
    EXPECT_FALSE(list_->is_flinging());
  }
}

}  // namespace
}  // namespace layout
