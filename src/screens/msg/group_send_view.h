// GroupSendView: the page that lists the recipients of a message to several
// contacts: a title, their number and one row (avatar and name) per contact.
// Rows do not react to taps; the back button leaves the page. It lives on
// the main window's page stack. UI thread only.
#ifndef WUZO_SCREENS_MSG_GROUP_SEND_VIEW_H_
#define WUZO_SCREENS_MSG_GROUP_SEND_VIEW_H_

#include <vector>

#include "contact/contact.h"
#include "layout/item_view_pool.h"
#include "layout/m_list_item_provider.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace layout {
class MListView;
}
namespace views {
class Label;
}

class GroupSendView : public views::View,
                      public layout::MListItemProvider,
                      public views::ButtonListener {
 public:
  // Copies `contacts`.
  explicit GroupSendView(const std::vector<ContactWithData>& contacts);
  ~GroupSendView() override;

  views::Label* sum_label() const { return sum_; }
  layout::MListView* list() const { return list_; }

  // MListItemProvider:
  int GetCount() override;
  views::View* GetItemView(int index) override;
  void ReleaseItemView(views::View* view) override;

  // ButtonListener: "cancel" pops the page when it is the top page.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  std::vector<ContactWithData> contacts_;
  layout::MListView* list_ = nullptr;
  views::Label* sum_ = nullptr;
  layout::ItemViewPool pool_;
};

#endif  // WUZO_SCREENS_MSG_GROUP_SEND_VIEW_H_
