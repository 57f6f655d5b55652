/*
 * Turns contact store callbacks into window messages. ScopedChangeNotifier registers its own
 * notifier with ContactStore when constructed and removes it when destroyed, and each add, update
 * or delete posts the contact id to the window.
 */
#include "contact/contact_change_notifier.h"

#include "contact/contact_store.h"
#include "contact/sync_messages.h"
#include "platform/user/message.h"

namespace contact {

void ContactChangeNotifier::OnContactAdded(int64_t contact_id) {
  Post(kMsgContactAdded, contact_id);
}

void ContactChangeNotifier::OnContactUpdated(int64_t contact_id) {
  Post(kMsgContactUpdated, contact_id);
}

void ContactChangeNotifier::OnContactDeleted(int64_t contact_id) {
  Post(kMsgContactDeleted, contact_id);
}

// A visit posts nothing.
void ContactChangeNotifier::OnContactVisited(int64_t) {}

void ContactChangeNotifier::Post(UINT message, int64_t contact_id) {
  // With a null window the change is dropped before any message is built.
  if (!window_) return;
  // The message carries 32 bits of the id; the receiver widens them back.
  PostMessageW(window_, message, static_cast<WPARAM>(static_cast<uint32_t>(contact_id)), 0);
}

ScopedChangeNotifier::ScopedChangeNotifier(HWND window) : notifier_(window) {
  ContactStore::AddObserver(&notifier_);
}

ScopedChangeNotifier::~ScopedChangeNotifier() {
  ContactStore::RemoveObserver(&notifier_);
}

}  // namespace contact
