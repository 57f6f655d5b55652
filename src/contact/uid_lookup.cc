#include "contact/uid_lookup.h"

#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"

namespace contact {

bool LookUpUid(ContactManager* manager, ContactWithData* contact) {
  // The cache keeps contacts without their numbers, which the service
  // needs; the row has them, and afterwards the uid.
  ContactManagerSqlite store(false, true);
  ContactWithData row;
  if (store.GetContactById(contact->contact_id_, &row))
    *contact = row;
  const bool answered = manager->GetContactUIDFromWEB({*contact});
  if (store.GetContactById(contact->contact_id_, &row))
    *contact = row;
  return answered;
}

}  // namespace contact
