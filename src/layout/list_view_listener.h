// Told by the painted contact lists (ListView and its kinds) of taps, the
// arrow-key highlight and Return. Implemented by screens; not owned by the
// lists. Each operation does nothing by default.
#ifndef WUZO_LAYOUT_LIST_VIEW_LISTENER_H_
#define WUZO_LAYOUT_LIST_VIEW_LISTENER_H_

#include <cstdint>

#include "layout/contact_list_item.h"

namespace layout {

class ListViewListener {
 public:
  // A row was tapped, or Return released on the highlighted row.
  virtual void OnItemActivated(int64_t /*contact_id*/) {}
  // The highlighted row moved from `old_index` to `new_index` (-1: none);
  // `by_pointer` when a pen press cleared it, false for the arrow keys.
  virtual void OnHighlightChanged(int /*old_index*/, int /*new_index*/, bool /*by_pointer*/) {}
  // A suffix list's tap, instead of OnItemActivated; `on_suffix` when the
  // tap hit the row's right-hand end.
  virtual void OnItemTapped(const ContactListItem& /*item*/, bool /*on_suffix*/) {}

 protected:
  virtual ~ListViewListener() = default;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_LIST_VIEW_LISTENER_H_
