// SuffixListView: the contact list that tells its suffix listener, for a
// tap, the row and whether the tap hit the row's right-hand end (the
// rightmost 30 pixels, scaled). Rows look as in ListView; the keys and Return
// still go to the ordinary listener. UI thread only.
#ifndef WUZO_LAYOUT_SUFFIX_LIST_VIEW_H_
#define WUZO_LAYOUT_SUFFIX_LIST_VIEW_H_

#include "layout/list_view.h"

namespace layout {

class SuffixListView : public ListView {
 public:
  SuffixListView() = default;

  // Not owned; may be null. The layout leaves it unset.
  void set_suffix_listener(ListViewListener* listener) { suffix_listener_ = listener; }

  // ListView:
  void OnClick(const views::MouseEvent& event) override;

 private:
  ListViewListener* suffix_listener_ = nullptr;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_SUFFIX_LIST_VIEW_H_
