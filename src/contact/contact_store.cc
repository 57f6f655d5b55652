#include "contact/contact_store.h"

namespace contact {

ObserverList<ContactStoreObserver>& ContactStore::observers() {
  static ObserverList<ContactStoreObserver>* list = new ObserverList<ContactStoreObserver>;
  return *list;
}

bool ContactStore::GetContactList(std::vector<Contact>* list) {
  return GetContactRange(0, 4294967295u, list);
}

}  // namespace contact
