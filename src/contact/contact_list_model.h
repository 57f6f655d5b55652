// The rows of the contacts list and the contact chooser: the results of one
// search session of the contact cache, built only for the range a list asks
// for. The model opens its session when it is made and closes it when it
// is destroyed; a new search text means a new model.
//
// Reads happen on the UI thread. The cache's change notices are passed on
// to the list only when they arrive on the thread that made the model;
// one arriving elsewhere is dropped, and the list sees the change when it
// next asks.
#ifndef WUZO_CONTACT_CONTACT_LIST_MODEL_H_
#define WUZO_CONTACT_CONTACT_LIST_MODEL_H_

#include <string>
#include <vector>

#include "contact/search_listener.h"
#include "layout/list_model.h"
#include "platform/win_types.h"

namespace contact {

class ContactListModel : public layout::ListModel, public SearchListener {
 public:
  // An empty `text` selects every contact; with `match_numbers` telephone
  // numbers are searched too. When no session id is free the model has no
  // rows.
  ContactListModel(const std::u16string& text, int match_numbers);
  ~ContactListModel() override;

  int GetCount() override;
  // A row per result: the display name, the match text and its mask, the
  // avatar (the theme's default one for a contact without), contact_id and
  // uid.
  bool GetItems(int from, int to, std::vector<layout::ContactListItem>* items) override;

  void OnSearchChanged() override;

  int session_id() const { return session_id_; }

 private:
  int session_id_ = 0;
  const DWORD creating_thread_;
};

}  // namespace contact

#endif  // WUZO_CONTACT_CONTACT_LIST_MODEL_H_
