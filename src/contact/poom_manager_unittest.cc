/*
 * Tests PoomManager against the phone contact store used in tests. Contacts are written through
 * AddContact, UpdateContact and DeleteContact and checked by loading the stored properties with
 * PhoneContactLoad, while hand-built records check the read mapping. Each test starts from a reset
 * program folder with no injected store faults, and faults are cleared again afterwards. The cases
 * pin down which label lands on which phone property, how many items fit, and that planned
 * checksums and slots match what is written and read back.
 */
#include "contact/poom_manager.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "gfx_kit/sk_bitmap_test_util.h"
#include "contact/contact_test_util.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/phone/contact_database.h"
#include "platform/phone/contact_store.h"
#include "testing/program_folder_test.h"

namespace {

using contact_testing::MakeItem;

// Points at `text` without copying it; the caller keeps the string alive while the value is used.
CEPROPVAL Text(CEPROPID propid, const char16_t* text) {
  CEPROPVAL value = {};
  value.propid = propid;
  value.val.lpwstr = const_cast<LPWSTR>(text);
  return value;
}

class PoomManagerTest : public wuzo_testing::ProgramFolderTest {
 protected:
  // The tests expect an empty store after this; CountContacts reads 1 after a single add.
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    platform::ClearPhoneContactFaults();
  }
  // Clears faults after the test as well, so an injected fault cannot reach the next one.
  void TearDown() override { platform::ClearPhoneContactFaults(); }

  // The texts of the phone item behind `contact`, by property id.
  std::map<CEPROPID, std::u16string> PhoneTexts(const ContactWithData& contact) {
    // Keeps only text-typed properties, keyed by id; phone_cid_ is the object id AddContact
    // stored.
    std::vector<platform::PhoneContactProperty> properties;
    EXPECT_TRUE(platform::PhoneContactLoad(platform::OidRecord(
                                               static_cast<CEOID>(contact.phone_cid_)),
                                           &properties));
    std::map<CEPROPID, std::u16string> texts;
    for (const auto& property : properties) {
      if ((property.propid & 0xFFFF) == CEVT_LPWSTR) texts[property.propid] = property.text;
    }
    return texts;
  }

  // One manager per test, so the application session is opened at most once per test.
  PoomManager poom_;
};

// Non-ASCII letters such as ä and 家 stay as they are.
TEST(ToUpperAsciiTest, OnlyAsciiLettersChange) {
  std::u16string text = u"cell,Fax-ä家z";
  ToUpperAscii(&text);
  EXPECT_EQ(u"CELL,FAX-ä家Z", text);
}

TEST_F(PoomManagerTest, TelephoneLabelsFillTheirSlots) {
  // Each case writes its numbers with values 1, 2, ... in entry order; slots gives the property
  // each must land on, and labels_after the label after upper-casing.
  struct Case {
    std::vector<std::u16string> labels;
    std::vector<CEPROPID> slots;  // 0: not written
    std::vector<std::u16string> labels_after;
  } cases[] = {
      {{u"cell", u"CELL", u"Other"},
       {0x0096001F, 0x0099001F, 0x009A001F},
       {u"CELL", u"CELL", u"OTHER"}},
      {{u"", u"home", u"HOME", u"HOME"},
       {0x0096001F, 0x0099001F, 0x009A001F, 0},
       {u"", u"HOME", u"HOME", u"HOME"}},
      {{u"work", u"WORK", u"WORK"}, {0x0097001F, 0x0098001F, 0}, {u"WORK", u"WORK", u"WORK"}},
      {{u"FAX,HOME", u"home,fax", u"FAX,WORK", u"FAX", u"pager", u"car"},
       {0x009C001F, 0, 0x009B001F, 0, 0x009D001F, 0},
       {u"FAX,HOME", u"HOME,FAX", u"FAX,WORK", u"FAX", u"PAGER", u"CAR"}},
  };
  // Later mobile-kind numbers share the home slots, a third HOME or WORK finds no room, and a fax
  // label needs HOME or WORK to be placed.
  for (const Case& c : cases) {
    ContactWithData contact;
    contact.first_name_ = u"t";
    for (size_t i = 0; i < c.labels.size(); ++i)
      contact.AddTel(MakeItem(ContactData::TEL, c.labels[i].c_str(),
                          std::u16string(1, static_cast<char16_t>(u'1' + i)).c_str()));
    ASSERT_TRUE(poom_.AddContact(&contact));
    std::map<CEPROPID, std::u16string> texts = PhoneTexts(contact);
    for (size_t i = 0; i < c.labels.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "case item " << i << " of " << c.labels.size());
      // Labels are upper-cased in the caller's contact even for items that were left off.
      EXPECT_EQ(c.labels_after[i], contact.data_[i].label);
      // Only placed items are marked poom_related.
      EXPECT_EQ(c.slots[i] ? 1 : 0, contact.data_[i].poom_related);
      if (c.slots[i]) {
        EXPECT_EQ(contact.data_[i].value, texts[c.slots[i]]);
      }
    }
  }
}

