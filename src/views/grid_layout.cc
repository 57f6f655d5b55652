/*
 * Arranges a host's child views on a grid. Column sets define columns, and each row started with
 * StartRow uses one set. AddView places a view at the row's next free non-padding column and
 * records a ViewState that its column set and view_states_ both keep, each list sorted by span.
 * SizeRowsAndColumns sizes columns from preferred widths and rows from preferred heights, single
 * spans before wider ones, then shares extra space by resize percents. Layout runs it and sets
 * each view's bounds by its alignment.
 */
#include "views/grid_layout.h"

#include <algorithm>

#include "views/view.h"

namespace views {

namespace {

// A column or a row: where it starts, how big it is, and its share of
// extra space.
struct LayoutElement {
  // Negative percents are clamped to zero, which makes the element fixed.
  explicit LayoutElement(float resize_percent) : resize_percent(std::max(0.0f, resize_percent)) {}
  virtual ~LayoutElement() = default;
  // The size becomes the larger of itself and `size`.
  virtual void AdjustSize(int new_size) { size = std::max(size, new_size); }
  virtual void ResetSize() { size = 0; }
  bool IsResizable() const { return resize_percent > 0; }

  float resize_percent;
  int location = 0;
  int size = 0;
};

// Lays elements end to end from 0: sizes 10, 20, 5 give locations 0, 10, 30.
template <typename T>
void CalculateLocations(const std::vector<T*>& elements) {
  int location = 0;
  for (T* e : elements) {
    e->location = location;
    location += e->size;
  }
}

// Shares `delta` by resize percents. The countdown runs over every element,
// so with any element of percent 0 the rounding rest is given to nobody.
template <typename T>
void DistributeDelta(int delta, const std::vector<T*>& elements) {
  if (delta == 0) return;
  float total = 0;
  for (T* e : elements) total += e->resize_percent;
  // With no resizable element there is nowhere to put the change.
  if (total == 0) return;
  int left = delta;
  int countdown = static_cast<int>(elements.size());
  for (T* e : elements) {
    if (!e->IsResizable()) continue;
    --countdown;
    int share;
    // When every element is resizable, the last one takes what is left: delta 10 over three equal
    // percents gives 3, 3 and then 4. Delta is negative when shrinking, and the cast truncates
    // toward zero.
    if (countdown == 0) {
      share = left;
    } else {
      float fraction = e->resize_percent / total;
      share = static_cast<int>(fraction * static_cast<float>(delta));
    }
    left -= share;
    e->size += share;
  }
}

template <typename T>
int TotalSize(int start, int length, const std::vector<T*>& elements) {
  // Sums the sizes of elements start to start+length-1, clipped to the vector.
  int size = 0;
  int end = std::min(start + length, static_cast<int>(elements.size()));
  for (int i = std::max(0, start); i < end; ++i) size += elements[i]->size;
  return size;
}

// Gives `rest` to `receivers` in integer shares; the last one also takes
// what is left only when that is smaller than one share.
template <typename T>
void ShareRest(int rest, const std::vector<T*>& receivers) {
  if (rest <= 0 || receivers.empty()) return;
  int share = rest / static_cast<int>(receivers.size());
  for (T* e : receivers) {
    rest -= share;
    // With rest 10 over three receivers the share is 3: after two receivers rest is 4, then 1,
    // which is below 3, so the last takes 4.
    if (rest < share) share += rest;
    // The share goes through AdjustSize, which only grows, so a column that is not USE_PREF keeps
    // its size.
    e->AdjustSize(e->size + share);
  }
}

}  // namespace

struct ColumnSet::Column : LayoutElement {
  Column(GridLayout::Alignment h_align, GridLayout::Alignment v_align, float resize_percent,
         GridLayout::SizeType size_type, int fixed_width, int min_width, bool is_padding)
      : LayoutElement(resize_percent),
        h_align(h_align),
        v_align(v_align),
        size_type(size_type),
        fixed_width(fixed_width),
        min_width(min_width),
        is_padding(is_padding) {}

