// ContactsView: the contacts page: a top bar with the sync button, the title
// and the share button, a search field, and every contact in a scrolling
// list. The list follows the search field's text when the UI is idle
// (names, pinyin and numbers). Tapping a row opens the contact's portal;
// the sync button runs a remote synchronisation behind the progress
// overlay; the share button offers the contact chooser in an action sheet.
//
// The main page makes it and keeps it for its own life, shown nowhere. UI
// thread only, on an IdleMessageLoop.
#ifndef WUZO_SCREENS_CONTACT_CONTACTS_VIEW_H_
#define WUZO_SCREENS_CONTACT_CONTACTS_VIEW_H_

#include <string>
#include <vector>

#include "contact/contact.h"
#include "layout/action_sheet.h"
#include "layout/idle_message_loop.h"
#include "layout/list_view_listener.h"
#include "tweet/select_contacts_listener.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace layout {
class SuffixListView;
}
namespace views {
class Textfield;
}

namespace contact {

class ContactsView : public views::View,
                     public views::ButtonListener,
                     public wuzo::SelectContactsListener,
                     public layout::ListViewListener,
                     public layout::ActionSheetListener,
                     public layout::IdleHandler {
 public:
  ContactsView();
  ~ContactsView() override;

  // Shows the contacts matching `text` (all for an empty text), numbers
  // included.
  void SetSearchPattern(const std::u16string& text);
  // As SyncView::OnSync.
  void OnSync();

  layout::SuffixListView* list() const { return list_; }
  views::Textfield* search_field() const { return input_; }
  const std::vector<ContactWithData>& chosen_contacts() const { return chosen_; }

  // ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // SelectContactsListener: the choice is kept.
  void OnContactChosen(const ContactWithData& contact) override;
  void OnContactsChosen(const std::vector<ContactWithData>& contacts) override;
  // ListViewListener: opens the row's portal, asking the service for the
  // contact's uid first when the row has none.
  void OnItemTapped(const layout::ContactListItem& item, bool on_suffix) override;
  // ActionSheetListener:
  void OnActionSheetItem(const std::u16string& id, bool* handled) override;
  // IdleHandler: applies a changed search text.
  bool OnIdle() override;

 private:
  layout::SuffixListView* list_ = nullptr;
  views::Textfield* input_ = nullptr;
  std::u16string search_text_;
  std::vector<ContactWithData> chosen_;
  layout::ActionSheet* action_sheet_ = nullptr;
};

}  // namespace contact

#endif  // WUZO_SCREENS_CONTACT_CONTACTS_VIEW_H_
