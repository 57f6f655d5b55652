/*
 * Sets up the toolkit's GridLayout on a host view and feeds it children one at a time, in display
 * order. HorizontalGrid builds one row and grows column set 0 by a column per child, plus spacer
 * columns for its margins. ColumnGrid fixes n weighted columns at construction and wraps to a new
 * row every n children. Both make every child a child of the host, even when the grid places
 * nothing.
 */
#include "layout/grid_setup.h"

#include "base/logging.h"
#include "layout/layout_data.h"
#include "views/view.h"

namespace layout {

namespace {

// The grid adds nothing it cannot place; such a child still joins the host
// so that the host owns it.
void EnsureAdded(views::View* host, views::View* child) {
  // The grid's AddView may already have parented the child, and this check avoids adding it twice.
  // Where no grid exists, this is the only add.
  if (child->GetParent() != host) host->AddChildView(child);
}

}  // namespace

HorizontalGrid::HorizontalGrid(views::View* host)
    : host_(host), grid_(new views::GridLayout(host)) {
  // The host owns the layout; grid_ stays valid for as long as the host keeps it.
  host->SetLayoutManager(grid_);
  grid_->AddColumnSet(0);
  // The single row is started once with vertical resize 1, so every child takes the host's full
  // height.
  grid_->StartRow(1.0f, 0);
}

void HorizontalGrid::Add(views::View* child) {
  views::ColumnSet* set = grid_->GetColumnSet(0);
  GridLayoutData data = LayoutDataOf<GridLayoutData>(child);
  if (data.pad_left > 0) {
    set->AddPaddingColumn(0, data.pad_left);
    // Skipping the padding column makes the next AddView go to the column after the spacer, not
    // into it.
    grid_->SkipColumns(1);
  }
  // Fill-parent fills its column; wrap-content stays at its preferred width at the column's start;
  // any other width is a fixed column of that many pixels. Weight shares out spare width in all
  // three cases.
  if (data.width == LayoutData::kFillParent) {
    set->AddColumn(views::GridLayout::FILL, views::GridLayout::FILL, data.weight,
                   views::GridLayout::USE_PREF, 0, 0);
  } else if (data.width == LayoutData::kWrapContent) {
    set->AddColumn(views::GridLayout::LEADING, views::GridLayout::FILL, data.weight,
                   views::GridLayout::USE_PREF, 0, 0);
  } else {
    set->AddColumn(views::GridLayout::FILL, views::GridLayout::FILL, data.weight,
                   views::GridLayout::FIXED, data.width, 1);
  }
  grid_->AddView(child);
  EnsureAdded(host_, child);
  if (data.pad_right > 0) {
    set->AddPaddingColumn(0, data.pad_right);
    grid_->SkipColumns(1);
  }
}

ColumnGrid::ColumnGrid(views::View* host, const ColumnGridSpec& spec)
    : host_(host), columns_(spec.columns), row_pad_(spec.row_pad) {
  // Below one column, the modulo in Add would have nothing to wrap by, so no layout is installed
  // and Add only parents.
  if (columns_ < 1) {
    // The count divides the children into rows; without one there is no grid.
    LOG(ERROR) << "grid_layout without a column count, children are not placed";
    return;
  }
  grid_ = new views::GridLayout(host);
  host->SetLayoutManager(grid_);
  views::ColumnSet* set = grid_->AddColumnSet(0);
  // There is a spacer before the first column and after each column, so 3 columns get 4 spacers.
  if (spec.column_pad != 0) set->AddPaddingColumn(0, spec.column_pad);
  for (int i = 0; i < columns_; ++i) {
    // Each column weighs 1/n, so spare width is shared equally among the n columns.
    set->AddColumn(spec.horizontal_alignment, views::GridLayout::FILL, 1.0f / columns_,
                   views::GridLayout::USE_PREF, 0, 0);
    if (spec.column_pad != 0) set->AddPaddingColumn(0, spec.column_pad);
  }
}

void ColumnGrid::Add(views::View* child) {
  if (grid_) {
    // index_ is the next child's column; 0 means a new row begins.
    if (index_ == 0) grid_->StartRow(0, 0);
    grid_->AddView(child, 1, 1, views::GridLayout::FILL, views::GridLayout::FILL);
    index_ = (index_ + 1) % columns_;
    // A spacer row follows each full row, so for 7 children in 3 columns only the first two rows
    // get one.
    if (index_ == 0 && row_pad_ != 0) grid_->AddPaddingRow(0, row_pad_);
  }
  EnsureAdded(host_, child);
}

}  // namespace layout
