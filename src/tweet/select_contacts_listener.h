// Told by the contact chooser which contacts the user chose, once, after the
// chooser has left the page stack. Implemented by the page that opened it;
// not owned by the chooser.
#ifndef WUZO_TWEET_SELECT_CONTACTS_LISTENER_H_
#define WUZO_TWEET_SELECT_CONTACTS_LISTENER_H_

#include <vector>

#include "contact/contact.h"

namespace wuzo {

class SelectContactsListener {
 public:
  // Exactly one contact was chosen.
  virtual void OnContactChosen(const ContactWithData& contact) = 0;
  // Two or more were chosen, in ascending contact id order.
  virtual void OnContactsChosen(const std::vector<ContactWithData>& contacts) = 0;

 protected:
  virtual ~SelectContactsListener() = default;
};

}  // namespace wuzo

#endif  // WUZO_TWEET_SELECT_CONTACTS_LISTENER_H_
