// GridLayout: places the host's children in a grid. Columns are described
// first, in column sets; then rows are started one by one, each naming its
// set, and every AddView takes the next free cell (or cells) of the current
// row. Each pass sizes columns from the views' preferred widths and rows
// from their heights, shares extra space by resize percents and sets every
// view's bounds by its alignment. Nothing is cached between passes.
//
// The layout owns its column sets, rows and records, never the views. A view
// removed from the host (or deleted) leaves the grid. Misuse (a view added
// without a current row with a column set, beyond the row's last column, or
// belonging to another parent) adds nothing. UI thread only.
#ifndef WUZO_VIEWS_GRID_LAYOUT_H_
#define WUZO_VIEWS_GRID_LAYOUT_H_

#include <memory>
#include <vector>

#include "views/layout_manager.h"

namespace views {

class ColumnSet;
class View;

class GridLayout : public LayoutManager {
 public:
  enum Alignment { LEADING = 0, CENTER = 1, TRAILING = 2, FILL = 3, BASELINE = 4 };
  // FIXED columns start at their fixed width whatever their views prefer;
  // USE_PREF columns start as wide as their widest one-column view.
  enum SizeType { FIXED = 0, USE_PREF = 1 };

  explicit GridLayout(View* host);
  ~GridLayout() override;
  GridLayout(const GridLayout&) = delete;
  GridLayout& operator=(const GridLayout&) = delete;

  // Appends a column set; ids are expected to be unique.
  ColumnSet* AddColumnSet(int id);
  // The first set with `id`, or null.
  ColumnSet* GetColumnSet(int id);

  // Starts a row of views using the set `column_set_id`.
  void StartRow(float vertical_resize, int column_set_id);
  // Appends an empty row `pixel_count` high.
  void AddPaddingRow(float vertical_resize, int pixel_count);
  // Leaves `col_count` columns of the current row empty.
  void SkipColumns(int col_count);

  // The view takes the next free cell(s). Without alignments the start
  // column's are used; a preferred width or height above 0 is used instead
  // of asking the view. A view without parent becomes the host's last child.
  void AddView(View* view);
  void AddView(View* view, int col_span, int row_span);
  void AddView(View* view, int col_span, int row_span, Alignment h_align, Alignment v_align);
  void AddView(View* view, int col_span, int row_span, Alignment h_align, Alignment v_align,
               int pref_width, int pref_height);
  // The layout engine's name for the aligned AddView.
  void AddViewWithAlignment(View* view, int col_span, int row_span, Alignment h_align,
                            Alignment v_align) {
    AddView(view, col_span, row_span, h_align, v_align);
  }

  // LayoutManager:
  void Installed(View* host) override;
  void Uninstalled(View* host) override;
  void ViewAdded(View* host, View* view) override;
  void ViewRemoved(View* host, View* view) override;
  void Layout(View* host) override;
  gfx::Size GetPreferredSize(View* host) override;
  int GetPreferredHeightForWidth(View* host, int width) override;

  struct Row;
  struct ViewState;

 private:
  void StartRowImpl(float vertical_resize, int pixel_height, ColumnSet* set);
  void SkipPaddingColumns();
  // Sizes columns and rows for (`width`, `height`), placing nothing; returns
  // the preferred size. `layout` stretches to the given size even when 0.
  gfx::Size SizeRowsAndColumns(bool layout, int width, int height);

  View* host_;
  std::vector<std::unique_ptr<ColumnSet>> column_sets_;
  std::vector<std::unique_ptr<Row>> rows_;
  std::vector<std::unique_ptr<ViewState>> view_states_;  // ascending row span
  int current_row_ = -1;
  int next_column_ = 0;
  int remaining_row_span_ = 0;
  ColumnSet* current_row_col_set_ = nullptr;
  bool adding_view_ = false;
};

// The columns of some rows of a GridLayout.
class ColumnSet {
 public:
  ~ColumnSet();
  ColumnSet(const ColumnSet&) = delete;
  ColumnSet& operator=(const ColumnSet&) = delete;

  // Appends a column. `resize_percent` (>= 0) is its share of extra width.
  void AddColumn(GridLayout::Alignment h_align, GridLayout::Alignment v_align, float resize_percent,
                 GridLayout::SizeType size_type, int fixed_width, int min_width);
  // Appends a fixed column `width` wide that no view starts in.
  void AddPaddingColumn(float resize_percent, int width);

  int id() const { return id_; }
  int num_columns() const { return static_cast<int>(columns_.size()); }

  struct Column;

 private:
  friend class GridLayout;
  explicit ColumnSet(int id);

  // Column sizing for this set's views.
  void CalculateSize();
  void DistributeExtraWidth(int width);
  void ResetColumnXCoordinates();
  int LayoutWidth() const;
  int ColumnWidth(int start, int span) const;
  int ColumnX(int column) const;

  int id_;
  std::vector<std::unique_ptr<Column>> columns_;
  std::vector<GridLayout::ViewState*> view_states_;  // ascending column span
};

}  // namespace views

#endif  // WUZO_VIEWS_GRID_LAYOUT_H_
