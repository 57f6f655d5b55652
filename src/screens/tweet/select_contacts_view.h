// SelectContactsView: the contact chooser page. All contacts in a list with
// a tick per row, filtered by the search field's text when the UI is idle;
// the title counts the ticked contacts. "ok" makes sure every ticked
// contact has a service uid (looking the others up on a worker behind the
// progress overlay), tells the user which stayed without one, leaves the
// page and hands the resolved contacts to the delegate; "cancel" just
// leaves.
//
// Lives on the main window's page stack, which deletes it. UI thread only,
// on an IdleMessageLoop.
#ifndef WUZO_SCREENS_TWEET_SELECT_CONTACTS_VIEW_H_
#define WUZO_SCREENS_TWEET_SELECT_CONTACTS_VIEW_H_

#include <cstdint>
#include <string>
#include <vector>

#include "contact/contact.h"
#include "layout/drag_tracking_view.h"
#include "layout/idle_message_loop.h"
#include "layout/list_view_listener.h"
#include "views/controls/button/button.h"

namespace layout {
class MultiChoiceListView;
}
namespace views {
class Label;
class Textfield;
}

namespace wuzo {

class SelectContactsListener;

class SelectContactsView : public layout::DragTrackingView,
                           public views::ButtonListener,
                           public layout::ListViewListener,
                           public layout::IdleHandler {
 public:
  // `listener` (not owned, may be null) must outlive the page's "ok".
  SelectContactsView(bool show_head, SelectContactsListener* listener);
  ~SelectContactsView() override;

  // Shows the contacts that match `text` (all for an empty text), numbers
  // included. The ticks stay.
  void SetSearchPattern(const std::u16string& text);

  // Ticks `id` or takes its tick away; returns how many are ticked.
  int ToggleChosenId(int64_t id);
  // The ticked contact ids, ascending.
  std::vector<int64_t> GetChosenIds() const;

  layout::MultiChoiceListView* list() const { return list_; }
  views::Textfield* search_field() const { return input_; }
  views::Label* title_label() const { return sum_; }

  // ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // ListViewListener: a tap ticks or unticks the row.
  void OnItemActivated(int64_t contact_id) override;
  // IdleHandler: applies a changed search text.
  bool OnIdle() override;

 private:
  void Confirm();

  bool show_head_;
  views::View* head_ = nullptr;
  layout::MultiChoiceListView* list_ = nullptr;
  views::Textfield* input_ = nullptr;
  views::Label* sum_ = nullptr;
  std::u16string last_search_;
  std::vector<ContactWithData> result_;
  SelectContactsListener* listener_;
};

}  // namespace wuzo

#endif  // WUZO_SCREENS_TWEET_SELECT_CONTACTS_VIEW_H_
