// A list model for tests: `count` rows named "Row <i>" with contact id
// `first_id` + i and a detail text, and a log of the ranges asked for.
#ifndef WUZO_LAYOUT_FAKE_LIST_MODEL_H_
#define WUZO_LAYOUT_FAKE_LIST_MODEL_H_

#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "layout/list_model.h"

namespace layout {

class FakeListModel : public ListModel {
 public:
  explicit FakeListModel(int count, int64_t first_id = 1000, bool* deleted = nullptr)
      : count_(count), first_id_(first_id), deleted_(deleted) {}
  ~FakeListModel() override {
    if (deleted_) *deleted_ = true;
  }

  int GetCount() override { return count_; }
  bool GetItems(int from, int to, std::vector<ContactListItem>* items) override {
    asked.push_back(from);
    if (from < 0 || to <= from || from >= count_) return false;
    for (int i = from; i < to && i < count_; ++i) items->push_back(Row(i));
    return true;
  }

  virtual ContactListItem Row(int i) {
    ContactListItem item;
    item.display_name = UTF8ToWide("Row " + std::to_string(i));
    item.detail = u"138" + UTF8ToWide(std::to_string(10000000 + i));
    item.contact_id = first_id_ + i;
    item.uid = i;
    return item;
  }

  std::vector<int> asked;

 private:
  int count_;
  int64_t first_id_;
  bool* deleted_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_FAKE_LIST_MODEL_H_
