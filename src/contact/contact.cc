#include "contact/contact.h"

#include <algorithm>

namespace {

const char16_t kAddressSeparator = u'\u2299';

}  // namespace

bool IsImProperty(int64_t property) {
  return property > ContactData::IM_FIRST_ && property < ContactData::IM_LAST_;
}

bool SharesIdentifierSequence(int64_t a, int64_t b) {
  return a == b || (IsImProperty(a) && IsImProperty(b));
}

std::u16string JoinAddress(const ContactAddress& address) {
  std::u16string joined(2, kAddressSeparator);
  for (const std::u16string* part :
       {&address.street, &address.city, &address.region, &address.postal}) {
    joined += *part;
    joined += kAddressSeparator;
  }
  return joined + address.country;
}

int64_t ContactWithData::AddData(const ContactData& item) {
  int64_t largest = 0;
  for (const ContactData& existing : data_) {
    if (SharesIdentifierSequence(existing.property, item.property))
      largest = std::max(largest, existing.identifier);
  }
  data_.push_back(item);
  data_.back().identifier = largest + 1;
  return largest + 1;
}

int64_t ContactWithData::AddAddress(ContactAddress* address) {
  ContactData item;
  item.property = ContactData::ADDRESS;
  item.label = address->label;
  item.value = JoinAddress(*address);
  // Six separators alone: all five parts are empty.
  if (item.value.size() == 6) return 0;
  address->identifier = AddData(item);
  return address->identifier;
}
