// Passes every change of the contact store on to one window as a posted
// kMsgContactAdded, kMsgContactUpdated or kMsgContactDeleted, so that a
// synchronisation running on another thread or in another process reaches
// the window's cache. Visits are not passed on. A null window receives
// nothing.
#ifndef WUZO_CONTACT_CONTACT_CHANGE_NOTIFIER_H_
#define WUZO_CONTACT_CONTACT_CHANGE_NOTIFIER_H_

#include <cstdint>

#include "contact/contact_store_observer.h"
#include "platform/win_types.h"

namespace contact {

class ContactChangeNotifier : public ContactStoreObserver {
 public:
  explicit ContactChangeNotifier(HWND window) : window_(window) {}
  ~ContactChangeNotifier() override = default;

  ContactChangeNotifier(const ContactChangeNotifier&) = delete;
  ContactChangeNotifier& operator=(const ContactChangeNotifier&) = delete;

  void OnContactAdded(int64_t contact_id) override;
  void OnContactUpdated(int64_t contact_id) override;
  void OnContactDeleted(int64_t contact_id) override;
  void OnContactVisited(int64_t contact_id) override;

 private:
  void Post(UINT message, int64_t contact_id);

  const HWND window_;
};

// Adds a notifier to the store's observers for the life of a scope.
class ScopedChangeNotifier {
 public:
  explicit ScopedChangeNotifier(HWND window);
  ~ScopedChangeNotifier();

  ScopedChangeNotifier(const ScopedChangeNotifier&) = delete;
  ScopedChangeNotifier& operator=(const ScopedChangeNotifier&) = delete;

 private:
  ContactChangeNotifier notifier_;
};

}  // namespace contact

#endif  // WUZO_CONTACT_CONTACT_CHANGE_NOTIFIER_H_
