// Told of every change the contact store makes, synchronously on the thread
// that made it (a synchronisation thread included).
#ifndef WUZO_CONTACT_CONTACT_STORE_OBSERVER_H_
#define WUZO_CONTACT_CONTACT_STORE_OBSERVER_H_

#include <cstdint>

namespace contact {

class ContactStoreObserver {
 public:
  virtual void OnContactAdded(int64_t contact_id) = 0;
  virtual void OnContactUpdated(int64_t contact_id) = 0;
  virtual void OnContactDeleted(int64_t contact_id) = 0;
  virtual void OnContactVisited(int64_t contact_id) = 0;

 protected:
  virtual ~ContactStoreObserver() = default;
};

}  // namespace contact

#endif  // WUZO_CONTACT_CONTACT_STORE_OBSERVER_H_
