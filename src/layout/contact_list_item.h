// One row of the contact lists: what the list paints for a contact. The
// contact library fills it from a search result; the list views read it.
// A plain value: copies share the avatar's pixels (SkBitmap semantics).
#ifndef WUZO_LAYOUT_CONTACT_LIST_ITEM_H_
#define WUZO_LAYOUT_CONTACT_LIST_ITEM_H_

#include <cstdint>
#include <string>

#include "gfx_kit/sk_bitmap.h"

namespace layout {

struct ContactListItem {
  std::u16string display_name;
  // The text under the name, and beside it a mask of the same length in
  // which "?" marks a character drawn plain and any other character one
  // drawn highlighted. An empty mask highlights nothing.
  std::u16string detail;
  std::u16string highlight_mask;
  // Empty draws no avatar.
  SkBitmap avatar;
  int64_t contact_id = 0;
  int64_t uid = 0;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_CONTACT_LIST_ITEM_H_
