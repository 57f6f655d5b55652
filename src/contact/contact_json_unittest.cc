/*
 * Checks the contact JSON builder and reader: the exact text built for small contacts, a
 * build-then-parse round trip over every item kind, and how the reader handles bad birthdays,
 * unknown IM protocols, malformed item arrays, the name fallback, the avatar rule and the fields
 * read only for a linked user. Helpers turn a contact into compact JSON text and parse text back
 * through the same reader that the service replies use.
 */
#include "contact/contact_json.h"

#include <memory>
#include <string>
#include <vector>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/values.h"
#include "contact/contact_test_util.h"
#include "gtest/gtest.h"

namespace contact {
namespace {

using contact_testing::MakeItem;

// Local midnight of the given date. The first argument asks for local time, which matches the
// local date that the builder writes and the reader produces. Fields left zero are the time of
// day.
base::Time LocalDate(int year, int month, int day) {
  base::Time::Exploded date = {};
  date.year = year;
  date.month = month;
  date.day_of_month = day;
  return base::Time::FromExploded(true, date);
}

// Compact JSON of the built object. The writer emits keys in sorted order, and the exact expected
// strings below depend on that order.
std::string Build(ContactWithData* contact) {
  DictionaryValue json;
  EXPECT_TRUE(BuildContactJson(contact, &json));
  std::string text;
  JSONWriter::Write(&json, false, &text);
  return text;
}

// Parses `text` (a JSON object) into `contact`.
void Parse(const std::string& text, ContactWithData* contact) {
  // A failed ASSERT ends only this helper; the calling test goes on, and its later checks then
  // report the damage.
  std::unique_ptr<Value> root(JSONReader::Read(text, false));
  ASSERT_TRUE(root && root->IsType(Value::TYPE_DICTIONARY)) << text;
  EXPECT_TRUE(ParseContactJson(static_cast<const DictionaryValue&>(*root), contact));
}

// Even the smallest contact carries both name keys, with given_name empty, and its single tel is
// sent with pref false, its type and its value.
TEST(ContactJsonTest, FamilyNameAndOneTelBuildTheSmallestObject) {
  ContactWithData contact;
  contact.last_name_ = u"Zhang";
  contact.AddTel(MakeItem(ContactData::TEL, u"CELL", u"13800000000"));
  EXPECT_EQ(
      "{\"family_name\":\"Zhang\",\"given_name\":\"\",\"tels\":[{\"pref\":false,\"type\":\"CELL\","
      "\"value\":\"13800000000\"}]}",
      Build(&contact));
}

TEST(ContactJsonTest, BirthdayIsSentAsTheLocalDateZeroPadded) {
  ContactWithData contact;
  // An unset birthday adds no key at all. A set one is written zero-padded, as 1980-03-05 rather
  // than 1980-3-5.
  EXPECT_EQ(std::string::npos, Build(&contact).find("birthday"));
  contact.birthday_ = LocalDate(1980, 3, 5);
  EXPECT_NE(std::string::npos, Build(&contact).find("\"birthday\":\"1980-03-05\""));
}

// Every text field is set, and every item kind has at least one item, including two tels and two
// IMs of different protocols. The parsed copy must therefore match field by field and item by
// item.
TEST(ContactJsonTest, EveryKindOfItemRoundTrips) {
  ContactWithData contact;
  contact.last_name_ = u"李";
  contact.first_name_ = u"四";
  contact.middle_name_ = u"m";
  contact.nick_name_ = u"小李";
  contact.birthday_ = LocalDate(2099, 12, 31);
  contact.avatar_url_ = u"http://img.example/1/42.jpg";
  contact.organization_ = u"org";
  contact.department_ = u"dept";
  contact.job_title_ = u"boss";
  contact.note_ = u"note \"quoted\"";
  contact.AddEmail(MakeItem(ContactData::EMAIL, u"INTERNET", u"a@b.c"));
  contact.AddTel(MakeItem(ContactData::TEL, u"WORK", u"010-1"));
  contact.AddTel(MakeItem(ContactData::TEL, u"HOME", u"010-2"));
  ContactAddress home{0, u"HOME", u"街道", u"北京", u"海淀", u"100080", u"中国"};
  contact.AddAddress(&home);
  contact.AddUrl(MakeItem(ContactData::URL, u"HOMEPAGE", u"http://x.example"));
  contact.AddIm(MakeItem(ContactData::IM_JABBER, u"HOME", u"j@x"));
  contact.AddIm(MakeItem(ContactData::IM_NUVIM, u"WORK", u"n1"));
  contact.AddPerson(MakeItem(ContactData::PERSON, u"SPOUSE", u"王"));
  contact.AddMemorialDay(MakeItem(ContactData::MEMORIAL_DAY, u"wedding", u"2001-02-03"));
  std::string text = Build(&contact);

  ContactWithData back;
  Parse(text, &back);
  EXPECT_EQ(contact.last_name_, back.last_name_);
  EXPECT_EQ(contact.first_name_, back.first_name_);
  EXPECT_EQ(contact.middle_name_, back.middle_name_);
  EXPECT_EQ(contact.nick_name_, back.nick_name_);
  EXPECT_EQ(contact.birthday_, back.birthday_);
  EXPECT_EQ(contact.avatar_url_, back.avatar_url_);
  // `back` started with no URL, so reading one marks it changed.
  EXPECT_TRUE(back.avatar_url_changed_);
  EXPECT_EQ(contact.organization_, back.organization_);
  EXPECT_EQ(contact.department_, back.department_);
  EXPECT_EQ(contact.job_title_, back.job_title_);
  EXPECT_EQ(contact.note_, back.note_);
  // Parsing adds by kind (tels, emails, ims, addresses, urls, relations,
  // events); compare the sorted lists.
  contact.ComputePhoneCrc();
  back.ComputePhoneCrc();
  ASSERT_EQ(contact.data_.size(), back.data_.size());
  for (size_t i = 0; i < contact.data_.size(); ++i) {
    EXPECT_EQ(contact.data_[i].property, back.data_[i].property) << i;
    EXPECT_EQ(contact.data_[i].label, back.data_[i].label) << i;
    EXPECT_EQ(contact.data_[i].value, back.data_[i].value) << i;
  }
  // The phone checksums agree as well, so the tels came back with the same values.
  EXPECT_EQ(contact.phone_crc_, back.phone_crc_);
}

TEST(ContactJsonTest, BirthdayParsingKeepsTheFieldOnBadText) {
  // Every bad text must leave this preset value in place. No good case yields this date, so any
  // change shows up.
  const base::Time kBefore = LocalDate(1970, 1, 2);
  // The good cases cover both year limits, 1901 and 2099, and a leap day. The bad ones are a month
  // of 13 or 0, April 31, 29 February in a non-leap year, day 0, and a month and a day past 32
  // bits (4294967297 and 4294967301 would wrap to 1 and 5). They also include years just outside
  // the range, a doubled or missing dash, a letter, and empty text.
  struct Case {
    const char* text;
    base::Time expected;
  } cases[] = {
      {"2099-12-31", LocalDate(2099, 12, 31)},
      {"1901-01-01", LocalDate(1901, 1, 1)},
      {"2000-02-29", LocalDate(2000, 2, 29)},
      {"1985-12-31", LocalDate(1985, 12, 31)},
      {"1985-13-01", kBefore},
      {"1985-00-10", kBefore},
      {"1985-04-31", kBefore},
      {"1985-02-29", kBefore},
      {"1985-01-00", kBefore},
      {"1985-4294967297-05", kBefore},
      {"1985-01-4294967301", kBefore},
      {"1900-01-01", kBefore},
      {"2100-01-01", kBefore},
      {"1980--03-05", kBefore},
      {"198003-05", kBefore},
      {"x-03-05", kBefore},
      {"", kBefore},
  };
  for (const Case& c : cases) {
    ContactWithData contact;
    contact.birthday_ = kBefore;
    // Each case goes through the whole reader, so the birthday arrives as a JSON string value.
    Parse(std::string("{\"birthday\":\"") + c.text + "\"}", &contact);
    EXPECT_EQ(c.expected, contact.birthday_) << c.text;
  }
}

TEST(ContactJsonTest, UnknownImProtocolDropsItAndTheRest) {
  ContactWithData contact;
  // "icq" is read. "MSN" does not equal a protocol name exactly, so it ends the array, and the
  // "msn" after it is never reached, which leaves one item.
  Parse(
      "{\"ims\":[{\"protocol\":\"icq\",\"type\":\"HOME\",\"value\":\"1\"},"
      "{\"protocol\":\"MSN\",\"value\":\"2\"},{\"protocol\":\"msn\",\"value\":\"3\"}]}",
      &contact);
  ASSERT_EQ(1u, contact.data_.size());
  EXPECT_EQ(ContactData::IM_ICQ, contact.data_[0].property);

  ContactWithData jabber;
  Parse("{\"ims\":[{\"protocol\":\"jabber\",\"value\":\"j\"}]}", &jabber);
  ASSERT_EQ(1u, jabber.data_.size());
  EXPECT_EQ(709, jabber.data_[0].property);
}

TEST(ContactJsonTest, ItemsWithoutValueOrNotObjectsAreSkipped) {
  ContactWithData contact;
  // The first tel has no value and 7 is not an object, so both are skipped. The third tel has no
  // type, so its label is empty; as the first item added in its sequence it is numbered 1.
  // "emails" is a string rather than an array, so it adds nothing.
  Parse("{\"tels\":[{\"type\":\"CELL\"},7,{\"value\":\"138\"}],\"emails\":\"x\"}", &contact);
  ASSERT_EQ(1u, contact.data_.size());
  EXPECT_EQ(u"", contact.data_[0].label);
  EXPECT_EQ(u"138", contact.data_[0].value);
  EXPECT_EQ(1, contact.data_[0].identifier);
}

TEST(ContactJsonTest, AddressesThatAreNotObjectsAreSkipped) {
  ContactWithData contact;
  // The non-object elements between the two addresses are skipped, and the two addresses keep
  // their order.
  Parse("{\"addresses\":[{\"type\":\"HOME\",\"city\":\"北京\"},\"x\",7,"
        "{\"type\":\"WORK\",\"street\":\"长安街\"}]}",
        &contact);
  std::vector<ContactAddress> addresses;
  ContactAddress address;
  // The addresses are read back through the contact's walk cursor, first and then next, until it
  // reports no more.
  for (bool more = contact.GetFirstAddress(&address); more; more = contact.GetNextAddress(&address))
    addresses.push_back(address);
  ASSERT_EQ(2u, addresses.size());
  EXPECT_EQ(u"HOME", addresses[0].label);
  EXPECT_EQ(u"北京", addresses[0].city);
  EXPECT_EQ(u"WORK", addresses[1].label);
  EXPECT_EQ(u"长安街", addresses[1].street);
}

TEST(ContactJsonTest, NameStandsInOnlyForAnEmptyDisplayName) {
  ContactWithData unnamed;
  // Both name parts are empty, so "name" lands in first_name_. In the second contact family_name
  // gives a display name, and that display name stays 赵.
  Parse("{\"family_name\":\"\",\"given_name\":\"\",\"name\":\"王五\"}", &unnamed);
  EXPECT_EQ(u"王五", unnamed.first_name_);
  ContactWithData named;
  Parse("{\"family_name\":\"赵\",\"name\":\"王五\"}", &named);
  EXPECT_EQ(u"赵", named.GetDisplayName());
}

TEST(ContactJsonTest, MissingAvatarClearsTheUrlAndMarksIt) {
  ContactWithData contact;
  contact.avatar_url_ = u"http://img.example/1/42.jpg";
  // An empty object has no "avatar". The reader takes that as empty text, so the URL is cleared
  // and marked changed.
  Parse("{}", &contact);
  EXPECT_EQ(u"", contact.avatar_url_);
  EXPECT_TRUE(contact.avatar_url_changed_);
  contact.avatar_url_ = u"http://a/1.png";
  // Each read sets the flag afresh. An equal URL leaves it false, even though the previous read
  // had set it.
  Parse("{\"avatar\":\"http://a/1.png\"}", &contact);
  EXPECT_FALSE(contact.avatar_url_changed_);
}

TEST(ContactJsonTest, CompletionIsReadOnlyForLinkThree) {
  // The id is 2^53 + 1, which a double cannot hold exactly. The check passes only if the reader
  // keeps it as a 64-bit integer.
  const char kLinked[] =
      "{\"id\":9007199254740993,\"modified_at\":5,\"user_id\":77,\"user_link\":3,"
      "\"completed\":80,\"send_card_count\":2,\"gender\":1,\"residence\":\"r\","
      "\"lunar_bday\":\"l\",\"is_hide_year\":true,\"is_lunar\":true,\"animal_sign\":\"a\","
      "\"zodiac\":\"z\",\"in_my_contact\":true,\"user_status\":4}";
  ContactWithData linked;
  Parse(kLinked, &linked);
  EXPECT_EQ(9007199254740993, linked.server_cid_);
  EXPECT_EQ(5, linked.server_mdate_);
  EXPECT_EQ(77, linked.uid_);
  EXPECT_EQ(80, linked.completed_);
  EXPECT_EQ(2, linked.send_card_count_);
  EXPECT_EQ(1, linked.gender_);
  EXPECT_EQ(u"r", linked.residence_);
  EXPECT_EQ(u"l", linked.lunar_bday_);
  EXPECT_TRUE(linked.is_hide_year_);
  EXPECT_TRUE(linked.is_lunar_);
  EXPECT_EQ(u"a", linked.animal_sign_);
  EXPECT_EQ(u"z", linked.zodiac_);
  EXPECT_TRUE(linked.in_my_contact_);
  EXPECT_EQ(4, linked.user_status_);

  ContactWithData other;
  other.completed_ = 9;
  // With link 2, completed and send_card_count both become 0, overwriting the preset 9, even
  // though the keys are present.
  Parse("{\"user_link\":2,\"completed\":80,\"send_card_count\":2}", &other);
  EXPECT_EQ(0, other.completed_);
  EXPECT_EQ(0, other.send_card_count_);
}

}  // namespace
}  // namespace contact
