// A list of observer pointers that notifications walk, for observers that may
// be added or removed while a notification is running, even by the notified
// observer itself. The list does not own its observers.
//
// A removal during a pass only blanks the slot; blank slots are swept out when
// the last running pass (passes may nest) ends. In NOTIFY_ALL mode a pass also
// reaches observers added while it runs; in NOTIFY_EXISTING_ONLY mode it stops
// at the slots that existed when it began.
//
// Not thread-safe: a list is used on one thread.
//
//   FOR_EACH_OBSERVER(Observer, observers_, OnChanged(this));
#ifndef WUZO_BASE_OBSERVER_LIST_H_
#define WUZO_BASE_OBSERVER_LIST_H_

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "base/logging.h"

template <class ObserverType>
class ObserverList {
 public:
  enum NotificationType { NOTIFY_ALL = 0, NOTIFY_EXISTING_ONLY = 1 };

  // One notification pass; lives on the notifier's stack.
  class Iterator {
   public:
    explicit Iterator(ObserverList& list)
        : list_(list),
          max_index_(list.type_ == NOTIFY_ALL ? std::numeric_limits<size_t>::max()
                                              : list.observers_.size()) {
      ++list_.notify_depth_;
    }
    ~Iterator() {
      if (--list_.notify_depth_ == 0) list_.Compact();
    }
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;

    // The next observer of the pass, or null at its end.
    ObserverType* GetNext() {
      const std::vector<ObserverType*>& observers = list_.observers_;
      const size_t limit = std::min(max_index_, observers.size());
      while (index_ < limit && !observers[index_]) ++index_;
      return index_ < limit ? observers[index_++] : nullptr;
    }

   private:
    ObserverList& list_;
    size_t index_ = 0;
    size_t max_index_;
  };

  ObserverList() = default;
  explicit ObserverList(NotificationType type) : type_(type) {}
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;

  // Appends `obs`. Adding an observer twice fails a debug check and makes it
  // notified twice.
  void AddObserver(ObserverType* obs) {
    DCHECK(std::find(observers_.begin(), observers_.end(), obs) == observers_.end())
        << "Observers can only be added once!";
    observers_.push_back(obs);
  }

  // Removes the first occurrence of `obs`, if any. During a pass its slot is
  // only blanked, so the pass is not disturbed.
  void RemoveObserver(ObserverType* obs) {
    auto it = std::find(observers_.begin(), observers_.end(), obs);
    if (it == observers_.end()) return;
    if (notify_depth_ > 0) {
      *it = nullptr;
    } else {
      observers_.erase(it);
    }
  }

  // True when `obs` is in the list.
  bool HasObserver(ObserverType* obs) const {
    return obs && std::find(observers_.begin(), observers_.end(), obs) != observers_.end();
  }

  // The number of slots, blank ones included.
  size_t size() const { return observers_.size(); }

 private:
  // Erases the blank slots, keeping the order of the rest.
  void Compact() {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
  }

  std::vector<ObserverType*> observers_;
  int notify_depth_ = 0;
  NotificationType type_ = NOTIFY_ALL;
};

// Calls `func` (a method call such as OnChanged(x)) on every observer of
// `observer_list` in one pass.
#define FOR_EACH_OBSERVER(ObserverType, observer_list, func)                      \
  do {                                                                            \
    ObserverList<ObserverType>::Iterator it_inside_observer_macro(observer_list); \
    ObserverType* obs;                                                            \
    while ((obs = it_inside_observer_macro.GetNext()) != nullptr) obs->func;      \
  } while (0)

#endif  // WUZO_BASE_OBSERVER_LIST_H_
