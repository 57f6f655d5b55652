/*
 * Converts contacts to and from the service's JSON dictionaries. BuildContactJson copies the
 * scalar fields and reads each item list through the contact's walk cursor, adding a list only
 * when it has elements. ParseContactJson reads the fields that are present and appends items
 * through AddData and AddAddress, so their identifiers continue the contact's existing sequences.
 * Birthdays travel as year-month-day text, checked against 1901-2099 and the real length of each
 * month.
 */
#include "contact/contact_json.h"

#include <vector>

#include "base/string_number_conversions.h"
#include "base/string_printf.h"
#include "base/string_util.h"
#include "base/values.h"

namespace contact {

namespace {

const struct {
  const char* name;
  int64_t property;
} kImProtocols[] = {
    {"nuvim", ContactData::IM_NUVIM}, {"tazel", ContactData::IM_TAZEL},
    {"icq", ContactData::IM_ICQ},     {"gtalk", ContactData::IM_GTALK},
    {"yahoo", ContactData::IM_YAHOO}, {"skype", ContactData::IM_SKYPE},
    {"msn", ContactData::IM_MSN},     {"aim", ContactData::IM_AIM},
    {"jabber", ContactData::IM_JABBER},
};

// A property not in the table yields an empty name, which is written as an empty "protocol".
const char* ImProtocolName(int64_t property) {
  for (const auto& protocol : kImProtocols) {
    if (protocol.property == property) return protocol.name;
  }
  return "";
}

// Within 1901-2099 every fourth year is a leap year.
int DaysInMonth(int64_t year, int64_t month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Precondition: month is 1 to 12, which ParseBirthday checks first. For example, (2000, 2) gives
  // 29 and (2001, 2) gives 28.
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

void SetIfNotEmpty(DictionaryValue* json, const char16_t* key, const std::u16string& value) {
  if (!value.empty()) json->SetWideString(key, value);
}

void SetIfAny(DictionaryValue* json, const char16_t* key, ListValue* list) {
  // Takes ownership of `list`: an empty list is freed here and a non-empty one is handed over to
  // `json`.
  if (list->GetSize() == 0) {
    delete list;
    return;
  }
  json->Set(key, list);
}

// {"type", "value"} per item of `property`.
ListValue* BuildItemList(ContactWithData* contact, int64_t property) {
  ListValue* list = new ListValue;
  ContactData item;
  // Each build restarts the contact's shared cursor, so the lists must be built one after another.
  for (bool more = contact->GetFirstData(static_cast<int32_t>(property), &item); more;
       more = contact->GetNextData(&item)) {
    DictionaryValue* element = new DictionaryValue;
    element->SetWideString(u"type", item.label);
    element->SetWideString(u"value", item.value);
    // Only phone numbers carry "pref", and it is always false.
    if (property == ContactData::TEL) element->Set(u"pref", Value::CreateBooleanValue(false));
    list->Append(element);
  }
  return list;
}

ListValue* BuildImList(ContactWithData* contact) {
  ListValue* list = new ListValue;
  ContactData item;
  for (bool more = contact->GetFirstIm(&item); more; more = contact->GetNextIm(&item)) {
    DictionaryValue* element = new DictionaryValue;
    element->SetString(u"protocol", ImProtocolName(item.property));
    element->SetWideString(u"type", item.label);
    element->SetWideString(u"value", item.value);
    list->Append(element);
  }
  return list;
}

ListValue* BuildAddressList(ContactWithData* contact) {
  ListValue* list = new ListValue;
  ContactAddress address;
  for (bool more = contact->GetFirstAddress(&address); more;
       more = contact->GetNextAddress(&address)) {
    DictionaryValue* element = new DictionaryValue;
    element->SetWideString(u"type", address.label);
    element->SetWideString(u"country", address.country);
    element->SetWideString(u"region", address.region);
    element->SetWideString(u"city", address.city);
    element->SetWideString(u"street", address.street);
    element->SetWideString(u"postal", address.postal);
    list->Append(element);
  }
  return list;
}

// Adds an item for each object of the array `key` that has a string
// "value", labelled with its "type", once `typed` (element, item) has set
// its property; the first element `typed` refuses ends the array.
template <typename Typed>
void ForEachValueElement(const DictionaryValue& json, const char16_t* key, Typed typed,
                         ContactWithData* contact) {
  ListValue* list = nullptr;
  // A missing key, or a value that is not a list, adds nothing.
  if (!json.GetList(key, &list)) return;
  for (size_t i = 0; i < list->GetSize(); ++i) {
    DictionaryValue* element = nullptr;
    ContactData item;
    // Elements that are not objects, or have no string "value", are skipped without stopping the
    // loop.
    if (!list->GetDictionary(i, &element) || !element->GetWideString(u"value", &item.value))
      continue;
    // Returning here drops every later element of the array, valid or not.
    if (!typed(*element, &item)) return;
    element->GetWideString(u"type", &item.label);
    contact->AddData(item);
  }
}

}  // namespace

bool BuildContactJson(ContactWithData* contact, DictionaryValue* json) {
  // Both names are always written, even when empty; the other text fields only when non-empty.
  json->SetWideString(u"family_name", contact->last_name_);
  json->SetWideString(u"given_name", contact->first_name_);
  SetIfNotEmpty(json, u"middle_name", contact->middle_name_);
  SetIfNotEmpty(json, u"nickname", contact->nick_name_);
  if (!contact->birthday_.is_null()) {
    base::Time::Exploded date;
    contact->birthday_.Explode(true, &date);
    // The local date of the stored time, zero-padded, for example "1990-03-07".
    json->SetString(u"birthday",
                    StringPrintf("%04d-%02d-%02d", date.year, date.month, date.day_of_month));
  }
  SetIfNotEmpty(json, u"avatar", contact->avatar_url_);
  SetIfNotEmpty(json, u"organization", contact->organization_);
  SetIfNotEmpty(json, u"department", contact->department_);
  SetIfNotEmpty(json, u"title", contact->job_title_);
  SetIfNotEmpty(json, u"note", contact->note_);
  // A contact without emails produces no "emails" key, because SetIfAny frees the empty list.
  SetIfAny(json, u"emails", BuildItemList(contact, ContactData::EMAIL));
  SetIfAny(json, u"tels", BuildItemList(contact, ContactData::TEL));
  SetIfAny(json, u"addresses", BuildAddressList(contact));
  SetIfAny(json, u"urls", BuildItemList(contact, ContactData::URL));
  SetIfAny(json, u"ims", BuildImList(contact));
  SetIfAny(json, u"relations", BuildItemList(contact, ContactData::PERSON));
  SetIfAny(json, u"events", BuildItemList(contact, ContactData::MEMORIAL_DAY));
  return true;
}

bool ParseContactJson(const DictionaryValue& json, ContactWithData* contact) {
  // Keys that are absent leave the contact's current values in place.
  json.GetInteger64(u"id", &contact->server_cid_);
  json.GetInteger64(u"modified_at", &contact->server_mdate_);
  json.GetInteger64(u"user_id", &contact->uid_);
  json.GetWideString(u"family_name", &contact->last_name_);
  json.GetWideString(u"given_name", &contact->first_name_);
  json.GetWideString(u"middle_name", &contact->middle_name_);
  json.GetWideString(u"nickname", &contact->nick_name_);
  // Only if both the family and given names are empty after reading does "name" fill the given
  // name.
  if (contact->GetDisplayName().empty()) json.GetWideString(u"name", &contact->first_name_);

  std::u16string birthday;
  json.GetWideString(u"birthday", &birthday);
  // Text that is absent or does not parse leaves the birthday as it was.
  ParseBirthday(birthday, &contact->birthday_);

  std::u16string avatar;
  json.GetWideString(u"avatar", &avatar);
  // The local string starts empty, so a missing "avatar" clears the URL. For example, a previous
  // "a.png" with no key sets changed to true and leaves the URL empty.
  contact->avatar_url_changed_ = avatar != contact->avatar_url_;
  contact->avatar_url_ = avatar;

  json.GetWideString(u"organization", &contact->organization_);
  json.GetWideString(u"department", &contact->department_);
  json.GetWideString(u"title", &contact->job_title_);
  json.GetWideString(u"note", &contact->note_);

  // Items are appended after those the contact already holds and are numbered after them.
  ParseItemList(json, u"tels", ContactData::TEL, contact);
  ParseItemList(json, u"emails", ContactData::EMAIL, contact);
  ParseImList(json, contact);
  ParseAddressList(json, contact);
  ParseItemList(json, u"urls", ContactData::URL, contact);
  ParseItemList(json, u"relations", ContactData::PERSON, contact);
  ParseItemList(json, u"events", ContactData::MEMORIAL_DAY, contact);

  json.GetInteger64(u"user_id", &contact->uid_);
  json.GetInteger(u"user_link", &contact->user_link_);
  json.GetInteger(u"gender", &contact->gender_);
  json.GetWideString(u"residence", &contact->residence_);
  json.GetWideString(u"lunar_bday", &contact->lunar_bday_);
  json.GetBoolean(u"is_hide_year", &contact->is_hide_year_);
  json.GetBoolean(u"is_lunar", &contact->is_lunar_);
  json.GetWideString(u"animal_sign", &contact->animal_sign_);
  json.GetWideString(u"zodiac", &contact->zodiac_);
  json.GetBoolean(u"in_my_contact", &contact->in_my_contact_);
  json.GetInteger(u"user_status", &contact->user_status_);

  // Both are reset first, so unless user_link_ is 3 they end as 0 whatever the JSON holds.
  contact->completed_ = 0;
  contact->send_card_count_ = 0;
  if (contact->user_link_ == 3) {
    json.GetInteger(u"completed", &contact->completed_);
    json.GetInteger(u"send_card_count", &contact->send_card_count_);
  }
  return true;
}

void ParseBirthday(const std::u16string& text, base::Time* birthday) {
  std::vector<std::u16string> pieces;
  SplitString(text, u'-', &pieces);
  // Needs exactly three dash-separated pieces; "1990-3" fails here, and so does "-5-1-1", which
  // splits into four.
  if (pieces.size() != 3) return;
  int64_t numbers[3];
  for (int i = 0; i < 3; ++i) {
    if (!WideStringToInt64(pieces[i], &numbers[i])) return;
  }
  // This range also keeps DaysInMonth's rule that every fourth year is a leap year correct.
  if (numbers[0] < 1901 || numbers[0] > 2099) return;
  // Checked before any narrowing: a month of 2^32 + 1 would read as January.
  if (numbers[1] < 1 || numbers[1] > 12 || numbers[2] < 1 ||
      numbers[2] > DaysInMonth(numbers[0], numbers[1]))
    return;
  // Zeroing the struct leaves hour, minute and second at 0, so the result is local midnight.
  base::Time::Exploded exploded = {};
  exploded.year = static_cast<int>(numbers[0]);
  exploded.month = static_cast<int>(numbers[1]);
  exploded.day_of_month = static_cast<int>(numbers[2]);
  *birthday = base::Time::FromExploded(true, exploded);
}

void ParseItemList(const DictionaryValue& json, const char16_t* key, int64_t property,
                   ContactWithData* contact) {
  // Always accepts, so no element ends this array early.
  ForEachValueElement(json, key, [property](const DictionaryValue&, ContactData* item) {
    item->property = property;
    return true;
  }, contact);
}

void ParseImList(const DictionaryValue& json, ContactWithData* contact) {
  ForEachValueElement(json, u"ims", [](const DictionaryValue& element, ContactData* item) {
    std::string protocol;
    // A missing protocol leaves the string empty, which matches no known name.
    element.GetString(u"protocol", &protocol);
    for (const auto& known : kImProtocols) {
      if (protocol == known.name) item->property = known.property;
    }
    // The property starts at 0, so an unknown protocol refuses the element and ends the array; any
    // known entries after it are lost too.
    return item->property != 0;
  }, contact);
}

void ParseAddressList(const DictionaryValue& json, ContactWithData* contact) {
  ListValue* list = nullptr;
  if (!json.GetList(u"addresses", &list)) return;
  for (size_t i = 0; i < list->GetSize(); ++i) {
    DictionaryValue* element = nullptr;
    // Non-object elements are skipped; missing fields stay empty.
    if (!list->GetDictionary(i, &element)) continue;
    ContactAddress address;
    element->GetWideString(u"type", &address.label);
    element->GetWideString(u"country", &address.country);
    element->GetWideString(u"region", &address.region);
    element->GetWideString(u"city", &address.city);
    element->GetWideString(u"street", &address.street);
    element->GetWideString(u"postal", &address.postal);
    // An address whose five parts are all empty adds nothing, and its label is dropped with it.
    contact->AddAddress(&address);
  }
}

}  // namespace contact