// Four INTERNET e-mail addresses and four accounts overflow their three slots each; the WORK
// e-mail is never placed, and the second HOME address goes to the other address.
TEST_F(PoomManagerTest, EmailsAddressesAndImsFillAtMostTheirSlots) {
  ContactWithData contact;
  for (const char16_t* value : {u"a@x", u"b@x", u"c@x", u"d@x"})
    contact.AddEmail(MakeItem(ContactData::EMAIL, u"internet", value));
  contact.AddEmail(MakeItem(ContactData::EMAIL, u"work", u"w@x"));
  ContactAddress home{0, u"home", u"街", u"城", u"省", u"100", u"中国"};
  ContactAddress second_home{0, u"HOME", u"s2", u"", u"", u"", u""};
  contact.AddAddress(&home);
  contact.AddAddress(&second_home);
  // Six pieces instead of seven, so PlanItem leaves it off.
  ContactData six_pieces = MakeItem(ContactData::ADDRESS, u"WORK", u"\u2299\u2299a\u2299b\u2299c\u2299d");
  contact.AddData(six_pieces);
  for (const char16_t* value : {u"i1", u"i2", u"i3", u"i4"})
    contact.AddIm(MakeItem(ContactData::IM_MSN, u"", value));
  contact.nick_name_ = u"nick";
  ASSERT_TRUE(poom_.AddContact(&contact));

  std::map<CEPROPID, std::u16string> texts = PhoneTexts(contact);
  EXPECT_EQ(u"a@x", texts[0x0090001F]);
  EXPECT_EQ(u"c@x", texts[0x0092001F]);
  EXPECT_EQ(u"街", texts[0x00D1001F]);
  EXPECT_EQ(u"中国", texts[0x00D5001F]);
  EXPECT_EQ(u"s2", texts[0x00E1001F]);
  // The business address was never written because its only WORK address was left off.
  EXPECT_EQ(0u, texts.count(0x00C1001F));
  EXPECT_EQ(u"i3", texts[0x0095001F]);
  EXPECT_EQ(u"nick", texts[0x0086001F]);
  std::vector<int> related;
  for (const ContactData& item : contact.data_) related.push_back(item.poom_related);
  // Per item in data_ order: e-mail addresses a to d and w, the two addresses, the six-piece item,
  // then accounts i1 to i4.
  EXPECT_EQ(std::vector<int>({1, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0}), related);
}

