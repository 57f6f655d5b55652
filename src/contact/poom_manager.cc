/*
 * Maps contacts to and from the phone's contact store. A write is planned first (PlanItem fills an
 * ItemFields), then WriteContact applies the plan through the item's setters, one generic property
 * call and the picture stream before saving. PhoneCrcOf and PhoneSlotsOf run the same plan without
 * touching the phone. Reads go through ContactsDatabase, which mounts the database volume and
 * hands each raw record to ReadContactFromRecord. Checksums join the two sides: a planned contact
 * is turned into the record it would produce and mapped back, so it compares with ComputeStoredCrc
 * or ChecksumsOfItems on real records.
 */
#include "contact/poom_manager.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "base/string_util.h"
#include "contact/image_manager.h"
#include "gfx_kit/sk_image_decoder.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/format_message.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/phone/contact_database.h"
#include "platform/storage/file_io.h"

namespace {

// Property ids for contact fields; the same table serves reading and writing, so changing an id
// changes both directions and every checksum built from them.
const CEPROPID kFirstName = 0x0082001F;
const CEPROPID kMiddleName = 0x0083001F;
const CEPROPID kLastName = 0x0084001F;
const CEPROPID kNickname = 0x0086001F;
const CEPROPID kCompany = 0x008A001F;
const CEPROPID kDepartment = 0x008B001F;
const CEPROPID kJobTitle = 0x008C001F;
const CEPROPID kBody = 0x101F001F;
const CEPROPID kRingtone = 0x00A8001F;
const CEPROPID kMobile = 0x0096001F;
const CEPROPID kBusiness = 0x0097001F;
const CEPROPID kBusiness2 = 0x0098001F;
const CEPROPID kHome = 0x0099001F;
const CEPROPID kHome2 = 0x009A001F;
const CEPROPID kBusinessFax = 0x009B001F;
const CEPROPID kHomeFax = 0x009C001F;
const CEPROPID kPager = 0x009D001F;
// PlanItem fills these in array order and leaves off any e-mail address or account beyond the
// third.
const CEPROPID kEmails[] = {0x0090001F, 0x0091001F, 0x0092001F};
const CEPROPID kIms[] = {0x0093001F, 0x0094001F, 0x0095001F};
const CEPROPID kSpouse = 0x00A5001F;
const CEPROPID kChildren = 0x00A6001F;
const CEPROPID kWebPage = 0x00A7001F;
// The first of five address parts: street, city, state, postal code, country.
const CEPROPID kBusinessAddress = 0x00C1001F;
// As with the business address, its later parts follow at steps of 0x10000: part 1 is 0x00D2001F
// and part 4 is 0x00D5001F.
const CEPROPID kHomeAddress = 0x00D1001F;
const CEPROPID kOtherAddress = 0x00E1001F;

// The telephone properties and their labels as the phone reports them.
const struct {
  CEPROPID propid;
  const char16_t* label;
} kTelephones[] = {
    {kMobile, u"CELL"},          {kBusiness, u"WORK"},        {kBusiness2, u"WORK"},
    {kHome, u"HOME"},            {kHome2, u"HOME"},           {kBusinessFax, u"FAX,WORK"},
    {kHomeFax, u"FAX,HOME"},     {kPager, u"PAGER"},
};

// Address part `n` (0-4) of `first`'s address, or -1.
int AddressPart(CEPROPID propid, CEPROPID first) {
  // Example with first 0x00D1001F: 0x00D3001F gives offset 0x20000 and part 2; 0x00D6001F lies
  // past first + 0x40000 and gives -1, as does any offset that is not a whole multiple of 0x10000.
  if (propid < first || propid > first + 4 * 0x10000) return -1;
  CEPROPID offset = propid - first;
  return offset % 0x10000 ? -1 : static_cast<int>(offset / 0x10000);
}

// `part` must be 0-4, as AddressPart returns it once the caller has ruled out -1.
std::u16string* AddressField(ContactAddress* address, int part) {
  std::u16string* parts[] = {&address->street, &address->city, &address->region,
                             &address->postal, &address->country};
  return parts[part];
}

// A substring test, so a label such as HOME,FAX matches both HOME and FAX.
bool Contains(const std::u16string& text, const char16_t* word) {
  return text.find(word) != std::u16string::npos;
}

}  // namespace

