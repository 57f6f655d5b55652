/*
 * Answers the publishing queues' mention questions by sending each call to a new
 * contact::ContactManager. The shared instance is made on the first call and is never freed.
 */
#include "tweet/cached_mention_contacts.h"

#include "contact/contact_manager.h"

namespace wuzo {

CachedMentionContacts* CachedMentionContacts::GetInstance() {
  // A function-local static is set up once, even if the first calls come from several threads at
  // the same time.
  static CachedMentionContacts* instance = new CachedMentionContacts;
  return instance;
}

bool CachedMentionContacts::GetAllContacts(std::vector<ContactWithData>* contacts) {
  return contact::ContactManager().GetAllContacts(contacts);
}

bool CachedMentionContacts::GetContactUIDFromWEB(const std::vector<ContactWithData>& contacts) {
  return contact::ContactManager().GetContactUIDFromWEB(contacts);
}

}  // namespace wuzo