// A hand-built record with a home number, names, an account, a child, a business city and a web
// page, plus a record id and a birthday.
TEST_F(PoomManagerTest, ARecordMapsBackToTheContact) {
  FILETIME local_midnight;
  SYSTEMTIME date = {};
  date.wYear = 1990;
  date.wMonth = 6;
  date.wDay = 1;
  // The date as a FILETIME at 00:00, which the mapping treats as local time.
  ASSERT_TRUE(SystemTimeToFileTime(&date, &local_midnight));
  std::vector<CEPROPVAL> values = {
      Text(0x0099001F, u"010"), Text(0x0082001F, u"三"), Text(0x0084001F, u"张"),
      Text(0x0093001F, u"im"),  Text(0x00A6001F, u"kid"), Text(0x00C2001F, u"上海"),
      Text(0x00A7001F, u"http://w"),
  };
  CEPROPVAL record_id = {};
  record_id.propid = PIM_PROPID_RECORD_ID;
  record_id.val.ulVal = 5;
  values.push_back(record_id);
  CEPROPVAL birthday = {};
  birthday.propid = PIM_PROPID_BIRTHDAY;
  birthday.val.filetime = local_midnight;
  values.push_back(birthday);

  ContactWithData contact;
  ASSERT_TRUE(poom_.ReadContactFromRecord(values.data(), static_cast<int>(values.size()), &contact));
  // Record id 5 with bit 31 set.
  EXPECT_EQ(int64_t{0x80000005}, contact.phone_cid_);
  EXPECT_EQ(u"张三", contact.GetDisplayName());
  base::Time::Exploded exploded;
  contact.birthday_.Explode(true, &exploded);
  EXPECT_EQ(1990, exploded.year);
  EXPECT_EQ(1, exploded.day_of_month);
  EXPECT_EQ(0, exploded.hour);
  // Four items from the scan plus the address, which the mapping appends after it.
  ASSERT_EQ(5u, contact.data_.size());
  EXPECT_EQ(ContactData::TEL, contact.data_[0].property);
  EXPECT_EQ(u"HOME", contact.data_[0].label);
  EXPECT_EQ(ContactData::IM_TAZEL, contact.data_[1].property);
  EXPECT_EQ(u"HOME", contact.data_[1].label);
  EXPECT_EQ(ContactData::PERSON, contact.data_[2].property);
  EXPECT_EQ(u"CHILD", contact.data_[2].label);
  EXPECT_EQ(ContactData::URL, contact.data_[3].property);
  ContactAddress address;
  ASSERT_TRUE(contact.GetFirstAddress(&address));
  // The business address reads back labelled WORK, with only its city set.
  EXPECT_EQ(u"WORK", address.label);
  EXPECT_EQ(u"上海", address.city);
  EXPECT_FALSE(contact.GetNextAddress(&address));

  // A record with only a home number yields one item: the three empty addresses are not added.
  ContactWithData only_home;
  CEPROPVAL home = Text(0x0099001F, u"1");
  poom_.ReadContactFromRecord(&home, 1, &only_home);
  ASSERT_EQ(1u, only_home.data_.size());
  EXPECT_EQ(u"HOME", only_home.data_[0].label);
}

// Clearing removes the e-mail left out of the update, while the birthday, which PlanItem writes
// only when set, survives its removal.
TEST_F(PoomManagerTest, UpdateClearsItemsButKeepsARemovedBirthday) {
  ContactWithData contact;
  contact.first_name_ = u"a";
  contact.birthday_ = base::Time::Now();
  contact.AddEmail(MakeItem(ContactData::EMAIL, u"INTERNET", u"a@x"));
  contact.AddTel(MakeItem(ContactData::TEL, u"CELL", u"138"));
  ASSERT_TRUE(poom_.AddContact(&contact));
  EXPECT_EQ(1, poom_.CountContacts());

  // data_[0] is the e-mail here; the test then expects its property to be gone from the phone.
  contact.data_.erase(contact.data_.begin());
  contact.birthday_ = base::Time();
  ASSERT_TRUE(poom_.UpdateContact(&contact));
  std::map<CEPROPID, std::u16string> texts = PhoneTexts(contact);
  EXPECT_EQ(0u, texts.count(0x0090001F));
  EXPECT_EQ(u"138", texts[0x0096001F]);
  std::vector<platform::PhoneContactProperty> properties;
  platform::PhoneContactLoad(platform::OidRecord(static_cast<CEOID>(contact.phone_cid_)),
                             &properties);
  bool has_birthday = false;
  for (const auto& property : properties) has_birthday |= property.propid == PIM_PROPID_BIRTHDAY;
  EXPECT_TRUE(has_birthday);

  // A second delete still succeeds, while an update of the deleted item fails.
  ASSERT_TRUE(poom_.DeleteContact(contact.phone_cid_));
  EXPECT_EQ(0, poom_.CountContacts());
  EXPECT_TRUE(poom_.DeleteContact(contact.phone_cid_));
  EXPECT_FALSE(poom_.UpdateContact(&contact));
}

