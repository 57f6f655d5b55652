// The contact cache as the publishing queues ask it about mentions: the
// cached contacts, and the service's answer which of them are users.
#ifndef WUZO_TWEET_CACHED_MENTION_CONTACTS_H_
#define WUZO_TWEET_CACHED_MENTION_CONTACTS_H_

#include <vector>

#include "tweet/mention_contacts.h"

namespace wuzo {

class CachedMentionContacts : public MentionContacts {
 public:
  // The one the process-wide queues use; never deleted.
  static CachedMentionContacts* GetInstance();

  bool GetAllContacts(std::vector<ContactWithData>* contacts) override;
  bool GetContactUIDFromWEB(const std::vector<ContactWithData>& contacts) override;
};

}  // namespace wuzo

#endif  // WUZO_TWEET_CACHED_MENTION_CONTACTS_H_
