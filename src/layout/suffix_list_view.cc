/*
 * Passes a tap's row to the suffix listener, with whether the tap fell within the row's scaled
 * rightmost 30 pixels.
 */
#include "layout/suffix_list_view.h"

#include "layout/list_view_listener.h"
#include "views/screen_metrics.h"

namespace layout {

void SuffixListView::OnClick(const views::MouseEvent& event) {
  if (!suffix_listener_) return;
  ContactListItem item;
  if (!FetchRow(RowAt(event.y()), &item)) return;
  suffix_listener_->OnItemTapped(item, event.x() > width() - views::ScaleForScreen(30));
}

}  // namespace layout
