/*
 * Keeps two maps in step: id_to_view_ finds a view by id and view_to_ids_ lists every id a view
 * holds. Every removal goes through EraseView, so neither map keeps an entry the other lacks.
 */
#include "views/focus/view_storage.h"

#include <algorithm>

#include "base/logging.h"
#include "base/singleton.h"

namespace views {

ViewStorage* ViewStorage::GetSharedInstance() { return base::Singleton<ViewStorage>::get(); }

void ViewStorage::StoreView(int id, View* view) {
  DCHECK(view);
  // An id moving to another view is first dropped from its old view's list, e.g. moving id1 from a
  // to b leaves a with none.
  if (id_to_view_.count(id)) EraseView(id, false);
  id_to_view_[id] = view;
  view_to_ids_[view].push_back(id);
}

View* ViewStorage::RetrieveView(int id) const {
  auto it = id_to_view_.find(id);
  return it == id_to_view_.end() ? nullptr : it->second;
}

void ViewStorage::RemoveView(int id) { EraseView(id, false); }

void ViewStorage::ViewRemoved(View* /*parent*/, View* view) {
  auto it = view_to_ids_.find(view);
  // Erasing through any one id with remove_all_ids drops all of the view's ids.
  if (it != view_to_ids_.end() && !it->second.empty()) EraseView(it->second.front(), true);
}

void ViewStorage::EraseView(int id, bool remove_all_ids) {
  auto view_it = id_to_view_.find(id);
  if (view_it == id_to_view_.end()) return;
  View* view = view_it->second;
  id_to_view_.erase(view_it);

  auto ids_it = view_to_ids_.find(view);
  if (ids_it == view_to_ids_.end()) return;
  std::vector<int>& ids = ids_it->second;
  if (remove_all_ids) {
    for (int other : ids) id_to_view_.erase(other);
    ids.clear();
  } else {
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  }
  if (ids.empty()) view_to_ids_.erase(ids_it);
}

}  // namespace views
