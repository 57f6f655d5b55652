// The phone owner's own card: fetched from the service ("user/show.json"),
// kept in tables mynamecard_contact and mynamecard_data of wuzo.db and in
// one process-wide in-memory copy, and forgotten when another account
// takes over.
//
// MyNamecard holds no data itself; construct one where needed. The
// in-memory copy is shared by every thread and guarded by its own lock;
// the database work uses the main-database connection of Profile.
#ifndef WUZO_CONTACT_MY_NAMECARD_H_
#define WUZO_CONTACT_MY_NAMECARD_H_

#include "contact/contact.h"

namespace contact {

class MyNamecard {
 public:
  MyNamecard() = default;
  MyNamecard(const MyNamecard&) = delete;
  MyNamecard& operator=(const MyNamecard&) = delete;

  // Hands out the card (contact id -1): the in-memory copy, else the stored
  // one. With `fetch`, the card is then fetched from the service and stored;
  // true only when both succeed, and only then does the in-memory copy
  // change. Without `fetch` always true (an empty card when none is known).
  bool GetCard(ContactWithData* card, bool fetch);
  // Signed GET "user/show.json" into `card`; stores nothing. False at once
  // while logged out, and for a failed request, a status other than 200 or
  // a reply that is not a JSON object.
  bool GetCardFromWEB(ContactWithData* card);
  // Writes the card to both tables; true once its row is written (the items
  // are written as far as they go).
  bool StoreCard(ContactWithData* card);
  // Reads the stored card; false when there is none.
  bool LoadCard(ContactWithData* card);
  // Forgets the in-memory copy and empties both tables.
  bool ClearCard();
  // Signed POST "user/send_card.json" {"to": `uid` in decimal}: asks the
  // service to hand the owner's card over. True for status 200.
  bool SendCard(int64_t uid);
};

}  // namespace contact

#endif  // WUZO_CONTACT_MY_NAMECARD_H_
