/*
 * Tests GridLayout through its public calls: each test builds column sets and rows on a host, then
 * checks GetPreferredSize, GetPreferredHeightForWidth or the bounds that Layout gives the views.
 * Most tests use the fixture's host and views. The table-driven tests build a fresh host and
 * layout for each case, so no rows carry over from one case to the next.
 */
#include "views/grid_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "views/view.h"

namespace views {
namespace {

// A view of a given preferred size, baseline, and text-like height for a
// width (its area stays the same when narrowed).
class FixedView : public View {
 public:
  // A baseline of -1 is the default for views that are not placed in BASELINE columns.
  FixedView(int width, int height, int baseline = -1) : size_(width, height), baseline_(baseline) {}
  gfx::Size GetPreferredSize() override { return size_; }
  int GetBaseline() override { return baseline_; }
  int GetHeightForWidth(int width) override {
    ++height_for_width_calls;
    // This is the ceiling of area / width, so a narrower width gives a taller view: 100x10 gives
    // 1000 / 50 = 20 at width 50 and 5 at width 200. A width of 0 or less gives 0.
    return width > 0 ? (size_.width() * size_.height() + width - 1) / width : 0;
  }
  // This counts the calls so a test can see that the layout asked for a height at a width.
  int height_for_width_calls = 0;

 private:
  gfx::Size size_;
  int baseline_;
};

class GridLayoutTest : public ::testing::Test {
 protected:
  GridLayoutTest() {
    // The layout is handed to host_ by SetLayoutManager, so the fixture keeps only a raw pointer
    // to it.
    layout_ = new GridLayout(&host_);
    host_.SetLayoutManager(layout_);
  }
  FixedView* Add(int width, int height, int baseline = -1) {
    // views_ owns every view it makes, and each one is marked not parent-owned before any of them
    // reaches the host.
    views_.push_back(std::make_unique<FixedView>(width, height, baseline));
    views_.back()->SetParentOwned(false);
    return views_.back().get();
  }
  void LayOut(int width, int height) {
    host_.SetBounds(0, 0, width, height);
    // Layout runs directly after the bounds are set, so each check sees this one pass.
    layout_->Layout(&host_);
  }