// A picture fault fails only an update that writes the picture, which happens only with
// avatar_changed_ set.
TEST_F(PoomManagerTest, PictureIsWrittenOnlyWhenTheAvatarChanged) {
  ContactWithData contact;
  contact.avatar_ = SolidBitmap(10, 10, SK_ColorRED);
  ASSERT_TRUE(poom_.AddContact(&contact));
  platform::InjectPhoneContactFault(platform::PhoneContactFault::kPicture, 0);
  // This update succeeds under the fault, so it writes no picture.
  ASSERT_TRUE(poom_.UpdateContact(&contact));
  contact.avatar_changed_ = true;
  EXPECT_FALSE(poom_.UpdateContact(&contact));
  platform::ClearPhoneContactFaults();
  ASSERT_TRUE(poom_.UpdateContact(&contact));

  ContactWithData back;
  int64_t crc = 0;
  ASSERT_TRUE(poom_.ComputeStoredCrc(contact.phone_cid_, &crc));
  std::vector<platform::PhoneContactProperty> properties;
  platform::PhoneContactLoad(platform::OidRecord(static_cast<CEOID>(contact.phone_cid_)),
                             &properties);
  ASSERT_FALSE(properties.empty());
  // The picture is expected as the last stored property.
  EXPECT_EQ(PIM_PROPID_PICTURE, properties.back().propid);
  CEPROPVAL picture = {};
  picture.propid = PIM_PROPID_PICTURE;
  picture.val.blob.dwCount = static_cast<DWORD>(properties.back().data.size());
  picture.val.blob.lpb = properties.back().data.data();
  // Mapping the stored JPEG back decodes the 10-pixel-wide bitmap and marks it changed.
  poom_.ReadContactFromRecord(&picture, 1, &back);
  EXPECT_TRUE(back.avatar_changed_);
  EXPECT_EQ(10, back.avatar_.width());
}

// The CAR number and the memorial day have no slot and are dropped, and the PREF,INTERNET address
// reads back labelled INTERNET; so the stored checksum equals that of a contact holding only those
// three.
TEST_F(PoomManagerTest, WhatThePhoneHoldsGivesTheStoredChecksum) {
  ContactWithData contact;
  contact.first_name_ = u"abc";
  contact.AddTel(MakeItem(ContactData::TEL, u"cell", u"138"));
  contact.AddTel(MakeItem(ContactData::TEL, u"car", u"139"));
  contact.AddEmail(MakeItem(ContactData::EMAIL, u"pref,internet", u"a@b.c"));
  contact.AddMemorialDay(MakeItem(ContactData::MEMORIAL_DAY, u"x", u"2000-01-01"));
  ASSERT_TRUE(poom_.AddContact(&contact));
  int64_t crc = 0;
  ASSERT_TRUE(poom_.ComputeStoredCrc(contact.phone_cid_, &crc));
  // The phone holds the name, the mobile number and the e-mail address.
  ContactWithData held;
  held.first_name_ = u"abc";
  held.AddTel(MakeItem(ContactData::TEL, u"CELL", u"138"));
  held.AddEmail(MakeItem(ContactData::EMAIL, u"INTERNET", u"a@b.c"));
  held.ComputePhoneCrc();
  EXPECT_EQ(held.phone_crc_, crc);
  // No record has this id, so the seek fails.
  EXPECT_FALSE(poom_.ComputeStoredCrc(0x80000777, &crc));
}