  // Only USE_PREF columns grow with their views; other columns keep what ResetSize gave them.
  void AdjustSize(int new_size) override {
    if (size_type == GridLayout::USE_PREF) LayoutElement::AdjustSize(new_size);
  }
  // Each sizing pass starts a FIXED column at fixed_width and any other at min_width.
  void ResetSize() override { size = size_type == GridLayout::FIXED ? fixed_width : min_width; }

  GridLayout::Alignment h_align;
  GridLayout::Alignment v_align;
  GridLayout::SizeType size_type;
  int fixed_width;
  int min_width;
  bool is_padding;
};

struct GridLayout::Row : LayoutElement {
  Row(float resize_percent, int height, ColumnSet* column_set)
      : LayoutElement(resize_percent), height(height), column_set(column_set) {}

  // Starts from the row's own height (the pixel count of a padding row, or 0 from StartRow) and
  // clears the baseline extremes of the previous pass.
  void ResetSize() override {
    max_ascent = 0;
    max_descent = 0;
    size = height;
  }

  int height;
  ColumnSet* column_set;
  int max_ascent = 0;
  int max_descent = 0;
};

// One added view's cell and sizing scratch: pref sizes marked fixed keep the values given to
// AddView, remaining_* hold what its span still lacks during sizing, and baseline is -1 when none
// applies.
struct GridLayout::ViewState {
  ColumnSet* column_set;
  View* view;
  int start_col;
  int start_row;
  int col_span;
  int row_span;
  Alignment h_align;
  Alignment v_align;
  bool pref_width_fixed;
  bool pref_height_fixed;
  int pref_width;
  int pref_height;
  int remaining_width = 0;
  int remaining_height = 0;
  int baseline = -1;
};

// ColumnSet

ColumnSet::ColumnSet(int id) : id_(id) {}

ColumnSet::~ColumnSet() = default;

void ColumnSet::AddColumn(GridLayout::Alignment h_align, GridLayout::Alignment v_align,
                          float resize_percent, GridLayout::SizeType size_type, int fixed_width,
                          int min_width) {
  columns_.push_back(std::make_unique<Column>(h_align, v_align, resize_percent, size_type,
                                              fixed_width, min_width, false));
}

void ColumnSet::AddPaddingColumn(float resize_percent, int width) {
  columns_.push_back(std::make_unique<Column>(GridLayout::FILL, GridLayout::FILL, resize_percent,
                                              GridLayout::FIXED, width, width, true));
}

// Refreshes preferred sizes, then sizes columns in two passes: single-column views grow their own
// column first, then spanning views add what their span still lacks. view_states_ is sorted by
// col_span, so narrower spans are settled before wider ones measure the columns.
void ColumnSet::CalculateSize() {
  for (GridLayout::ViewState* vs : view_states_) {
    if (!vs->pref_width_fixed || !vs->pref_height_fixed) {
      gfx::Size pref = vs->view->GetPreferredSize();
      if (!vs->pref_width_fixed) vs->pref_width = pref.width();
      if (!vs->pref_height_fixed) vs->pref_height = pref.height();
    }
    vs->remaining_width = vs->pref_width;
    vs->remaining_height = vs->pref_height;
  }
  for (auto& column : columns_) column->ResetSize();
  for (GridLayout::ViewState* vs : view_states_) {
    if (vs->col_span != 1) continue;
    Column* column = columns_[vs->start_col].get();
    column->AdjustSize(vs->pref_width);
    // May go negative when the column is already wider; only spanning views use remaining_width
    // below.
    vs->remaining_width -= column->size;
  }
  for (GridLayout::ViewState* vs : view_states_) {
    if (vs->col_span == 1) continue;
    // For a spanning view remaining_width still equals pref_width here, because the first pass
    // skipped it. E.g. pref 150 over columns of 40 and 50 leaves 60 to share.
    vs->remaining_width -= ColumnWidth(vs->start_col, vs->col_span);
    std::vector<Column*> receivers;
    for (int i = vs->start_col; i < vs->start_col + vs->col_span; ++i) {
      if (columns_[i]->IsResizable()) receivers.push_back(columns_[i].get());
    }
    // With no resizable column in the span, the USE_PREF columns take the rest; with neither,
    // nothing grows.
    if (receivers.empty()) {
      for (int i = vs->start_col; i < vs->start_col + vs->col_span; ++i) {
        if (columns_[i]->size_type == GridLayout::USE_PREF) receivers.push_back(columns_[i].get());
      }
    }
    ShareRest(vs->remaining_width, receivers);
  }
}

void ColumnSet::DistributeExtraWidth(int width) {
  std::vector<Column*> columns;
  for (auto& column : columns_) columns.push_back(column.get());
  // A negative difference shrinks resizable columns, a positive one widens them.
  DistributeDelta(width - LayoutWidth(), columns);
}

void ColumnSet::ResetColumnXCoordinates() {
  std::vector<Column*> columns;
  for (auto& column : columns_) columns.push_back(column.get());
  CalculateLocations(columns);
}

int ColumnSet::LayoutWidth() const { return ColumnWidth(0, num_columns()); }

int ColumnSet::ColumnWidth(int start, int span) const {
  int width = 0;
  // Clipped to the set, so columns past the last one add nothing.
  for (int i = std::max(0, start); i < std::min(start + span, num_columns()); ++i) {
    width += columns_[i]->size;
  }
  return width;
}

int ColumnSet::ColumnX(int column) const { return columns_[column]->location; }

// GridLayout

GridLayout::GridLayout(View* host) : host_(host) {}

GridLayout::~GridLayout() = default;

ColumnSet* GridLayout::AddColumnSet(int id) {
  column_sets_.push_back(std::unique_ptr<ColumnSet>(new ColumnSet(id)));
  return column_sets_.back().get();
}

ColumnSet* GridLayout::GetColumnSet(int id) {
  for (auto& set : column_sets_) {
    if (set->id() == id) return set.get();
  }
  return nullptr;
}

void GridLayout::StartRow(float vertical_resize, int column_set_id) {
  ColumnSet* set = GetColumnSet(column_set_id);
  // An unknown id starts no row, so later AddView calls still fill the previous row.
  if (!set) return;
  StartRowImpl(vertical_resize, 0, set);
}

void GridLayout::AddPaddingRow(float vertical_resize, int pixel_count) {
  StartRowImpl(vertical_resize, pixel_count, nullptr);
}

void GridLayout::StartRowImpl(float vertical_resize, int pixel_height, ColumnSet* set) {
  // Views added from now on record current_row_ as their start_row, which sizing and Layout use as
  // an index into rows_, so it must match the new row's position.
  ++current_row_;
  --remaining_row_span_;
  next_column_ = 0;
  current_row_col_set_ = set;
  rows_.push_back(std::make_unique<Row>(vertical_resize, pixel_height, set));
  // A row never starts on a padding column.
  SkipPaddingColumns();
}

void GridLayout::SkipPaddingColumns() {
  if (!current_row_col_set_) return;
  while (next_column_ < current_row_col_set_->num_columns() &&
         current_row_col_set_->columns_[next_column_]->is_padding) {
    ++next_column_;
  }
}

void GridLayout::SkipColumns(int col_count) {
  if (col_count <= 0 || !current_row_col_set_) return;
  // Clamped at the column count, so skipping past the end just fills the row.
  next_column_ = std::min(next_column_ + col_count, current_row_col_set_->num_columns());
  SkipPaddingColumns();
}

void GridLayout::AddView(View* view) { AddView(view, 1, 1); }

void GridLayout::AddView(View* view, int col_span, int row_span) {
  // Takes the alignment of the column the view lands in; a full row or no current row adds
  // nothing.
  if (!current_row_col_set_ || next_column_ >= current_row_col_set_->num_columns()) return;
  ColumnSet::Column* column = current_row_col_set_->columns_[next_column_].get();
  AddView(view, col_span, row_span, column->h_align, column->v_align);
}

void GridLayout::AddView(View* view, int col_span, int row_span, Alignment h_align,
                         Alignment v_align) {
  AddView(view, col_span, row_span, h_align, v_align, 0, 0);
}

void GridLayout::AddView(View* view, int col_span, int row_span, Alignment h_align,
                         Alignment v_align, int pref_width, int pref_height) {
  // Rejects a null view, no current row, spans below 1 and a span that would run past the set's
  // last column.
  if (!view || !current_row_col_set_ || col_span <= 0 || row_span <= 0 ||
      next_column_ + col_span > current_row_col_set_->num_columns()) {
    return;
  }
  // Baseline alignment needs a single row, so a multi-row view is centered instead.
  if (v_align == BASELINE && row_span != 1) v_align = CENTER;
  // A view owned by another parent is not taken; one already under host_ is laid out without being
  // added again.
  if (view->GetParent() && view->GetParent() != host_) return;
  auto state = std::make_unique<ViewState>();
  *state = ViewState{current_row_col_set_,
                     view,
                     next_column_,
                     current_row_,
                     col_span,
                     row_span,
                     h_align,
                     v_align,
                     pref_width > 0,
                     pref_height > 0,
                     pref_width,
                     pref_height};
  // adding_view_ is true only while host_ adds the view.
  if (!view->GetParent()) {
    adding_view_ = true;
    host_->AddChildView(view);
    adding_view_ = false;
  }
  remaining_row_span_ = std::max(remaining_row_span_, row_span);
  next_column_ += col_span;

  ViewState* raw = state.get();
  std::vector<ViewState*>& in_set = current_row_col_set_->view_states_;
  // upper_bound keeps each list sorted by span, with equal spans in insertion order: a span of 1
  // inserted into spans 1, 1, 2 lands before the 2. The sizing passes rely on this order.
  in_set.insert(std::upper_bound(in_set.begin(), in_set.end(), raw,
                                 [](const ViewState* a, const ViewState* b) {
                                   return a->col_span < b->col_span;
                                 }),
                raw);
  view_states_.insert(std::upper_bound(view_states_.begin(), view_states_.end(), state,
                                       [](const std::unique_ptr<ViewState>& a,
                                          const std::unique_ptr<ViewState>& b) {
                                         return a->row_span < b->row_span;
                                       }),
                      std::move(state));
  SkipPaddingColumns();
}

void GridLayout::Installed(View* /*host*/) {}

void GridLayout::Uninstalled(View* /*host*/) {}

void GridLayout::ViewAdded(View* /*host*/, View* /*view*/) {}

void GridLayout::ViewRemoved(View* host, View* view) {
  if (host != host_) return;
  // The record would outlive the view otherwise.
  for (auto& set : column_sets_) {
    auto& in_set = set->view_states_;
    in_set.erase(std::remove_if(in_set.begin(), in_set.end(),
                                [view](const ViewState* vs) { return vs->view == view; }),
                 in_set.end());
  }
  view_states_.erase(
      std::remove_if(view_states_.begin(), view_states_.end(),
                     [view](const std::unique_ptr<ViewState>& vs) { return vs->view == view; }),
      view_states_.end());
}

gfx::Size GridLayout::SizeRowsAndColumns(bool layout, int width, int height) {
  gfx::Size pref;
  // With no rows the preferred size is 0 by 0.
  if (rows_.empty()) return pref;

  int pref_width = 0;
  for (auto& set : column_sets_) {
    set->CalculateSize();
    // Columns are stretched and positioned only for a real layout or a given width; a plain
    // preference query keeps the natural widths.
    if (layout || width > 0) {
      set->DistributeExtraWidth(width);
      set->ResetColumnXCoordinates();
    }
    // The preferred width is that of the widest column set.
    pref_width = std::max(pref_width, set->LayoutWidth());
  }

  std::vector<Row*> rows;
  for (auto& row : rows_) {
    row->ResetSize();
    rows.push_back(row.get());
  }

  for (auto& vs : view_states_) {
    vs->remaining_height = vs->pref_height;
    if (vs->v_align == BASELINE) vs->baseline = vs->view->GetBaseline();
    // A FILL view whose span ended up wider or narrower than it asked for is asked again for its
    // height at that width.
    if (vs->h_align == FILL && !vs->pref_height_fixed) {
      int actual_width = vs->column_set->ColumnWidth(vs->start_col, vs->col_span);
      if (actual_width != vs->pref_width) {
        vs->pref_height = vs->view->GetHeightForWidth(actual_width);
        vs->remaining_height = vs->pref_height;
      }
    }
  }

  for (auto& vs : view_states_) {
    if (vs->row_span != 1) continue;
    Row* row = rows[vs->start_row];
    row->AdjustSize(vs->remaining_height);
    // Baseline views also make the row tall enough for the largest ascent plus the largest
    // descent: baselines 10 and 12 with heights 14 and 15 give ascent 12 and descent 4, so at
    // least 16.
    if (vs->baseline != -1 && vs->baseline <= vs->pref_height) {
      row->max_ascent = std::max(row->max_ascent, vs->baseline);
      row->max_descent = std::max(row->max_descent, vs->pref_height - vs->baseline);
      row->AdjustSize(row->max_ascent + row->max_descent);
    }
    vs->remaining_height = 0;
  }

  for (auto& vs : view_states_) {
    if (vs->row_span == 1) continue;
    // view_states_ is sorted by row_span, so shorter spans have grown their rows before this one
    // measures them.
    vs->remaining_height -= TotalSize(vs->start_row, vs->row_span, rows);
    std::vector<Row*> receivers;
    for (int i = vs->start_row;
         i < vs->start_row + vs->row_span && i < static_cast<int>(rows.size()); ++i) {
      if (rows[i]->IsResizable()) receivers.push_back(rows[i]);
    }
    // Without resizable rows in the span, every spanned row shares the rest.
    if (receivers.empty()) {
      for (int i = vs->start_row;
           i < vs->start_row + vs->row_span && i < static_cast<int>(rows.size()); ++i) {
        receivers.push_back(rows[i]);
      }
    }
    ShareRest(vs->remaining_height, receivers);
  }

  CalculateLocations(rows);
  // The bottom of the last row is the preferred height.
  int pref_height = rows.back()->location + rows.back()->size;
  if (layout && height != pref_height) {
    // For a real layout the difference from the host's height, positive or negative, is spread by
    // the rows' resize percents.
    DistributeDelta(height - pref_height, rows);
    CalculateLocations(rows);
  }
  return gfx::Size(pref_width, pref_height);
}

void GridLayout::Layout(View* host) {
  SizeRowsAndColumns(true, host->width(), host->height());
  for (auto& vs : view_states_) {
    ColumnSet* set = vs->column_set;
    int x = set->ColumnX(vs->start_col);
    int width = set->ColumnWidth(vs->start_col, vs->col_span);
    // A non-FILL view gets at most its preferred width inside its span: available 100 and pref 40
    // give x + 30 for CENTER, x + 60 for TRAILING and x for LEADING; BASELINE centers
    // horizontally.
    if (vs->h_align != FILL) {
      int available = width;
      width = std::min(vs->pref_width, available);
      if (vs->h_align == CENTER || vs->h_align == BASELINE) x += (available - width) / 2;
      if (vs->h_align == TRAILING) x += available - width;
    }
    const Row* row = rows_[vs->start_row].get();
    int y = row->location;
    int height = 0;
    for (int i = vs->start_row;
         i < vs->start_row + vs->row_span && i < static_cast<int>(rows_.size()); ++i) {
      height += rows_[i]->size;
    }
    // A baseline view moves so its baseline sits at the row's max_ascent (ascent 12 and baseline
    // 10 move it down 2) and keeps its preferred height; without a baseline it is centered below.
    if (vs->v_align == BASELINE && vs->baseline != -1) {
      y += row->max_ascent - vs->baseline;
      height = vs->pref_height;
    } else if (vs->v_align != FILL) {
      int available = height;
      height = std::min(vs->pref_height, available);
      if (vs->v_align == CENTER || vs->v_align == BASELINE) y += (available - height) / 2;
      if (vs->v_align == TRAILING) y += available - height;
    }
    vs->view->SetBounds(x, y, width, height);
  }
}

// No width is given, so columns keep their natural widths and no extra space is shared.
gfx::Size GridLayout::GetPreferredSize(View* /*host*/) { return SizeRowsAndColumns(false, 0, 0); }

int GridLayout::GetPreferredHeightForWidth(View* /*host*/, int width) {
  // Columns are fitted to `width` before rows are measured, so FILL views report heights for the
  // widths they will really have.
  return SizeRowsAndColumns(false, width, 0).height();
}

}  // namespace views
