// How the layout engine sets up the toolkit's GridLayout for its two grid
// containers:
//  - a horizontal grid: one row across the host whose columns are added
//    child by child from each child's GridLayoutData;
//  - a column grid: n equal columns with optional spacing, filled left to
//    right, a new row every n children.
// UI thread only.
#ifndef WUZO_LAYOUT_GRID_SETUP_H_
#define WUZO_LAYOUT_GRID_SETUP_H_

#include "views/grid_layout.h"

namespace layout {

// Fills a horizontal grid child by child.
class HorizontalGrid {
 public:
  // Installs the grid on `host` (which owns it) with column set 0 and one
  // row (vertical resize 1) started.
  explicit HorizontalGrid(views::View* host);
  HorizontalGrid(const HorizontalGrid&) = delete;
  HorizontalGrid& operator=(const HorizontalGrid&) = delete;

  // Appends `child` (no parent yet) in a column of its own, with spacer
  // columns for its left and right margins.
  void Add(views::View* child);

 private:
  views::View* host_;
  views::GridLayout* grid_;
};

// The column grid's settings, as a container element gives them.
struct ColumnGridSpec {
  int columns = 0;
  int column_pad = 0;
  int row_pad = 0;
  views::GridLayout::Alignment horizontal_alignment = views::GridLayout::LEADING;
};

// Fills a column grid child by child.
class ColumnGrid {
 public:
  // Installs the grid on `host`. With fewer than one column nothing is
  // installed (logged) and Add appends children without placing them.
  ColumnGrid(views::View* host, const ColumnGridSpec& spec);
  ColumnGrid(const ColumnGrid&) = delete;
  ColumnGrid& operator=(const ColumnGrid&) = delete;

  bool installed() const { return grid_ != nullptr; }

  // Places `child` (no parent yet) in the next cell, starting a row at the
  // first column; a spacer row follows each completed row when row_pad is set.
  void Add(views::View* child);

 private:
  views::View* host_;
  views::GridLayout* grid_ = nullptr;
  int columns_;
  int row_pad_;
  int index_ = 0;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_GRID_SETUP_H_