// The checksum planned before writing must equal the one computed from the written record, and
// changing only the spaces around the note must change it.
TEST_F(PoomManagerTest, PhoneCrcOfIsTheChecksumOfTheItemWritten) {
  struct Case {
    const char* what;
    std::vector<ContactData> items;
    bool birthday;
  };
  const Case cases[] = {
      {"names only", {}, false},
      {"numbers beyond the slots",
       {MakeItem(ContactData::TEL, u"cell", u"1"), MakeItem(ContactData::TEL, u"", u"2"),
        MakeItem(ContactData::TEL, u"work", u"3"), MakeItem(ContactData::TEL, u"WORK", u"4"),
        MakeItem(ContactData::TEL, u"WORK", u"5"), MakeItem(ContactData::TEL, u"car", u"6"),
        MakeItem(ContactData::TEL, u"home,fax", u"7")},
       true},
      {"mail, accounts, places and people",
       {MakeItem(ContactData::EMAIL, u"internet,work", u"a@b"),
        MakeItem(ContactData::EMAIL, u"WORK", u"c@d"),
        MakeItem(ContactData::IM_MSN, u"WORK", u"m1"), MakeItem(ContactData::IM_ICQ, u"", u"m2"),
        MakeItem(ContactData::IM_SKYPE, u"HOME", u"m3"), MakeItem(ContactData::IM_AIM, u"", u"m4"),
        MakeItem(ContactData::ADDRESS, u"home", u"\u2299\u2299街 1\u2299市\u2299\u2299100\u2299中国"),
        MakeItem(ContactData::ADDRESS, u"HOME", u"\u2299\u2299s\u2299c\u2299r\u2299p\u2299n"),
        MakeItem(ContactData::URL, u"HOMEPAGE", u"http://x"),
        MakeItem(ContactData::PERSON, u"spouse", u"S"),
        MakeItem(ContactData::MEMORIAL_DAY, u"", u"2001-01-01")},
       true},
  };
  // The cases cover overflowing numbers, e-mail addresses and accounts, addresses going to the
  // home and other slots, and items with no slot such as the memorial day.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContactWithData contact;
    contact.first_name_ = u"名";
    contact.last_name_ = u"姓";
    contact.organization_ = u"公司";
    contact.note_ = u" note ";
    contact.nick_name_ = u"nick";
    if (c.birthday) {
      base::Time::Exploded date = {};
      date.year = 1980;
      date.month = 3;
      date.day_of_month = 5;
      contact.birthday_ = base::Time::FromExploded(true, date);
    }
    for (const ContactData& item : c.items) contact.AddData(item);
    // before stays as entered because AddContact upper-cases labels and marks items in contact.
    const ContactWithData before = contact;
    const int64_t planned = PoomManager::PhoneCrcOf(before);
    ASSERT_TRUE(poom_.AddContact(&contact));
    int64_t stored = 0;
    ASSERT_TRUE(poom_.ComputeStoredCrc(contact.phone_cid_, &stored));
    EXPECT_EQ(stored, planned);
    ContactWithData other = before;
    other.note_ = u"note";
    // The note is taken as is: dropping its surrounding spaces gives another checksum.
    EXPECT_NE(planned, PoomManager::PhoneCrcOf(other));
  }
}

