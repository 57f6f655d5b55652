/*
 * Shows one cache search session as list rows. The session opens in the constructor and closes in
 * the destructor. Rows are copied out of the session on request, and change notices reach the
 * observer only on the thread that made the model.
 */
#include "contact/contact_list_model.h"

#include "client/profile.h"
#include "contact/contact_manager.h"
#include "platform/kernel/thread.h"

namespace contact {

ContactListModel::ContactListModel(const std::u16string& text, int match_numbers)
    : creating_thread_(GetCurrentThreadId()) {
  // When every id is taken this is 0, an id the cache never gives a session. The count is then 0
  // and GetItems returns false.
  session_id_ = ContactManager().CreateSearch(text, match_numbers, this);
}

ContactListModel::~ContactListModel() {
  ContactManager().FreeSearch(session_id_);
}

int ContactListModel::GetCount() {
  return ContactManager().GetSearchResultCount(session_id_);
}

bool ContactListModel::GetItems(int from, int to, std::vector<layout::ContactListItem>* items) {
  std::vector<SearchResultItem> results;
  if (!ContactManager().GetSearchResults(session_id_, from, to, &results)) return false;
  for (SearchResultItem& result : results) {
    layout::ContactListItem row;
    row.display_name = result.contact.GetDisplayName();
    row.detail = std::move(result.match_text);
    row.highlight_mask = std::move(result.highlight);
    row.avatar = result.contact.avatar_;
    // The default avatar goes only into the row; the contact copy and the cached contact still
    // have none.
    if (row.avatar.isNull()) {
      SkBitmap* fallback = Profile::GetInstance()->GetDefaultAvatar();
      if (fallback) row.avatar = *fallback;
    }
    row.contact_id = result.contact.contact_id_;
    row.uid = result.contact.uid_;
    items->push_back(std::move(row));
  }
  return true;
}

void ContactListModel::OnSearchChanged() {
  // A notice from any other thread is dropped here. The session's results are already updated, so
  // the next GetCount or GetItems sees the change.
  if (observer() && GetCurrentThreadId() == creating_thread_) observer()->OnModelChanged();
}

}  // namespace contact
