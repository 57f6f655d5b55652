// Small builders for the contact tests.
#ifndef WUZO_CONTACT_CONTACT_TEST_UTIL_H_
#define WUZO_CONTACT_CONTACT_TEST_UTIL_H_

#include <cstdint>

#include "contact/contact.h"

namespace contact_testing {

// An item not yet added to a contact.
inline ContactData MakeItem(int64_t property, const char16_t* label, const char16_t* value) {
  ContactData item;
  item.property = property;
  item.label = label;
  item.value = value;
  return item;
}

// A contact with a last and a first name and, unless `mobile` is empty, one
// CELL number.
inline ContactWithData Person(const char16_t* last, const char16_t* first,
                              const char16_t* mobile) {
  ContactWithData contact;
  contact.last_name_ = last;
  contact.first_name_ = first;
  if (*mobile) contact.AddTel(MakeItem(ContactData::TEL, u"CELL", mobile));
  return contact;
}

}  // namespace contact_testing

#endif  // WUZO_CONTACT_CONTACT_TEST_UTIL_H_