// The phone's contacts database, open for reading record by record.
class PoomManager::ContactsDatabase {
 public:
  // When the volume cannot be mounted, database_ stays INVALID_HANDLE_VALUE, so is_open reports
  // false and the destructor unmounts nothing.
  ContactsDatabase() {
    if (!CeMountDBVolEx(&volume_, u"\\pim.vol", nullptr, OPEN_EXISTING)) return;
    mounted_ = true;
    database_ = CeOpenDatabaseInDB(&volume_, nullptr, nullptr, u"Contacts DataBase", nullptr,
                                   CEDB_AUTOINCREMENT, nullptr);
  }
  // Closes the database before unmounting the volume that holds it.
  ~ContactsDatabase() {
    if (database_ != INVALID_HANDLE_VALUE) CloseHandle(database_);
    if (mounted_) CeUnmountDBVol(&volume_);
  }
  ContactsDatabase(const ContactsDatabase&) = delete;
  ContactsDatabase& operator=(const ContactsDatabase&) = delete;

  bool is_open() const { return database_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return database_; }

  // Reads the current record and moves on: its object id, with the record
  // mapped into `contact` unless the id is in `skip`; 0 when none was read
  // (the last error tells the end from a failure).
  CEOID ReadNext(ContactWithData* contact, const std::set<int64_t>* skip = nullptr) {
    WORD count = 0;
    LPBYTE buffer = nullptr;
    // With CEDB_ALLOWREALLOC and a null buffer the call allocates the buffer itself, which is why
    // it is released with LocalFree whether or not the record was mapped.
    const CEOID oid = CeReadRecordPropsEx(database_, CEDB_ALLOWREALLOC, &count, nullptr, &buffer,
                                          nullptr, nullptr);
    // A skipped record is still read, so the cursor moves past it, but it is not mapped; the
    // caller still gets its id.
    if (oid && !(skip && skip->count(static_cast<int64_t>(oid))))
      PoomManager().ReadContactFromRecord(reinterpret_cast<const CEPROPVAL*>(buffer), count,
                                          contact);
    if (buffer) LocalFree(buffer);
    return oid;
  }

 private:
  CEGUID volume_ = {};
  // Kept apart from database_ so that a mounted volume is unmounted even when opening the database
  // failed.
  bool mounted_ = false;
  HANDLE database_ = INVALID_HANDLE_VALUE;
};

