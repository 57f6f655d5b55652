// MentionContacts: what a publishing queue asks of the contact cache to turn
// "@name" mentions into user ids. The contact cache answers it; a queue
// without one leaves every mention as written.
#ifndef WUZO_TWEET_MENTION_CONTACTS_H_
#define WUZO_TWEET_MENTION_CONTACTS_H_

#include <vector>

#include "contact/contact.h"

namespace wuzo {

class MentionContacts {
 public:
  virtual ~MentionContacts() = default;

  // Replaces `contacts` by a copy of every cached contact, in cache order.
  virtual bool GetAllContacts(std::vector<ContactWithData>* contacts) = 0;

  // Asks the service which of `contacts` are its users and records their
  // uids in the contact store (the cache follows); `contacts` itself is not
  // changed. False when the request failed.
  virtual bool GetContactUIDFromWEB(const std::vector<ContactWithData>& contacts) = 0;
};

}  // namespace wuzo

#endif  // WUZO_TWEET_MENTION_CONTACTS_H_