  View host_;
  GridLayout* layout_;
  std::vector<std::unique_ptr<FixedView>> views_;
};

TEST_F(GridLayoutTest, GridWithoutRowsPrefersNothingAndMovesNothing) {
  layout_->AddColumnSet(0)->AddColumn(GridLayout::FILL, GridLayout::FILL, 1, GridLayout::USE_PREF,
                                      0, 50);
  // A column set alone adds no size, even with its 50-pixel minimum: only rows count.
  EXPECT_EQ(gfx::Size(0, 0), layout_->GetPreferredSize(&host_));
  // Laying out an empty grid must simply return.
  LayOut(100, 100);
}

TEST_F(GridLayoutTest, ColumnSizeTypes) {
  ColumnSet* set = layout_->AddColumnSet(0);
  set->AddColumn(GridLayout::LEADING, GridLayout::FILL, 0, GridLayout::FIXED, 40, 0);
  set->AddColumn(GridLayout::LEADING, GridLayout::FILL, 0, GridLayout::USE_PREF, 0, 50);
  set->AddColumn(GridLayout::LEADING, GridLayout::FILL, 0, GridLayout::USE_PREF, 0, 0);
  layout_->StartRow(0, 0);
  layout_->AddView(Add(90, 10));  // wider than its fixed column
  layout_->AddView(Add(30, 10));  // narrower than the minimum
  layout_->AddView(Add(25, 12));
  // FIXED keeps 40 against the view's 90, the minimum 50 wins over 30, and USE_PREF takes 25. The
  // height is the tallest view, 12.
  EXPECT_EQ(gfx::Size(40 + 50 + 25, 12), layout_->GetPreferredSize(&host_));
}

TEST_F(GridLayoutTest, ExtraWidthIsSharedByPercentAndThePaddingColumnLosesTheRest) {
  struct Case {
    bool padding;
    int width;
    std::vector<int> want;
  } cases[] = {
      {false, 100, {33, 33, 34}},
      {true, 100, {33, 33, 33}},
  };
  for (const Case& c : cases) {
    View host;
    auto* layout = new GridLayout(&host);
    host.SetLayoutManager(layout);
    ColumnSet* set = layout->AddColumnSet(0);
    for (int i = 0; i < 3; ++i) {
      // These prefer 0 width, so all 100 pixels are extra: a third each truncates to 33, with 1
      // pixel left over.
      set->AddColumn(GridLayout::FILL, GridLayout::FILL, 1.0f / 3, GridLayout::USE_PREF, 0, 0);
    }
    // The padding column has a resize percent of 0 and width 0, and it is the set's last column.
    if (c.padding) set->AddPaddingColumn(0, 0);
    layout->StartRow(0, 0);
    std::vector<View*> cells;
    for (int i = 0; i < 3; ++i) {
      cells.push_back(new FixedView(0, 10));
      layout->AddView(cells.back());
    }
    host.SetBounds(0, 0, c.width, 10);
    layout->Layout(&host);
    std::vector<int> widths;
    for (View* v : cells) widths.push_back(v->width());
    EXPECT_EQ(c.want, widths) << "padding " << c.padding;
    // In both cases the third view starts at 33 + 33, so the case changes only its width.
    EXPECT_EQ(66, cells[2]->x());
  }
}

TEST_F(GridLayoutTest, NegativeExtraWidthShrinksResizableColumnsOnly) {
  ColumnSet* set = layout_->AddColumnSet(0);
  set->AddColumn(GridLayout::FILL, GridLayout::FILL, 1, GridLayout::USE_PREF, 0, 0);
  set->AddColumn(GridLayout::FILL, GridLayout::FILL, 0, GridLayout::USE_PREF, 0, 0);
  set->AddColumn(GridLayout::FILL, GridLayout::FILL, 1, GridLayout::USE_PREF, 0, 0);
  layout_->StartRow(0, 0);
  FixedView* a = Add(50, 10);
  FixedView* b = Add(50, 10);
  FixedView* c = Add(50, 10);
  layout_->AddView(a);
  layout_->AddView(b);
  layout_->AddView(c);
  // The three preferred widths sum to 150. Only the first and third columns resize, each with half
  // of the total percent.
  LayOut(121, 10);            // 29 too narrow
  EXPECT_EQ(36, a->width());  // trunc(0.5 * -29) = -14
  EXPECT_EQ(50, b->width());
  // Not the last element of the set: the rest (1 pixel) is given to nobody.
  EXPECT_EQ(36, c->width());
}

TEST_F(GridLayoutTest, SpanningViewsShareTheirUnmetWidthInWholeShares) {
  struct Case {
    int columns;
    int span_pref;
    int want_each;
  } cases[] = {
      {2, 50, 25},  // 10 unmet over 2: 5 each
      {4, 50, 12},  // 10 unmet over 4: 2 each, 2 lost
  };
  for (const Case& c : cases) {
    View host;
    auto* layout = new GridLayout(&host);
    host.SetLayoutManager(layout);
    ColumnSet* set = layout->AddColumnSet(0);
    for (int i = 0; i < c.columns; ++i) {
      set->AddColumn(GridLayout::FILL, GridLayout::FILL, 1, GridLayout::USE_PREF, 0, 0);
    }
    layout->StartRow(0, 0);
    std::vector<View*> cells;
    for (int i = 0; i < c.columns; ++i) {
      cells.push_back(new FixedView(40 / c.columns, 10));
      layout->AddView(cells.back());
    }
    layout->StartRow(0, 0);
    View* wide = new FixedView(c.span_pref, 10);
    layout->AddView(wide, c.columns, 1);
    gfx::Size pref = layout->GetPreferredSize(&host);
    // The preferred width is a whole share per column: 4 columns of 10 plus 2 each give 48, not
    // the view's 50.
    EXPECT_EQ(c.want_each * c.columns, pref.width());
    host.SetBounds(0, 0, pref.width(), pref.height());
    layout->Layout(&host);
    EXPECT_EQ(c.want_each, cells[0]->width());
    // The spanning view gets the sum of its columns, so it ends up narrower than it prefers when
    // shares are truncated.
    EXPECT_EQ(pref.width(), wide->width());
  }
}

TEST_F(GridLayoutTest, AlignmentPlacesTheViewInItsCell) {
  struct Case {
    GridLayout::Alignment h_align;
    GridLayout::Alignment v_align;
    gfx::Rect want;
  } cases[] = {
      {GridLayout::LEADING, GridLayout::LEADING, gfx::Rect(0, 0, 31, 11)},
      {GridLayout::CENTER, GridLayout::CENTER, gfx::Rect(34, 19, 31, 11)},
      {GridLayout::TRAILING, GridLayout::TRAILING, gfx::Rect(69, 39, 31, 11)},
      {GridLayout::FILL, GridLayout::FILL, gfx::Rect(0, 0, 100, 50)},
  };
  for (const Case& c : cases) {
    View host;
    auto* layout = new GridLayout(&host);
    host.SetLayoutManager(layout);
    layout->AddColumnSet(0)->AddColumn(c.h_align, c.v_align, 0, GridLayout::FIXED, 100, 0);
    // A vertical resize of 1 makes the only row take all 50 pixels of height.
    layout->StartRow(1, 0);
    View* v = new FixedView(31, 11);
    layout->AddView(v);
    host.SetBounds(0, 0, 100, 50);
    layout->Layout(&host);
    // For a 31x11 view in a 100x50 cell, CENTER truncates (100 - 31) / 2 to 34 and (50 - 11) / 2
    // to 19. TRAILING places it at 69, 39.
    EXPECT_EQ(c.want, v->GetBounds()) << c.h_align;
  }
}

TEST_F(GridLayoutTest, BaselineRowHoldsTheLargestAscentAndDescent) {
  ColumnSet* set = layout_->AddColumnSet(0);
  for (int i = 0; i < 2; ++i) {
    set->AddColumn(GridLayout::LEADING, GridLayout::BASELINE, 0, GridLayout::USE_PREF, 0, 0);
  }
  layout_->StartRow(0, 0);
  FixedView* low = Add(10, 20, 10);
  // Both views are 20 high. low has ascent 10 and descent 10, and high has ascent 14 and descent
  // 6.
  FixedView* high = Add(10, 20, 14);
  layout_->AddView(low);
  layout_->AddView(high);
  // The row height is the largest ascent plus the largest descent: 14 + 10 = 24.
  EXPECT_EQ(24, layout_->GetPreferredSize(&host_).height());
  LayOut(20, 24);
  // Each view's baseline lines up at 14, so low starts 14 - 10 = 4 down. Its height stays 20.
  EXPECT_EQ(4, low->y());
  EXPECT_EQ(0, high->y());
  EXPECT_EQ(20, low->height());
}

TEST_F(GridLayoutTest, FillViewIsMeasuredAtItsColumnWidth) {
  layout_->AddColumnSet(0)->AddColumn(GridLayout::FILL, GridLayout::LEADING, 0, GridLayout::FIXED,
                                      50, 0);
  layout_->StartRow(0, 0);
  FixedView* label = Add(100, 10);  // 1000 pixels of text
  layout_->AddView(label);
  // FILL measures the view at its fixed column width: 1000 / 50 = 20 high.
  EXPECT_EQ(gfx::Size(50, 20), layout_->GetPreferredSize(&host_));
  EXPECT_GT(label->height_for_width_calls, 0);
  LayOut(50, 40);
  // The row does not resize and the view is LEADING vertically, so it stays 20 high in the
  // 40-pixel host.
  EXPECT_EQ(gfx::Rect(0, 0, 50, 20), label->GetBounds());
}

TEST_F(GridLayoutTest, HeightForWidthStretchesResizableColumnsFirst) {
  ColumnSet* set = layout_->AddColumnSet(0);
  set->AddColumn(GridLayout::FILL, GridLayout::LEADING, 1, GridLayout::USE_PREF, 0, 0);
  layout_->StartRow(0, 0);
  layout_->AddView(Add(100, 10));
  // The resizable column stretches from 100 to 200, and the height at that width is 1000 / 200 =
  // 5.
  EXPECT_EQ(5, layout_->GetPreferredHeightForWidth(&host_, 200));
  EXPECT_EQ(10, layout_->GetPreferredHeightForWidth(&host_, 100));

  View host;
  auto* fixed = new GridLayout(&host);
  host.SetLayoutManager(fixed);
  fixed->AddColumnSet(0)->AddColumn(GridLayout::FILL, GridLayout::LEADING, 0, GridLayout::USE_PREF,
                                    0, 0);
  fixed->StartRow(0, 0);
  fixed->AddView(new FixedView(100, 10));
  EXPECT_EQ(10, fixed->GetPreferredHeightForWidth(&host, 200));  // percents sum to 0
}

TEST_F(GridLayoutTest, CellsAreFilledLeftToRightSkippingPaddingColumns) {
  ColumnSet* set = layout_->AddColumnSet(0);
  set->AddPaddingColumn(0, 5);
  set->AddColumn(GridLayout::LEADING, GridLayout::LEADING, 0, GridLayout::FIXED, 20, 0);
  set->AddPaddingColumn(0, 7);
  set->AddColumn(GridLayout::LEADING, GridLayout::LEADING, 0, GridLayout::FIXED, 20, 0);
  layout_->StartRow(0, 0);
  FixedView* first = Add(10, 10);
  FixedView* second = Add(10, 10);
  layout_->AddView(first);
  layout_->AddView(second);
  // The padding row puts the next row at y = 10 + 3 = 13.
  layout_->AddPaddingRow(0, 3);
  layout_->StartRow(0, 0);
  // Padding columns are passed over, so skipping one real column lands the view in the column at 5
  // + 20 + 7 = 32.
  layout_->SkipColumns(1);
  FixedView* skipped = Add(10, 10);
  layout_->AddView(skipped);
  layout_->StartRow(0, 0);
  // Three columns after the first real one reach past the set's fourth and last column.
  layout_->SkipColumns(3);
  FixedView* no_cell = Add(10, 10);
  layout_->AddView(no_cell);  // the row is full: not added

  LayOut(52, 40);
  EXPECT_EQ(gfx::Rect(5, 0, 10, 10), first->GetBounds());
  EXPECT_EQ(gfx::Rect(32, 0, 10, 10), second->GetBounds());
  EXPECT_EQ(gfx::Rect(32, 13, 10, 10), skipped->GetBounds());
  EXPECT_EQ(nullptr, no_cell->GetParent());
  // The host's children are first, second and skipped.
  EXPECT_EQ(3, host_.GetChildViewCount());
}

TEST_F(GridLayoutTest, AddViewAddsOnlyViewsWithoutParent) {
  ColumnSet* set = layout_->AddColumnSet(0);
  set->AddColumn(GridLayout::FILL, GridLayout::FILL, 0, GridLayout::USE_PREF, 0, 0);
  set->AddColumn(GridLayout::FILL, GridLayout::FILL, 0, GridLayout::USE_PREF, 0, 0);
  FixedView* own = Add(10, 10);
  FixedView* other = Add(10, 10);
  // This 1x1 child is the host's first child and has no cell, so the grid never places it.
  host_.AddChildView(Add(1, 1));
  host_.AddChildView(own);
  layout_->StartRow(0, 0);
  // own is already the host's child, so it takes the cell without being added again.
  layout_->AddView(own);
  FixedView* fresh = Add(10, 10);
  layout_->AddView(fresh);
  EXPECT_EQ(3, host_.GetChildViewCount());
  // fresh had no parent, so AddView made it the host's last child, after the 1x1 view and own.
  EXPECT_EQ(fresh, host_.GetChildViewAt(2));
  View elsewhere;
  elsewhere.AddChildView(other);
  layout_->StartRow(0, 0);
  layout_->AddView(other);  // belongs to another view: refused
  LayOut(20, 20);
  // The refused view is never placed, so its bounds stay empty.
  EXPECT_EQ(gfx::Rect(), other->GetBounds());
  // Detached here so the local `elsewhere` no longer holds a view the fixture owns when
  // `elsewhere` goes out of scope.
  elsewhere.RemoveChildView(other);
}

TEST_F(GridLayoutTest, RemovedAndDeletedViewsLeaveTheGrid) {
  ColumnSet* set = layout_->AddColumnSet(0);
  set->AddColumn(GridLayout::LEADING, GridLayout::LEADING, 0, GridLayout::USE_PREF, 0, 0);
  layout_->StartRow(0, 0);
  FixedView* removed = Add(30, 10);
  layout_->AddView(removed);
  layout_->StartRow(0, 0);
  View* deleted = new FixedView(40, 10);
  layout_->AddView(deleted);
  layout_->StartRow(0, 0);
  FixedView* kept = Add(20, 10);
  layout_->AddView(kept);
  // The width is the widest view, 40, and the height is three rows of 10.
  EXPECT_EQ(gfx::Size(40, 30), layout_->GetPreferredSize(&host_));

  host_.RemoveChildView(removed);
  delete deleted;
  // Their rows stay, empty.
  EXPECT_EQ(gfx::Size(20, 10), layout_->GetPreferredSize(&host_));
  LayOut(20, 30);
  // GetPreferredSize places nothing, so the removed view never got bounds.
  EXPECT_EQ(gfx::Rect(), removed->GetBounds());
  // The two emptied rows above kept are 0 high, so kept starts at y 0.
  EXPECT_EQ(gfx::Rect(0, 0, 20, 10), kept->GetBounds());
}

}  // namespace
}  // namespace views
