/*
 * Keeps as children only the rows that intersect the list. VisibleRange measures every row, stores
 * the total height, clamps the scroll offset and finds the first row, the end row and the first
 * row's top. Reload and DidChangeBounds build children from that range. ScrollContent moves the
 * existing children, then asks for rows at one edge and hands back rows at the other. first_row_
 * must name the row of child 0 whenever children exist.
 */
#include "layout/m_list_view.h"

#include <algorithm>

#include "layout/m_list_item_provider.h"

namespace layout {

MListView::MListView() = default;

MListView::~MListView() = default;

int MListView::GetContentHeight() { return content_height_; }

// The view is borrowed only to read its height and goes straight back, so measuring all rows never
// leaves extra views out.
int MListView::MeasureRow(int index) {
  views::View* view = provider_->GetItemView(index);
  const int h = view->GetHeightForWidth(width());
  provider_->ReleaseItemView(view);
  return h;
}

MListView::Range MListView::VisibleRange(int default_first) {
  const int count = provider_->GetCount();
  // A negative count gives an empty vector and the loop below does not run.
  std::vector<int> heights(std::max(count, 0));
  content_height_ = 0;
  for (int i = 0; i < count; ++i) {
    heights[i] = MeasureRow(i);
    content_height_ += heights[i];
  }
  // A list scrolled beyond its content (a reload after rows went away, or a
  // fling stopped while pulled past an end) shows its nearest end.
  const int max = std::max(content_height_ - height(), 0);
  // For example, content 110 in a 300 list gives max 0, so any offset becomes 0. ScrollBy then
  // moves the stored offset by the difference.
  const int offset = std::clamp(scroll_offset(), 0, max);
  ScrollBy(offset - scroll_offset());

  Range range;
  range.first = -1;
  range.end = -1;
  int y = -offset;
  for (int i = 0; i < count && range.end == -1; ++i) {
    const int bottom = y + heights[i];
    // A row whose bottom is exactly 0 only touches the top edge and does not count as showing.
    if (range.first == -1 && bottom > 0) {
      range.first = i;
      range.top = y;
    }
    // The first row that reaches the bottom edge ends the range and stops the loop.
    if (bottom >= height()) range.end = i + 1;
    y = bottom;
  }
  // No row reaches below the top edge, as with a count of 0; end then becomes count, so no rows
  // are added.
  if (range.first == -1) {
    range.first = default_first;
    range.top = -offset;
  }
  if (range.end == -1) range.end = count;
  return range;
}

views::View* MListView::AddRow(int index, int top, int child_index) {
  views::View* view = provider_->GetItemView(index);
  view->SetBounds(0, top, width(), view->GetHeightForWidth(width()));
  AddChildViewAt(child_index, view);
  return view;
}

void MListView::ReleaseChild(views::View* child) {
  RemoveChildView(child);
  provider_->ReleaseItemView(child);
}

void MListView::ReleaseAllRows() {
  std::vector<views::View*> rows;
  // Children are collected first, last to first, so removing them does not shift the indexes being
  // read. All are detached before any is released, because the provider receives parentless views.
  for (int i = GetChildViewCount() - 1; i >= 0; --i) rows.push_back(GetChildViewAt(i));
  for (views::View* row : rows) RemoveChildView(row);
  for (views::View* row : rows) provider_->ReleaseItemView(row);
}

void MListView::Reload() {
  // The fling stops even when no provider is set.
  StopFling();
  if (!provider_) return;
  ReleaseAllRows();
  const Range range = VisibleRange(0);
  first_row_ = range.first;
  int top = range.top;
  for (int i = range.first; i < range.end; ++i) top = Bottom(AddRow(i, top, GetChildViewCount()));
  SchedulePaint();
}

void MListView::DidChangeBounds(const gfx::Rect& previous, const gfx::Rect& current) {
  StopFling();
  // A move that keeps the size only stops the fling.
  if (previous.size() == current.size() || !provider_) return;
  const Range range = VisibleRange(first_row_);
  // When the same rows still show, the existing children are laid out again at the new width
  // instead of being rebuilt.
  if (range.first == first_row_ && range.end == first_row_ + GetChildViewCount()) {
    int top = range.top;
    for (int i = 0; i < GetChildViewCount(); ++i) {
      views::View* row = GetChildViewAt(i);
      row->SetBounds(0, top, width(), row->GetHeightForWidth(width()));
      top = Bottom(row);
    }
  } else {
    ReleaseAllRows();
    int top = range.top;
    for (int i = range.first; i < range.end; ++i)
      top = Bottom(AddRow(i, top, GetChildViewCount()));
  }
  first_row_ = range.first;
  SchedulePaint();
}

void MListView::ScrollContent(int delta) {
  if (delta == 0 || GetChildViewCount() == 0 || !provider_) return;
  for (int i = 0; i < GetChildViewCount(); ++i) {
    views::View* row = GetChildViewAt(i);
    row->SetBounds(row->x(), row->y() + delta, row->width(), row->height());
  }
  const int count = provider_->GetCount();
  // Rows that only touch an edge have left the sight, as in VisibleRange;
  // while the content is pulled beyond an end, rows past the other end leave
  // as well. The last row is always kept.
  if (delta < 0) {
    views::View* last = GetChildViewAt(GetChildViewCount() - 1);
    // Rows are added below while the last row ends above the bottom edge and rows remain.
    while (Bottom(last) < height() && first_row_ + GetChildViewCount() < count)
      last = AddRow(first_row_ + GetChildViewCount(), Bottom(last), GetChildViewCount());
    // Rows that end at or above the top edge go back, but one child always stays.
    while (GetChildViewCount() > 1 && Bottom(GetChildViewAt(0)) <= 0) {
      ReleaseChild(GetChildViewAt(0));
      ++first_row_;
    }
  } else {
    views::View* first = GetChildViewAt(0);
    // A gap above the first child is filled with earlier rows, each placed just above the previous
    // one at its measured height.
    while (first->y() > 0 && first_row_ > 0) {
      --first_row_;
      views::View* view = provider_->GetItemView(first_row_);
      const int h = view->GetHeightForWidth(width());
      view->SetBounds(0, first->y() - h, width(), h);
      AddChildViewAt(0, view);
      first = view;
    }
    // Rows whose top is at or below the bottom edge go back, keeping at least one.
    while (GetChildViewCount() > 1 && GetChildViewAt(GetChildViewCount() - 1)->y() >= height())
      ReleaseChild(GetChildViewAt(GetChildViewCount() - 1));
  }
}

}  // namespace layout