// The items are entered out of sorted order. PhoneSlotsOf must predict each one's slot after
// OrderItems, and each slot must read back the value written there.
TEST_F(PoomManagerTest, EachItemReadsBackFromTheSlotItWasWrittenTo) {
  ContactWithData contact;
  contact.first_name_ = u"t";
  contact.AddTel(MakeItem(ContactData::TEL, u"CELL", u"1"));
  contact.AddTel(MakeItem(ContactData::TEL, u"OTHER", u"2"));
  contact.AddTel(MakeItem(ContactData::TEL, u"CAR", u"3"));
  contact.AddTel(MakeItem(ContactData::TEL, u"WORK", u"4"));
  contact.AddEmail(MakeItem(ContactData::EMAIL, u"INTERNET", u"a@x"));
  contact.AddEmail(MakeItem(ContactData::EMAIL, u"WORK", u"w@x"));
  ContactAddress other{0, u"OTHER", u"1 rue \u2299 étoile", u"Paris", u"", u"75001", u"FR"};
  ContactAddress home{0, u"HOME", u"街", u"城", u"省", u"100", u"中国"};
  contact.AddAddress(&other);
  contact.AddAddress(&home);
  contact.AddIm(MakeItem(ContactData::IM_MSN, u"WORK", u"m1"));
  contact.AddIm(MakeItem(ContactData::IM_ICQ, u"", u"m2"));
  contact.AddUrl(MakeItem(ContactData::URL, u"HOMEPAGE", u"http://x"));
  contact.AddPerson(MakeItem(ContactData::PERSON, u"SPOUSE", u"S"));
  // In entered order: CELL and OTHER take mobile and home, CAR and the WORK e-mail get none, and
  // the two accounts land on the account slots in reverse of their entry order, following the
  // sort.
  const std::vector<CEPROPID> expected = {0x0096001F, 0x0099001F, 0, 0x0097001F,
                                          0x0090001F, 0,          0x00E1001F, 0x00D1001F,
                                          0x0094001F, 0x0093001F, 0x00A7001F, 0x00A5001F};
  std::vector<CEPROPID> planned;
  PoomManager::PhoneSlotsOf(contact, &planned);
  EXPECT_EQ(expected, planned);
  // The slots follow the sorted items, whatever order they were entered in.
  const ContactWithData written = contact;
  PoomManager::OrderItems(&contact);
  ASSERT_TRUE(poom_.AddContact(&contact));
  // Every part on the phone as entered, the separator inside one included.
  std::map<CEPROPID, std::u16string> texts = PhoneTexts(contact);
  EXPECT_EQ(u"1 rue \u2299 étoile", texts[0x00E1001F]);
  EXPECT_EQ(u"Paris", texts[0x00E2001F]);
  EXPECT_EQ(u"FR", texts[0x00E5001F]);

  std::vector<platform::PhoneContactProperty> properties;
  ASSERT_TRUE(platform::PhoneContactLoad(
      platform::OidRecord(static_cast<CEOID>(contact.phone_cid_)), &properties));
  // Rebuilds a record from the stored texts only; the pointers refer into properties, which
  // outlives the read.
  std::vector<CEPROPVAL> values;
  for (const auto& property : properties) {
    if ((property.propid & 0xFFFF) == CEVT_LPWSTR)
      values.push_back(Text(property.propid, property.text.c_str()));
  }
  ContactWithData back;
  std::vector<CEPROPID> slots;
  poom_.ReadContactFromRecord(values.data(), static_cast<int>(values.size()), &back, &slots);
  ASSERT_EQ(back.data_.size(), slots.size());
  // What each slot gives back is the value of the item written there.
  size_t checked = 0;
  for (size_t i = 0; i < back.data_.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "slot " << std::hex << slots[i]);
    // Finds the entered item that owns the slot; each nonzero slot appears once in expected.
    auto at = std::find(expected.begin(), expected.end(), slots[i]);
    ASSERT_NE(expected.end(), at);
    EXPECT_EQ(written.data_[at - expected.begin()].value, back.data_[i].value);
    ++checked;
  }
  // Ten of the twelve items have a slot.
  EXPECT_EQ(10u, checked);
}

// Two contacts with the same content give one checksum twice, and the skipped record is left out
// entirely.
TEST_F(PoomManagerTest, ChecksumsOfItemsPassesOverTheItemsNamed) {
  ContactWithData ann, bob, ann_again;
  ann.first_name_ = u"Ann";
  bob.first_name_ = u"Bob";
  ann_again.first_name_ = u"Ann";
  ASSERT_TRUE(poom_.AddContact(&ann));
  ASSERT_TRUE(poom_.AddContact(&bob));
  ASSERT_TRUE(poom_.AddContact(&ann_again));
  std::multimap<int64_t, int64_t> items;
  // Bob's phone_cid_ is skipped, so only the two Ann records are listed.
  ASSERT_TRUE(poom_.ChecksumsOfItems({bob.phone_cid_}, &items));
  ASSERT_EQ(2u, items.size());
  // PhoneCrcOf of a contact equals the checksum of its stored record, so it serves as the key.
  const int64_t crc = PoomManager::PhoneCrcOf(ann);
  EXPECT_EQ(2u, items.count(crc));
  std::set<int64_t> oids;
  // Both entries under that key hold the ids AddContact stored.
  for (auto it = items.lower_bound(crc); it != items.upper_bound(crc); ++it) oids.insert(it->second);
  EXPECT_EQ(std::set<int64_t>({ann.phone_cid_, ann_again.phone_cid_}), oids);
}

}  // namespace
