// Looking up one contact's service user id (uid) by its numbers, as the
// screens do before a message or a chat goes to a contact without one.
#ifndef WUZO_CONTACT_UID_LOOKUP_H_
#define WUZO_CONTACT_UID_LOOKUP_H_

#include "contact/contact.h"

namespace contact {

class ContactManager;

// Asks the service about `*contact` alone, with the numbers its row holds,
// and reloads it from that row, which then holds the uid the service gave
// (the cache may take it later, on the UI thread). Returns whether the service answered; the uid stays 0 when it
// knows no such user or did not answer.
bool LookUpUid(ContactManager* manager, ContactWithData* contact);

}  // namespace contact

#endif  // WUZO_CONTACT_UID_LOOKUP_H_
