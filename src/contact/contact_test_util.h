// Small builders for the contact tests.
#ifndef WUZO_CONTACT_CONTACT_TEST_UTIL_H_
#define WUZO_CONTACT_CONTACT_TEST_UTIL_H_

#include <cstdint>

#include "contact/contact.h"
#include "gtest/gtest.h"
#include "platform/user/window.h"

namespace contact_testing {

// An item not yet added to a contact.
inline ContactData MakeItem(int64_t property, const char16_t* label, const char16_t* value) {
  ContactData item;
  item.property = property;
  item.label = label;
  item.value = value;
  return item;
}

// A hidden window of its own class `class_name` (registered on first use)
// whose messages go to `proc`.
inline HWND MakeTestWindow(const char16_t* class_name, WNDPROC proc) {
  WNDCLASSW wc{};
  if (!GetClassInfoW(nullptr, class_name, &wc)) {
    wc.lpfnWndProc = proc;
    wc.lpszClassName = class_name;
    EXPECT_NE(0, RegisterClassW(&wc));
  }
  return CreateWindowExW(0, class_name, nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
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
