// The in-memory form of a contact: the Contact record (a row of table
// contact with its avatars), its typed items (ContactData), the pair of both
// (ContactWithData) and the postal address record. No storage and no I/O
// here; the stores and the service formats fill and read these records.
// Value types, used by one thread at a time.
#ifndef WUZO_CONTACT_CONTACT_H_
#define WUZO_CONTACT_CONTACT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/time.h"
#include "gfx_kit/sk_bitmap.h"

// One typed datum of a contact.
struct ContactData {
  enum Property : int64_t {
    TEL = 1,
    EMAIL = 2,
    URL = 3,
    PERSON = 4,
    ADDRESS = 5,
    MEMORIAL_DAY = 6,
    IM_FIRST_ = 700,
    IM_NUVIM = 701,
    IM_TAZEL = 702,
    IM_ICQ = 703,
    IM_GTALK = 704,
    IM_YAHOO = 705,
    IM_SKYPE = 706,
    IM_MSN = 707,
    IM_AIM = 708,
    IM_JABBER = 709,
    IM_LAST_ = 710,
  };

  int64_t property = 0;
  // Number within the item's identifier sequence; 0 until added to a contact.
  int64_t identifier = 0;
  // 1 marks an item written to the phone's contact store.
  int32_t poom_related = 0;
  std::u16string label;
  std::u16string value;
};

// Orders by property (signed), then label, then value, unit by unit. Used
// only for the phone checksum text.
bool operator<(const ContactData& a, const ContactData& b);

// True for the instant-messaging properties (701 to 709).
bool IsImProperty(int64_t property);
// Whether items of the two properties are numbered in one sequence: equal
// properties, or two instant-messaging ones.
bool SharesIdentifierSequence(int64_t a, int64_t b);

// A postal address as the address operations hand it out.
struct ContactAddress {
  int64_t identifier = 0;
  std::u16string label;
  std::u16string street;
  std::u16string city;
  std::u16string region;
  std::u16string postal;
  std::u16string country;
};

// The stored form of an address: two empty pieces, then street, city,
// region, postal code and country, each piece after a U+2299. When a part
// holds a U+2299 itself, the value starts with a backslash and every
// U+2299 and backslash inside a part is preceded by a backslash; other
// values are stored as they always were.
std::u16string JoinAddress(const ContactAddress& address);
// The pieces of a stored address value, each trimmed of white space, the
// escapes of JoinAddress undone: a value without the leading backslash is
// split at every U+2299, as stored values always were.
void SplitAddressValue(const std::u16string& value, std::vector<std::u16string>* pieces);
// Sets street, city, region, postal and country from pieces 2 to 6 of a
// stored value (SplitAddressValue); missing pieces give empty parts,
// pieces after the seventh are ignored. Leaves identifier and label.
void SplitAddress(const std::u16string& value, ContactAddress* address);

class Contact {
 public:
  Contact() = default;
  virtual ~Contact() = default;
  Contact(const Contact&) = default;
  Contact& operator=(const Contact&) = default;

  // The last name immediately followed by the first name.
  std::u16string GetDisplayName() const { return last_name_ + first_name_; }

  int64_t contact_id_ = 0;
  SkBitmap avatar_;
  std::u16string avatar_url_;
  bool avatar_changed_ = false;
  bool avatar_url_changed_ = false;
  SkBitmap original_avatar_;
  bool original_avatar_changed_ = false;
  std::u16string signature_;
  std::u16string first_name_;
  std::u16string middle_name_;
  std::u16string last_name_;
  std::u16string nick_name_;
  int32_t gender_ = 0;
  std::u16string animal_sign_;
  std::u16string zodiac_;
  std::u16string residence_;
  int32_t user_link_ = 0;
  bool in_my_contact_ = false;
  std::u16string lunar_bday_;
  bool is_hide_year_ = false;
  bool is_lunar_ = false;
  int32_t user_status_ = 0;
  int32_t completed_ = 0;
  int32_t send_card_count_ = 0;
  std::u16string organization_;
  std::u16string department_;
  std::u16string job_title_;
  std::u16string note_;
  // Local midnight of the date; 0 = none.
  base::Time birthday_;
  bool starred_ = false;
  std::u16string ringtone_;
  int64_t uid_ = 0;
  int64_t server_cid_ = 0;
  int64_t server_mdate_ = 0;
  int64_t phone_cid_ = 0;
  int64_t phone_crc_ = 0;
  int64_t avatar_id_ = 0;
};

class ContactWithData : public Contact {
 public:
  ContactWithData() = default;
  ~ContactWithData() override = default;
  ContactWithData(const ContactWithData&) = default;
  ContactWithData& operator=(const ContactWithData&) = default;

  // The typed adds: AddData for an item whose property is already the
  // named one (not checked).
  int64_t AddTel(const ContactData& item) { return AddData(item); }
  int64_t AddEmail(const ContactData& item) { return AddData(item); }
  int64_t AddUrl(const ContactData& item) { return AddData(item); }
  int64_t AddPerson(const ContactData& item) { return AddData(item); }
  int64_t AddMemorialDay(const ContactData& item) { return AddData(item); }
  int64_t AddIm(const ContactData& item) { return AddData(item); }

  // Numbers `item` one above the largest identifier of its sequence (1 for
  // the first), appends a copy and returns that identifier.
  int64_t AddData(const ContactData& item);
  // Adds the address as an ADDRESS item and stores its identifier into
  // `address`. An address whose five parts are all empty adds nothing: 0.
  int64_t AddAddress(ContactAddress* address);

  // Walks the items of one property with the object's single cursor: the
  // first call starts over, each hands out a copy of the next matching item.
  // False at the end. Two walks over one object cannot be interleaved.
  bool GetFirstData(int32_t property, ContactData* item);
  bool GetNextData(ContactData* item);
  // The same over the instant-messaging items, whatever their protocol.
  bool GetFirstIm(ContactData* item);
  bool GetNextIm(ContactData* item);
  // The same over the addresses, split into their parts.
  bool GetFirstAddress(ContactAddress* address);
  bool GetNextAddress(ContactAddress* address);

  // Sorts `data_` in place (see operator<) and sets `phone_crc_` to the
  // sign-extended CRC-32 of the contact's checksum text: the name and job
  // lines, the birthday's local date when there is one, a digest of the
  // avatar's pixels when it is marked changed (a picture read from the
  // phone, or to be written there), and one line per item with any label
  // containing "INTERNET" written as "INTERNET".
  void ComputePhoneCrc();

  std::vector<ContactData> data_;

 private:
  // Moves the cursor to the next item `matches` accepts and copies it out.
  template <typename Matches>
  bool NextMatching(Matches matches, ContactData* item);

  size_t cursor_ = 0;
  int32_t cursor_property_ = 0;
};

// A service user as the chat and contact screens show one.
struct WuzoUser {
  int64_t uid = 0;
  // 0 when the user is not one of the contacts.
  int64_t contact_id = 0;
  std::u16string realname;
  SkBitmap avatar;
  std::u16string avatar_url;
};

#endif  // WUZO_CONTACT_CONTACT_H_
