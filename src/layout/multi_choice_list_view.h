// MultiChoiceListView: the contact list of the contact chooser. Each row
// shows a check mark, chosen or not by its contact id; the owner keeps the
// chosen ids and repaints. Contact ids are full 64-bit values.
// UI thread only.
#ifndef WUZO_LAYOUT_MULTI_CHOICE_LIST_VIEW_H_
#define WUZO_LAYOUT_MULTI_CHOICE_LIST_VIEW_H_

#include <cstdint>
#include <vector>

#include "layout/list_view.h"

namespace layout {

class MultiChoiceListView : public ListView {
 public:
  MultiChoiceListView() = default;
  ~MultiChoiceListView() override;

  // Adds or removes `contact_id`; the owner repaints.
  void SetChosen(int64_t contact_id, bool chosen);
  bool IsChosen(int64_t contact_id) const;
  const std::vector<int64_t>& chosen_ids() const { return chosen_ids_; }

  // ListView:
  // A grey line under every row, the contact row left of the check column,
  // and the check mark ("ic_selected" or "ic_normal").
  void PaintItem(gfx::Canvas* canvas, int index, const gfx::Rect& rect) override;

 private:
  std::vector<int64_t> chosen_ids_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_MULTI_CHOICE_LIST_VIEW_H_
