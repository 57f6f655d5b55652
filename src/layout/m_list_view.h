// MListView: a recycling list on the kinetic scroll view. Its children are
// exactly the rows that show, in row order, stacked without gaps and as wide
// as the list; each row chooses its height (GetHeightForWidth). Rows that
// scroll out of sight go back to the provider and rows that scroll in are
// asked of it, so only a screenful of row views exists at a time.
//
// The provider is not owned and must outlive the list's use of it; the row
// views that are children when the list is destroyed are deleted with it
// without the provider hearing of it. UI thread only.
#ifndef WUZO_LAYOUT_M_LIST_VIEW_H_
#define WUZO_LAYOUT_M_LIST_VIEW_H_

#include <vector>

#include "layout/draggable_view.h"

namespace layout {

class MListItemProvider;

class MListView : public DraggableView {
 public:
  MListView();
  ~MListView() override;

  // Not owned; set before the first Reload.
  void set_provider(MListItemProvider* provider) { provider_ = provider; }
  MListItemProvider* provider() const { return provider_; }

  // Stops any fling and rebuilds the rows that show at the current scroll
  // offset, which is first brought within the content.
  void Reload();
  // The row the first child shows.
  int first_row() const { return first_row_; }

  // DraggableView:
  // The rows' total height as last measured.
  int GetContentHeight() override;
  // Moves the rows by `delta`, asking for the rows that come into sight and
  // handing back those that leave it.
  void ScrollContent(int delta) override;

  // View:
  // Stops any fling; a new size re-measures the rows for the new width.
  void DidChangeBounds(const gfx::Rect& previous, const gfx::Rect& current) override;

 private:
  struct Range {
    int first = 0;
    int end = 0;
    int top = 0;
  };

  // Measures every row (content height) and finds the rows that show,
  // clamping the scroll offset into the content; `default_first` when no
  // row shows.
  Range VisibleRange(int default_first);
  int MeasureRow(int index);
  views::View* AddRow(int index, int top, int child_index);
  // Hands every child back to the provider, the last one first.
  void ReleaseAllRows();
  void ReleaseChild(views::View* child);
  int Bottom(const views::View* child) const { return child->y() + child->height(); }

  MListItemProvider* provider_ = nullptr;
  int first_row_ = 0;
  int content_height_ = 0;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_M_LIST_VIEW_H_
