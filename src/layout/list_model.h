// The data side of the painted contact lists: a ListModel hands out rows by
// index range, and tells the one list that shows it (its observer) when its
// rows changed. The list owns its model (ListView::SetModel).
//
// A model calls its observer only on the thread that created it; the list
// reads the model on the UI thread only. Neither side locks.
#ifndef WUZO_LAYOUT_LIST_MODEL_H_
#define WUZO_LAYOUT_LIST_MODEL_H_

#include <vector>

#include "layout/contact_list_item.h"

namespace layout {

// Told when the model's rows change.
class ListModelObserver {
 public:
  virtual void OnModelChanged() = 0;

 protected:
  virtual ~ListModelObserver() = default;
};

class ListModel {
 public:
  ListModel() = default;
  ListModel(const ListModel&) = delete;
  ListModel& operator=(const ListModel&) = delete;

  // The number of rows.
  virtual int GetCount() = 0;
  // Appends rows from..to-1 to `*items`; a `to` past the end stops at the
  // last row. False, with nothing appended, when from < 0, to <= from or no
  // row lies in the range.
  virtual bool GetItems(int from, int to, std::vector<ContactListItem>* items) = 0;
  virtual ~ListModel() = default;

  // The list that shows the model, not owned; null until a list takes it.
  ListModelObserver* observer() const { return observer_; }
  void set_observer(ListModelObserver* observer) { observer_ = observer; }

 private:
  ListModelObserver* observer_ = nullptr;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_LIST_MODEL_H_
