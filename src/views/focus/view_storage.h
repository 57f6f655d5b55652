// ViewStorage: a process-wide registry of views by integer id, so that a
// view can be found again later without keeping a pointer that may dangle:
// views removed from their tree leave it. Ids are never reused.
// UI thread only.
#ifndef WUZO_VIEWS_FOCUS_VIEW_STORAGE_H_
#define WUZO_VIEWS_FOCUS_VIEW_STORAGE_H_

#include <map>
#include <vector>

namespace views {

class View;

class ViewStorage {
 public:
  static ViewStorage* GetSharedInstance();

  ViewStorage() = default;
  ViewStorage(const ViewStorage&) = delete;
  ViewStorage& operator=(const ViewStorage&) = delete;

  int CreateStorageID() { return next_id_++; }
  // Replaces whatever `id` held. REQUIRES: view is not null.
  void StoreView(int id, View* view);
  View* RetrieveView(int id) const;
  void RemoveView(int id);
  // Forgets every id of `view`.
  void ViewRemoved(View* parent, View* view);

 private:
  void EraseView(int id, bool remove_all_ids);

  int next_id_ = 0;
  std::map<int, View*> id_to_view_;
  std::map<View*, std::vector<int>> view_to_ids_;
};

}  // namespace views

#endif  // WUZO_VIEWS_FOCUS_VIEW_STORAGE_H_
