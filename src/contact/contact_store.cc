/*
 * Holds the process-wide store-observer list and its recursive lock, both made on first use, and
 * gives GetContactList in terms of GetContactRange.
 */
#include "contact/contact_store.h"

namespace contact {

ObserverList<ContactStoreObserver>& ContactStore::observers() {
  // Created on first call and never deleted, so no static destructor runs for it at exit.
  static ObserverList<ContactStoreObserver>* list = new ObserverList<ContactStoreObserver>;
  return *list;
}

std::recursive_mutex& ContactStore::observer_lock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

void ContactStore::AddObserver(ContactStoreObserver* observer) {
  std::lock_guard<std::recursive_mutex> hold(observer_lock());
  observers().AddObserver(observer);
}

void ContactStore::RemoveObserver(ContactStoreObserver* observer) {
  std::lock_guard<std::recursive_mutex> hold(observer_lock());
  observers().RemoveObserver(observer);
}

bool ContactStore::GetContactList(std::vector<Contact>* list) {
  // 4294967295 is the largest uint32_t, so the range covers every contact.
  return GetContactRange(0, 4294967295u, list);
}

}  // namespace contact
