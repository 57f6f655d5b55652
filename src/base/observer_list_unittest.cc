/*
 * Exercises ObserverList through FOR_EACH_OBSERVER: the order of notification, removals and
 * additions made by an observer during a pass, nested passes, and repeated or unknown observers.
 */
#include "base/observer_list.h"

#include <functional>
#include <string>

#include "gtest/gtest.h"

namespace {

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void Notify() = 0;
};

// Counts its notifications and runs an optional action each time.
class Recorder : public Listener {
 public:
  // The count rises before the action runs, so an action can test count to act only on the first
  // notification.
  void Notify() override {
    ++count;
    if (action) action();
  }
  int count = 0;
  std::function<void()> action;
};

using List = ObserverList<Listener>;

void NotifyAll(List& list) { FOR_EACH_OBSERVER(Listener, list, Notify()); }

TEST(ObserverListTest, NotifiesInOrderOfAdding) {
  List list;
  std::string order;
  Recorder a, b, c;
  a.action = [&order] { order += 'a'; };
  b.action = [&order] { order += 'b'; };
  c.action = [&order] { order += 'c'; };
  list.AddObserver(&b);
  list.AddObserver(&a);
  list.AddObserver(&c);
  NotifyAll(list);
  EXPECT_EQ("bac", order);
}

TEST(ObserverListTest, ObserverRemovingItselfDuringAPass) {
  List list;
  Recorder a, b, c;
  b.action = [&list, &b] { list.RemoveObserver(&b); };
  list.AddObserver(&a);
  list.AddObserver(&b);
  list.AddObserver(&c);
  NotifyAll(list);
  EXPECT_EQ(1, a.count);
  EXPECT_EQ(1, b.count);
  EXPECT_EQ(1, c.count);
  // b's slot was blanked during the pass and swept when the pass ended, which leaves a and c.
  EXPECT_EQ(2u, list.size());  // no blank slot left
  NotifyAll(list);
  EXPECT_EQ(1, b.count);
  EXPECT_EQ(2, c.count);
}

TEST(ObserverListTest, RemovingTheNextObserverSkipsIt) {
  List list;
  Recorder a, b, c;
  // a runs first and blanks b's slot, so GetNext steps over it when it reaches index 1.
  a.action = [&list, &b] { list.RemoveObserver(&b); };
  list.AddObserver(&a);
  list.AddObserver(&b);
  list.AddObserver(&c);
  NotifyAll(list);
  EXPECT_EQ(0, b.count);
  EXPECT_EQ(1, c.count);
  EXPECT_FALSE(list.HasObserver(&b));
}

TEST(ObserverListTest, ObserverAddedDuringAPassDependsOnTheMode) {
  struct Case {
    List::NotificationType type;
    int added_count;
  };
  // Notifications of the added observer after the first pass. NOTIFY_ALL reaches the slot appended
  // during that pass, while NOTIFY_EXISTING_ONLY stops at the single slot it began with. In both
  // modes the second pass adds one more.
  const Case kCases[] = {{List::NOTIFY_ALL, 1}, {List::NOTIFY_EXISTING_ONLY, 0}};
  for (const Case& c : kCases) {
    List list(c.type);
    Recorder adder, added;
    adder.action = [&list, &added, &adder] {
      // Adds only on the first notification, so the second pass appends nothing.
      if (adder.count == 1) list.AddObserver(&added);
    };
    list.AddObserver(&adder);
    NotifyAll(list);
    EXPECT_EQ(c.added_count, added.count) << c.type;
    NotifyAll(list);
    EXPECT_EQ(c.added_count + 1, added.count) << c.type;
  }
}

TEST(ObserverListTest, NestedPassSweepsOnlyWhenTheOuterPassEnds) {
  List list;
  Recorder outer, removed, last;
  size_t size_after_inner = 0;
  outer.action = [&] {
    if (outer.count != 1) return;
    {
      // The inner pass raises the depth to 2. Its blank slot is not swept when it ends, because
      // the outer pass still holds depth 1. Inside it, outer is notified again (count 2, so it
      // returns at once), removed is skipped, and last gets its first call.
      List::Iterator inner(list);
      list.RemoveObserver(&removed);
      while (Listener* obs = inner.GetNext()) obs->Notify();
    }
    size_after_inner = list.size();
  };
  list.AddObserver(&outer);
  list.AddObserver(&removed);
  list.AddObserver(&last);
  NotifyAll(list);
  EXPECT_EQ(3u, size_after_inner);  // the blank slot survives the inner pass
  EXPECT_EQ(2u, list.size());
  EXPECT_EQ(0, removed.count);
  EXPECT_EQ(2, last.count);  // once per pass
}

TEST(ObserverListTest, RemovingAnUnknownObserverChangesNothing) {
  List list;
  Recorder a, stranger;
  list.AddObserver(&a);
  list.RemoveObserver(&stranger);
  EXPECT_EQ(1u, list.size());
  NotifyAll(list);
  EXPECT_EQ(1, a.count);
}

TEST(ObserverListTest, AddingTwiceNotifiesTwice) {
  List list;
  Recorder a;
  list.AddObserver(&a);
  list.AddObserver(&a);
  NotifyAll(list);
  EXPECT_EQ(2, a.count);
  // Removes only the first of the two slots, so the third pass notifies a once more.
  list.RemoveObserver(&a);
  NotifyAll(list);
  EXPECT_EQ(3, a.count);
}

}  // namespace
