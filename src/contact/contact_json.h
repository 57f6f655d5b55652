// The contact object the service exchanges: built from a contact for the
// create and update requests, and read into a contact from the download
// replies. The item readers are shared with the owner's card, whose reply
// carries the same arrays. Stateless; any thread.
#ifndef WUZO_CONTACT_CONTACT_JSON_H_
#define WUZO_CONTACT_CONTACT_JSON_H_

#include <cstdint>
#include <string>

#include "base/time.h"
#include "contact/contact.h"

class DictionaryValue;

namespace contact {

// Adds the keys the service takes to `json`: "family_name" and "given_name"
// always, the other texts and "birthday" (local date, "YYYY-MM-DD") when
// set, and one array per item kind that has items, in the items' order.
// Uses the contact's walk cursor. Always true.
bool BuildContactJson(ContactWithData* contact, DictionaryValue* json);

// Reads a contact object of the service into `contact`: keys that are
// missing or of another type leave their field alone, except "avatar"
// (missing reads as empty, so the URL is cleared and marked changed) and
// "completed" / "send_card_count" (0 unless "user_link" is 3). Items are
// added after those already held, each numbered in its sequence. Always true.
bool ParseContactJson(const DictionaryValue& json, ContactWithData* contact);

// "YYYY-MM-DD" (pieces trimmed, whole decimal numbers) as local midnight;
// any other text, a year outside 1901-2099 or a day the calendar does not
// have leaves `birthday` alone.
void ParseBirthday(const std::u16string& text, base::Time* birthday);

// Adds one item of `property` per element of the array `key` that is an
// object with a string "value", labelled with its "type".
void ParseItemList(const DictionaryValue& json, const char16_t* key, int64_t property,
                   ContactWithData* contact);
// The "ims" array; the first element of an unknown protocol (names are
// matched exactly) ends it, the items before it stay.
void ParseImList(const DictionaryValue& json, ContactWithData* contact);
// The "addresses" array; elements whose five parts are empty add nothing.
void ParseAddressList(const DictionaryValue& json, ContactWithData* contact);

}  // namespace contact

#endif  // WUZO_CONTACT_CONTACT_JSON_H_
