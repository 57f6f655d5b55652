/*
 * Holds the chosen contact ids in a vector searched linearly, and paints each row as a grey
 * separator, the base list row narrowed to leave a check column, and a check mark image chosen by
 * whether that row's contact id is in the vector.
 */
#include "layout/multi_choice_list_view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/themed_image.h"
#include "views/screen_metrics.h"

namespace layout {

MultiChoiceListView::~MultiChoiceListView() = default;

void MultiChoiceListView::SetChosen(int64_t contact_id, bool chosen) {
  auto it = std::find(chosen_ids_.begin(), chosen_ids_.end(), contact_id);
  // Choosing an id already chosen adds no duplicate; unchoosing an absent id does nothing.
  if (chosen && it == chosen_ids_.end()) chosen_ids_.push_back(contact_id);
  if (!chosen && it != chosen_ids_.end()) chosen_ids_.erase(it);
}

bool MultiChoiceListView::IsChosen(int64_t contact_id) const {
  return std::find(chosen_ids_.begin(), chosen_ids_.end(), contact_id) != chosen_ids_.end();
}

void MultiChoiceListView::PaintItem(gfx::Canvas* canvas, int index, const gfx::Rect& rect) {
  const int bottom = rect.y() + rect.height() - 1;
  canvas->DrawLineInt(0xFF888888, 0, bottom, rect.right(), bottom);
  gfx::Rect row = rect;
  // The row gives up a 30-pixel check column (scaled for the screen), clamped at zero width for
  // narrow rows.
  row.set_width(std::max(0, rect.width() - views::ScaleForScreen(30)));
  ListView::PaintItem(canvas, index, row);

  ContactListItem item;
  // A row that cannot be fetched, or a missing image, just leaves the check column empty.
  if (!FetchRow(index, &item)) return;
  SkBitmap mark;
  if (!GetThemedImage(IsChosen(item.contact_id) ? "ic_selected" : "ic_normal", &mark)) return;
  canvas->DrawBitmapInt(mark, rect.right() - views::ScaleForScreen(10) - mark.width(),
                        rect.y() + (rect.height() - mark.height()) / 2);
}

}  // namespace layout