// Only a-z change; non-ASCII letters such as ä stay as they are, so the label comparisons here
// ignore case for ASCII only.
void ToUpperAscii(std::u16string* text) {
  for (char16_t& c : *text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
}

PoomManager::PoomManager() = default;

// app_ is set only after a successful Logon, so Logoff runs only for a session that was opened.
PoomManager::~PoomManager() {
  if (app_) app_->Logoff();
}

// The application is cached in app_, so every later call reuses one logged-on session; the callers
// still check for null.
platform::PoomApplication* PoomManager::GetApp() {
  if (app_) return app_.get();
  std::unique_ptr<platform::PoomApplication> app;
  if (FAILED(platform::PoomApplication::Create(&app))) {
    LOG(FATAL) << "failed to get outlook app";
    return nullptr;
  }
  if (FAILED(app->Logon(nullptr))) {
    LOG(FATAL) << "OutlookApp error: the outlook application cannot be logged in";
    return nullptr;
  }
  app_ = std::move(app);
  return app_.get();
}

// phone_cid_ gets the new item's object id, which the later update, lookup and delete calls narrow
// back to a CEOID.
bool PoomManager::AddContact(ContactWithData* contact) {
  platform::PoomApplication* app = GetApp();
  std::unique_ptr<platform::PoomContact> item;
  if (!app || FAILED(app->CreateContact(&item))) return false;
  WriteContact(item.get(), contact);
  CEOID oid = 0;
  if (FAILED(item->get_Oid(&oid))) return false;
  contact->phone_cid_ = static_cast<int64_t>(oid);
  return true;
}

bool PoomManager::UpdateContact(ContactWithData* contact) {
  platform::PoomApplication* app = GetApp();
  std::unique_ptr<platform::PoomContact> item;
  // The lookup uses only the low 32 bits of phone_cid_, the width of a CEOID; bit 31, which record
  // mapping sets, stays inside them.
  if (!app ||
      FAILED(app->GetItemFromOid(static_cast<CEOID>(contact->phone_cid_ & 0xFFFFFFFF), &item)))
    return false;
  // Clearing first removes numbers, e-mail addresses, addresses and relations the contact no
  // longer has. The birthday, picture and accounts are not cleared, so a birthday removed from the
  // contact stays on the phone.
  ClearContactProperties(item.get());
  return WriteContact(item.get(), contact);
}

bool PoomManager::HasContact(int64_t oid) {
  platform::PoomApplication* app = GetApp();
  std::unique_ptr<platform::PoomContact> item;
  return app && SUCCEEDED(app->GetItemFromOid(static_cast<CEOID>(oid & 0xFFFFFFFF), &item));
}

// True in every case, item found or not, so deleting twice is not an error.
bool PoomManager::DeleteContact(int64_t oid) {
  platform::PoomApplication* app = GetApp();
  std::unique_ptr<platform::PoomContact> item;
  if (app && SUCCEEDED(app->GetItemFromOid(static_cast<CEOID>(oid & 0xFFFFFFFF), &item)))
    item->Delete();
  return true;
}

// 0 stands both for an empty folder and for a failure to get the application or the count.
int PoomManager::CountContacts() {
  platform::PoomApplication* app = GetApp();
  int count = 0;
  if (!app || FAILED(app->GetContactCount(&count))) return 0;
  return count;
}

bool PoomManager::ReadContactFromRecord(const CEPROPVAL* values, int count,
                                        ContactWithData* contact, std::vector<CEPROPID>* slots) {
  // slots starts with one 0 for each item the contact already holds, then gets one entry per item
  // added here, in the same order.
  if (slots) slots->assign(contact->data_.size(), 0);
  // Addresses are gathered part by part during the scan and added only after it, home, work and
  // other in that order; the other address gets no label.
  ContactAddress home, work, other;
  home.label = u"HOME";
  work.label = u"WORK";
  const struct {
    CEPROPID propid;
    std::u16string* field;
  } texts[] = {
      {kFirstName, &contact->first_name_}, {kMiddleName, &contact->middle_name_},
      {kLastName, &contact->last_name_},   {kNickname, &contact->nick_name_},
      {kCompany, &contact->organization_}, {kDepartment, &contact->department_},
      {kJobTitle, &contact->job_title_},   {kBody, &contact->note_},
      {kRingtone, &contact->ringtone_},
  };
  // Adds one item and records the property it came from; a null text becomes an empty value.
  auto add = [contact, slots](CEPROPID slot, int64_t property, const char16_t* label,
                              const char16_t* value) {
    ContactData item;
    item.property = property;
    item.label = label;
    item.value = value ? value : u"";
    contact->AddData(item);
    if (slots) slots->push_back(slot);
  };
  for (int i = 0; i < count; ++i) {
    const CEPROPVAL& value = values[i];
    const CEPROPID propid = value.propid;
    if (propid == PIM_PROPID_RECORD_ID) {
      // Sets bit 31 on the record id: a record id of 5 becomes 0x80000005.
      contact->phone_cid_ = static_cast<int64_t>(value.val.ulVal | 0x80000000u);
      continue;
    }
    if (propid == PIM_PROPID_BIRTHDAY) {
      // The phone keeps the birthday in local time; it is turned into UTC before being stored, and
      // birthday_ is left unchanged when the conversion fails.
      FILETIME utc;
      if (LocalFileTimeToFileTime(&value.val.filetime, &utc))
        contact->birthday_ = base::Time::FromFileTime(utc);
      continue;
    }
    if (propid == PIM_PROPID_PICTURE) {
      // An empty picture leaves the avatar alone. A decoded one sets avatar_changed_, so a contact
      // read from the phone counts as carrying a new picture.
      if (value.val.blob.dwCount == 0) continue;
      SkBitmap avatar;
      if (SkImageDecoder::DecodeMemory(value.val.blob.lpb, value.val.blob.dwCount, &avatar)) {
        contact->avatar_ = avatar;
        contact->avatar_changed_ = true;
      } else {
        LOG(WARNING) << "Decode avatar failed";
      }
      continue;
    }
    // Only text properties go past this point; any other type is dropped.
    if ((propid & 0xFFFF) != CEVT_LPWSTR) continue;
    const char16_t* text = value.val.lpwstr;
    bool done = false;
    // Each text property is checked against every table; done skips the spouse, child, web page
    // and address checks once any table matched.
    for (const auto& field : texts) {
      if (field.propid == propid) {
        *field.field = text ? text : u"";
        done = true;
      }
    }
    for (const auto& telephone : kTelephones) {
      if (telephone.propid == propid) {
        add(propid, ContactData::TEL, telephone.label, text);
        done = true;
      }
    }
    for (CEPROPID email : kEmails) {
      if (email == propid) {
        add(propid, ContactData::EMAIL, u"INTERNET", text);
        done = true;
      }
    }
    for (CEPROPID im : kIms) {
      if (im == propid) {
        // Every account slot reads back as IM_TAZEL with label HOME, whatever account type was
        // written there.
        add(propid, ContactData::IM_TAZEL, u"HOME", text);
        done = true;
      }
    }
    if (done) continue;
    if (propid == kSpouse) {
      add(propid, ContactData::PERSON, u"SPOUSE", text);
    } else if (propid == kChildren) {
      add(propid, ContactData::PERSON, u"CHILD", text);
    } else if (propid == kWebPage) {
      add(propid, ContactData::URL, u"HOMEPAGE", text);
    } else {
      const struct {
        CEPROPID first;
        ContactAddress* address;
      } addresses[] = {{kBusinessAddress, &work}, {kHomeAddress, &home}, {kOtherAddress, &other}};
      // A part of one of the three addresses goes into that address's field; a property that
      // matches none of them is ignored.
      for (const auto& address : addresses) {
        int part = AddressPart(propid, address.first);
        if (part >= 0) *AddressField(address.address, part) = text ? text : u"";
      }
    }
  }
  const struct {
    ContactAddress* address;
    CEPROPID slot;
  } read_addresses[] = {{&home, kHomeAddress}, {&work, kBusinessAddress}, {&other, kOtherAddress}};
  for (const auto& address : read_addresses) {
    // A slot is recorded only for an address AddAddress added; an address with no part read is not
    // added, so a record with only a number yields no address item.
    if (contact->AddAddress(address.address) && slots) slots->push_back(address.slot);
  }
  // Everything read here is held by the phone; a later phone-side change
  // replaces exactly these items and leaves the others.
  for (ContactData& item : contact->data_) item.poom_related = 1;
  return true;
}

// Reads the record straight from the database rather than through the application object.
bool PoomManager::ComputeStoredCrc(int64_t oid, int64_t* crc) {
  ContactsDatabase contacts;
  const CEOID wanted = static_cast<CEOID>(oid & 0xFFFFFFFF);
  // Seeking by object id returns the id it landed on; any other value means there is no such
  // record.
  if (!contacts.is_open() ||
      CeSeekDatabaseEx(contacts.handle(), CEDB_SEEK_CEOID, wanted, 0, nullptr) != wanted)
    return false;
  ContactWithData phone;
  if (contacts.ReadNext(&phone) != wanted) return false;
  phone.ComputePhoneCrc();
  *crc = phone.phone_crc_;
  return true;
}

bool PoomManager::ChecksumsOfItems(const std::set<int64_t>& skip,
                                   std::multimap<int64_t, int64_t>* oids_by_crc) {
  ContactsDatabase contacts;
  if (!contacts.is_open()) return false;
  // Starts at the first record; the seek result is not checked, and a failure shows up as ReadNext
  // returning 0.
  CeSeekDatabaseEx(contacts.handle(), CEDB_SEEK_BEGINNING, 0, 0, nullptr);
  for (;;) {
    ContactWithData phone;
    const CEOID oid = contacts.ReadNext(&phone, &skip);
    // A 0 id ends the scan: true only when the database reports it has no more records, false on
    // any other error.
    if (!oid) return GetLastError() == ERROR_NO_MORE_ITEMS;
    // ReadNext did not map a skipped record, so it must not be checksummed.
    if (skip.count(static_cast<int64_t>(oid))) continue;
    phone.ComputePhoneCrc();
    // The value is the phone_cid_ that mapping gave the record. Contacts with equal content share
    // one key, so two identical contacts give two entries under one checksum.
    oids_by_crc->emplace(phone.phone_crc_, phone.phone_cid_);
  }
}

// What WriteContact puts on an item, in the order it puts it.
struct PoomManager::ItemFields {
  // Through the item's own setters; an empty text clears the property.
  std::vector<std::pair<CEPROPID, std::u16string>> setters;
  // Set only for a contact with a birthday; without one nothing is written, so a birthday already
  // on the item stays.
  bool has_birthday = false;
  SYSTEMTIME birthday = {};
  // Through the generic set-properties call, in one go.
  std::vector<std::pair<CEPROPID, std::u16string>> by_id;
  // The property each item of the contact goes to (an address: its
  // street's); 0 when it is left off.
  std::vector<CEPROPID> slots;
};

// Each phone property is taken by at most one item, the first in data_ order that asks for it.
// Items that find no free property keep slot 0 and their poom_related as it was. Names, company,
// department, job title and note always come first, so an empty one clears what the phone held.
void PoomManager::PlanItem(ContactWithData* contact, ItemFields* fields) {
  fields->setters = {{kFirstName, contact->first_name_},   {kMiddleName, contact->middle_name_},
                     {kLastName, contact->last_name_},     {kCompany, contact->organization_},
                     {kDepartment, contact->department_},  {kJobTitle, contact->job_title_},
                     {kBody, contact->note_}};
  // Only year, month and day are kept, from the time exploded with Explode(true, ...); the hours
  // stay 0, so the phone gets the date at 00:00.
  if (!contact->birthday_.is_null()) {
    base::Time::Exploded date;
    contact->birthday_.Explode(true, &date);
    fields->has_birthday = true;
    fields->birthday.wYear = static_cast<WORD>(date.year);
    fields->birthday.wMonth = static_cast<WORD>(date.month);
    fields->birthday.wDay = static_cast<WORD>(date.day_of_month);
  }

  // Properties already planned, shared by put and the address case.
  std::set<CEPROPID> used;
  // Puts `text` on the first free property of `candidates`; that property,
  // or 0 when all are taken.
  auto put = [fields, &used](std::initializer_list<CEPROPID> candidates,
                             const std::u16string& text) -> CEPROPID {
    for (CEPROPID propid : candidates) {
      if (used.count(propid)) continue;
      used.insert(propid);
      fields->setters.emplace_back(propid, text);
      return propid;
    }
    return 0;
  };
  fields->slots.assign(contact->data_.size(), 0);
  for (size_t i = 0; i < contact->data_.size(); ++i) {
    ContactData& data = contact->data_[i];
    // Labels are upper-cased in the caller's contact itself. The comparisons below are exact,
    // except the FAX, HOME, WORK and INTERNET substring checks.
    ToUpperAscii(&data.label);
    const std::u16string& label = data.label;
    CEPROPID& written = fields->slots[i];
    switch (data.property) {
      case ContactData::TEL: {
        // Empty, CELL and OTHER all count as mobile: the first takes the mobile slot and later
        // ones share the two home slots with HOME labels. For CELL, CELL, OTHER that gives mobile,
        // home, home 2.
        bool mobile_kind = label.empty() || label == u"CELL" || label == u"OTHER";
        if (mobile_kind && !used.count(kMobile)) {
          written = put({kMobile}, data.value);
        } else if (mobile_kind || label == u"HOME") {
          // A second mobile number goes to a home slot; its own label
          // stays, so the service gets back the type it sent.
          written = put({kHome, kHome2}, data.value);
        } else if (label == u"WORK") {
          written = put({kBusiness, kBusiness2}, data.value);
        } else if (Contains(label, u"FAX")) {
          if (Contains(label, u"HOME")) written = put({kHomeFax}, data.value);
          if (!written && Contains(label, u"WORK")) written = put({kBusinessFax}, data.value);
        } else if (label == u"PAGER") {
          written = put({kPager}, data.value);
        }
        break;
      }
      case ContactData::EMAIL:
        // Any label containing INTERNET qualifies, PREF,INTERNET included; other e-mail labels are
        // left off.
        if (Contains(label, u"INTERNET"))
          written = put({kEmails[0], kEmails[1], kEmails[2]}, data.value);
        break;
      case ContactData::ADDRESS: {
        std::vector<std::u16string> pieces;
        SplitAddressValue(data.value, &pieces);
        // Only a value that splits into exactly seven pieces is placed. Pieces 2 to 6 become
        // street, city, region, postal code and country; pieces 0 and 1 are not written.
        if (pieces.size() != 7) break;
        // HOME and WORK take their own address when it is free. Anything else, a second HOME
        // included, falls back to the other address, and when that is taken too the item is left
        // off.
        CEPROPID first = kOtherAddress;
        if (label == u"HOME" && !used.count(kHomeAddress))
          first = kHomeAddress;
        else if (label == u"WORK" && !used.count(kBusinessAddress))
          first = kBusinessAddress;
        if (used.count(first)) break;
        used.insert(first);
        // All five parts are written, empty ones too, so no part of an earlier address survives on
        // that property.
        for (int part = 0; part < 5; ++part)
          fields->setters.emplace_back(first + part * 0x10000, pieces[part + 2]);
        written = first;
        break;
      }
      case ContactData::URL:
        // Only a HOMEPAGE URL has a slot, and SPOUSE and CHILD one each; other labels are left
        // off.
        if (label == u"HOMEPAGE") written = put({kWebPage}, data.value);
        break;
      case ContactData::PERSON:
        if (label == u"SPOUSE")
          written = put({kSpouse}, data.value);
        else if (label == u"CHILD")
          written = put({kChildren}, data.value);
        break;
      default:
        break;
    }
    // poom_related is only ever set here, never cleared, so an item marked earlier keeps its mark
    // even when it is left off now.
    if (written) data.poom_related = 1;
  }

  // Nickname, ring tone and up to three accounts in one generic call.
  fields->by_id = {{kNickname, contact->nick_name_}, {kRingtone, contact->ringtone_}};
  // Accounts are placed in a second pass: the first three account items in data_ order take the
  // three account properties in turn, whatever their type or label.
  size_t ims = 0;
  for (size_t i = 0; i < contact->data_.size() && ims < 3; ++i) {
    ContactData& data = contact->data_[i];
    if (data.property < ContactData::IM_FIRST_ || data.property > ContactData::IM_LAST_) continue;
    fields->slots[i] = kIms[ims];
    fields->by_id.emplace_back(kIms[ims++], data.value);
    data.poom_related = 1;
  }
}

// Upper-cases before sorting so the comparison sees the labels PlanItem will compare; the stable
// sort keeps equal items in their entered order.
void PoomManager::OrderItems(ContactWithData* contact) {
  for (ContactData& item : contact->data_) ToUpperAscii(&item.label);
  std::stable_sort(contact->data_.begin(), contact->data_.end());
}

void PoomManager::PhoneSlotsOf(const ContactWithData& contact, std::vector<CEPROPID>* slots) {
  // Works on a copy so the caller's contact is not changed.
  ContactWithData written = contact;
  for (ContactData& item : written.data_) ToUpperAscii(&item.label);
  std::vector<size_t> order(written.data_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting indices with the same stable comparison over the same upper-cased labels gives the
  // order OrderItems produces; order[i] is the entered index of the item at sorted position i.
  std::stable_sort(order.begin(), order.end(), [&written](size_t a, size_t b) {
    return written.data_[a] < written.data_[b];
  });
  // The sorted copy takes the items as entered; PlanItem upper-cases them itself.
  for (size_t i = 0; i < order.size(); ++i) written.data_[i] = contact.data_[order[i]];
  ItemFields fields;
  PlanItem(&written, &fields);
  slots->assign(order.size(), 0);
  // Maps the plan back to entered order: with order {2, 0, 1}, the slot planned for sorted item 0
  // goes to entered item 2.
  for (size_t i = 0; i < order.size(); ++i) (*slots)[order[i]] = fields.slots[i];
}

bool PoomManager::WriteContact(platform::PoomContact* item, ContactWithData* contact) {
  if (!item || !contact) return false;
  ItemFields fields;
  // Planning upper-cases the labels and marks placed items in the caller's contact, even when a
  // later step fails.
  PlanItem(contact, &fields);
  // Setter results are not checked; only SetProps, the picture and Save decide the result.
  for (const auto& text : fields.setters) item->PutText(text.first, text.second);
  if (fields.has_birthday) item->PutBirthday(fields.birthday);
  std::vector<CEPROPVAL> by_id(fields.by_id.size());
  for (size_t i = 0; i < by_id.size(); ++i) {
    by_id[i].propid = fields.by_id[i].first;
    // The pointers refer into fields.by_id, which lives to the end of the function, so they stay
    // valid through SetProps.
    by_id[i].val.lpwstr = const_cast<LPWSTR>(fields.by_id[i].second.c_str());
  }
  if (FAILED(item->SetProps(by_id.data(), static_cast<WORD>(by_id.size())))) return false;

  // The picture is written only for a non-null avatar marked as changed; any failure returns
  // before Save is called.
  if (!contact->avatar_.isNull() && contact->avatar_changed_) {
    std::unique_ptr<platform::PoomStream> stream;
    if (FAILED(item->OpenPicture(&stream)) || SetContactPicture(contact->avatar_, stream.get()) != S_OK)
      return false;
  }
  return SUCCEEDED(item->Save());
}

// Works on a copy because PlanItem changes labels and marks.
int64_t PoomManager::PhoneCrcOf(const ContactWithData& contact) {
  ContactWithData written = contact;
  ItemFields fields;
  PlanItem(&written, &fields);
  // The record the item would read back as: its non-empty texts (a later
  // text of a property replaces an earlier one), the birthday and the
  // picture.
  std::map<CEPROPID, const std::u16string*> texts;
  for (const auto& text : fields.setters) texts[text.first] = &text.second;
  for (const auto& text : fields.by_id) texts[text.first] = &text.second;
  std::vector<CEPROPVAL> values;
  for (const auto& text : texts) {
    if (text.second->empty()) continue;
    CEPROPVAL value = {};
    value.propid = text.first;
    value.val.lpwstr = const_cast<LPWSTR>(text.second->c_str());
    values.push_back(value);
  }
  FILETIME birthday;
  // The birthday goes through the same SYSTEMTIME as in WriteContact, so the read below converts
  // it from local time just as for a stored record.
  if (fields.has_birthday && SystemTimeToFileTime(&fields.birthday, &birthday)) {
    CEPROPVAL value = {};
    value.propid = PIM_PROPID_BIRTHDAY;
    value.val.filetime = birthday;
    values.push_back(value);
  }
  // Encoded with the same JPEG step as SetContactPicture, under the same condition as in
  // WriteContact; picture outlives the read below, which points into it.
  std::vector<unsigned char> picture;
  if (!contact.avatar_.isNull() && contact.avatar_changed_ &&
      EncodeBitmapAsJpeg(contact.avatar_, &picture)) {
    CEPROPVAL value = {};
    value.propid = PIM_PROPID_PICTURE;
    value.val.blob.dwCount = static_cast<DWORD>(picture.size());
    value.val.blob.lpb = picture.data();
    values.push_back(value);
  }
  ContactWithData phone;
  // A temporary PoomManager is enough: ReadContactFromRecord does not use app_, so no logon
  // happens.
  PoomManager().ReadContactFromRecord(values.data(), static_cast<int>(values.size()), &phone);
  phone.ComputePhoneCrc();
  return phone.phone_crc_;
}

// Names, nickname, ring tone, accounts, birthday and picture are not touched here; WriteContact
// rewrites the names, nickname and ring tone every time.
void PoomManager::ClearContactProperties(platform::PoomContact* item) {
  for (CEPROPID propid : {kMobile, kHome, kHome2, kBusiness, kBusiness2, kHomeFax, kBusinessFax,
                          kPager, kEmails[0], kEmails[1], kEmails[2], kWebPage, kSpouse,
                          kChildren})
    item->PutText(propid, std::u16string());
  // All five parts of each address, at steps of 0x10000 from its first part.
  for (CEPROPID first : {kHomeAddress, kOtherAddress, kBusinessAddress}) {
    for (int part = 0; part < 5; ++part) item->PutText(first + part * 0x10000, std::u16string());
  }
}

HRESULT PoomManager::SetContactPicture(const SkBitmap& bitmap, platform::PoomStream* stream) {
  std::vector<unsigned char> jpeg;
  if (!EncodeBitmapAsJpeg(bitmap, &jpeg)) return E_FAIL;
  HRESULT result = stream->SetSize(jpeg.size());
  if (FAILED(result)) return result;
  ULONG written = 0;
  result = stream->Write(jpeg.data(), static_cast<ULONG>(jpeg.size()), &written);
  // Commits only when the write succeeded and every byte went out.
  if (SUCCEEDED(result) && written == jpeg.size()) result = stream->Commit(0);
  return result;
}
