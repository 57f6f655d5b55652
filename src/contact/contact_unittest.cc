/*
 * Tests the contact value types: how AddData numbers items within their sequence, how an address
 * is joined into one item value and split back even when its parts hold the separator or a
 * backslash, walks over the items of one property, the phone checksum and what changes it, item
 * order, and the display name. Items are built with Item, which takes the value before the label.
 */
#include "contact/contact.h"

#include <vector>

#include "contact/contact_test_util.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "gtest/gtest.h"

namespace {

// Takes the value before the label, unlike MakeItem; the label defaults to empty.
ContactData Item(int64_t property, const char16_t* value, const char16_t* label = u"") {
  return contact_testing::MakeItem(property, label, value);
}

// The separator between the pieces of a stored address value.
const std::u16string kSep = u"\u2299";

// A new item's identifier is one more than the highest in its sequence: TEL holds 1 and 5, so the
// next is 6. IM_NUVIM and IM_ICQ share one sequence (1, then 2), while EMAIL starts its own at 1.
TEST(ContactWithDataTest, ItemsAreNumberedWithinTheirSequence) {
  ContactWithData contact;
  EXPECT_EQ(1, contact.AddData(Item(ContactData::TEL, u"1")));
  ContactData five = Item(ContactData::TEL, u"5");
  contact.data_.push_back(five);
  contact.data_.back().identifier = 5;
  EXPECT_EQ(6, contact.AddData(Item(ContactData::TEL, u"6")));
  EXPECT_EQ(1, contact.AddData(Item(ContactData::IM_NUVIM, u"n")));
  EXPECT_EQ(2, contact.AddData(Item(ContactData::IM_ICQ, u"i")));
  EXPECT_EQ(1, contact.AddData(Item(ContactData::EMAIL, u"e")));
  EXPECT_EQ(6, contact.data_[2].identifier);
}

// An address with no parts adds nothing and returns 0. A filled one gets identifier 1, written
// back into the address, and a value of six separators and the country, i.e. seven pieces of which
// the first two are empty; the label becomes the item's label.
TEST(ContactWithDataTest, EmptyAddressAddsNothing) {
  ContactWithData contact;
  ContactAddress empty;
  EXPECT_EQ(0, contact.AddAddress(&empty));
  EXPECT_TRUE(contact.data_.empty());

  ContactAddress china;
  china.label = u"home";
  china.country = u"CN";
  EXPECT_EQ(1, contact.AddAddress(&china));
  EXPECT_EQ(1, china.identifier);
  ASSERT_EQ(1u, contact.data_.size());
  EXPECT_EQ(ContactData::ADDRESS, contact.data_[0].property);
  EXPECT_EQ(u"home", contact.data_[0].label);
  EXPECT_EQ(u"\u2299\u2299\u2299\u2299\u2299\u2299CN", contact.data_[0].value);
}

// After -4 the next is -3, the highest plus one; a sequence with no items starts at 1.
TEST(ContactWithDataTest, FirstItemOfASequenceIsOneEvenAfterNegativeNumbers) {
  ContactWithData contact;
  contact.data_.push_back(Item(ContactData::URL, u"u"));
  contact.data_.back().identifier = -4;
  EXPECT_EQ(-3, contact.AddData(Item(ContactData::URL, u"v")));
  EXPECT_EQ(1, contact.AddData(Item(ContactData::PERSON, u"p")));
}

// Street to country come from pieces 2 to 6 counting from 0, trimmed; an eighth piece ("x") is
// ignored, missing pieces and an empty value clear their parts, including the prefilled city, and
// identifier and label are left alone.
TEST(ContactAddressTest, SplitTakesPiecesTwoToSixTrimmed) {
  struct Case {
    std::u16string value;
    std::u16string street, city, region, postal, country;
  } cases[] = {
      {kSep + kSep + u" 1 Main St " + kSep + u"Town" + kSep + u"R" + kSep + u"100" + kSep +
           u"CN",
       u"1 Main St", u"Town", u"R", u"100", u"CN"},
      {kSep + kSep + kSep + kSep + kSep + kSep, u"", u"", u"", u"", u""},
      {kSep + kSep + u"s" + kSep + u"c" + kSep + u"r" + kSep + u"p" + kSep + u"n" + kSep + u"x",
       u"s", u"c", u"r", u"p", u"n"},
      // Fewer pieces than a writer stores: the missing parts are empty.
      {kSep + kSep + u"s", u"s", u"", u"", u"", u""},
      {u"", u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    ContactAddress address;
    address.identifier = 9;
    address.label = u"HOME";
    address.city = u"old";
    SplitAddress(c.value, &address);
    EXPECT_EQ(c.street, address.street);
    EXPECT_EQ(c.city, address.city);
    EXPECT_EQ(c.region, address.region);
    EXPECT_EQ(c.postal, address.postal);
    EXPECT_EQ(c.country, address.country);
    EXPECT_EQ(9, address.identifier);
    EXPECT_EQ(u"HOME", address.label);
  }
}

// The address walk skips the TEL item; the second address gets 2 because TEL numbers its own
// sequence.
TEST(ContactAddressTest, JoinedAddressSplitsBackToItsParts) {
  ContactWithData contact;
  ContactAddress home{0, u"HOME", u"街道 1", u"北京", u"海淀", u"100080", u"中国"};
  ContactAddress work{0, u"WORK", u"", u"", u"", u"", u"US"};
  contact.AddAddress(&home);
  contact.AddData(Item(ContactData::TEL, u"1"));
  contact.AddAddress(&work);
  ContactAddress out;
  ASSERT_TRUE(contact.GetFirstAddress(&out));
  EXPECT_EQ(1, out.identifier);
  EXPECT_EQ(u"HOME", out.label);
  EXPECT_EQ(u"街道 1", out.street);
  EXPECT_EQ(u"北京", out.city);
  EXPECT_EQ(u"海淀", out.region);
  EXPECT_EQ(u"100080", out.postal);
  EXPECT_EQ(u"中国", out.country);
  ASSERT_TRUE(contact.GetNextAddress(&out));
  EXPECT_EQ(2, out.identifier);
  EXPECT_EQ(u"WORK", out.label);
  EXPECT_EQ(u"", out.street);
  EXPECT_EQ(u"US", out.country);
  EXPECT_FALSE(contact.GetNextAddress(&out));
}

// A separator inside a part is stored with a backslash in front, and the value then also starts
// with a backslash; a backslash with no separator next to it is stored as it is. Cases with an
// empty stored value check only that the value splits into seven pieces and each part comes back
// unchanged.
TEST(ContactAddressTest, EveryPartComesBackAsEnteredWhateverItHolds) {
  const std::u16string sep = kSep;
  struct Case {
    const char* what;
    ContactAddress address;
    std::u16string stored;  // empty: not checked
  } cases[] = {
      {"plain parts are stored as they always were",
       {0, u"", u"1 rue", u"Paris", u"", u"75001", u"FR"},
       sep + sep + u"1 rue" + sep + u"Paris" + sep + sep + u"75001" + sep + u"FR"},
      {"a backslash alone needs no escape",
       {0, u"", u"C:\\", u"a\\b", u"", u"", u"\\"},
       sep + sep + u"C:\\" + sep + u"a\\b" + sep + sep + sep + u"\\"},
      {"the separator inside a street",
       {0, u"", u"1 rue \u2299 étoile", u"Paris", u"IDF", u"75001", u"FR"},
       u"\\" + sep + sep + u"1 rue \\" + sep + u" étoile" + sep + u"Paris" + sep + u"IDF" + sep +
           u"75001" + sep + u"FR"},
      {"the separator at both ends and alone", {0, u"", sep + u"a" + sep, sep, sep + sep, u"", u"x"},
       u""},
      {"the escape beside the separator",
       {0, u"", u"a\\" + sep, u"\\" + sep + u"\\", u"\\\\", sep + u"\\", u"CN"}, u""},
      {"only a country holding the separator", {0, u"", u"", u"", u"", u"", sep}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContactWithData contact;
    ContactAddress entered = c.address;
    ASSERT_EQ(1, contact.AddAddress(&entered));
    if (!c.stored.empty()) EXPECT_EQ(c.stored, contact.data_[0].value);
    std::vector<std::u16string> pieces;
    SplitAddressValue(contact.data_[0].value, &pieces);
    EXPECT_EQ(7u, pieces.size());
    ContactAddress back;
    ASSERT_TRUE(contact.GetFirstAddress(&back));
    EXPECT_EQ(c.address.street, back.street);
    EXPECT_EQ(c.address.city, back.city);
    EXPECT_EQ(c.address.region, back.region);
    EXPECT_EQ(c.address.postal, back.postal);
    EXPECT_EQ(c.address.country, back.country);
  }
}

// Each walk yields only its property's items, in the order added; the IM walk covers both ICQ and
// JABBER. The copy keeps its own position, so walking its EMAIL leaves the original's TEL walk to
// go on to t2.
TEST(ContactWithDataTest, WalksVisitOnlyTheirPropertyInOrder) {
  ContactWithData contact;
  contact.AddData(Item(ContactData::TEL, u"t1"));
  contact.AddData(Item(ContactData::IM_ICQ, u"i1"));
  contact.AddData(Item(ContactData::EMAIL, u"e1"));
  contact.AddData(Item(ContactData::TEL, u"t2"));
  contact.AddData(Item(ContactData::IM_JABBER, u"i2"));
  ContactData item;
  std::vector<std::u16string> tels;
  for (bool more = contact.GetFirstData(ContactData::TEL, &item); more;
       more = contact.GetNextData(&item))
    tels.push_back(item.value);
  EXPECT_EQ((std::vector<std::u16string>{u"t1", u"t2"}), tels);
  std::vector<std::u16string> ims;
  for (bool more = contact.GetFirstIm(&item); more; more = contact.GetNextIm(&item))
    ims.push_back(item.value);
  EXPECT_EQ((std::vector<std::u16string>{u"i1", u"i2"}), ims);
  EXPECT_FALSE(contact.GetFirstData(ContactData::URL, &item));
  // A copy walks on its own from the start.
  ASSERT_TRUE(contact.GetFirstData(ContactData::TEL, &item));
  ContactWithData copy = contact;
  ASSERT_TRUE(copy.GetFirstData(ContactData::EMAIL, &item));
  EXPECT_EQ(u"e1", item.value);
  ASSERT_TRUE(contact.GetNextData(&item));
  EXPECT_EQ(u"t2", item.value);
}

// Computing the checksum sorts data_ in place by property, so the TEL item added after the EMAIL
// one ends up first.
TEST(ContactPhoneCrcTest, KnownContactsGiveKnownChecksums) {
  ContactWithData abc;
  abc.first_name_ = u"abc";
  abc.ComputePhoneCrc();
  EXPECT_EQ(1853727263, abc.phone_crc_);

  // Items sort by property first; the top bit set gives a negative value.
  ContactWithData rich;
  rich.first_name_ = u"abc";
  rich.AddData(Item(ContactData::EMAIL, u"a@b.c", u"INTERNET"));
  rich.AddData(Item(ContactData::TEL, u"138", u"CELL"));
  rich.ComputePhoneCrc();
  EXPECT_EQ(-1478660914, rich.phone_crc_);
  ASSERT_EQ(2u, rich.data_.size());
  EXPECT_EQ(ContactData::TEL, rich.data_[0].property);
  EXPECT_EQ(ContactData::EMAIL, rich.data_[1].property);
}

// A label with INTERNET among comma-separated entries counts like INTERNET alone; lower case does
// not, so the match is case-sensitive.
TEST(ContactPhoneCrcTest, AnyLabelHoldingInternetCountsAsInternet) {
  ContactWithData plain;
  plain.AddData(Item(ContactData::EMAIL, u"a@b.c", u"INTERNET"));
  ContactWithData wrapped;
  wrapped.AddData(Item(ContactData::EMAIL, u"a@b.c", u"PREF,INTERNET,WORK"));
  ContactWithData lower;
  lower.AddData(Item(ContactData::EMAIL, u"a@b.c", u"internet"));
  plain.ComputePhoneCrc();
  wrapped.ComputePhoneCrc();
  lower.ComputePhoneCrc();
  EXPECT_EQ(plain.phone_crc_, wrapped.phone_crc_);
  EXPECT_NE(plain.phone_crc_, lower.phone_crc_);
}

// The birthday's local date changes the checksum, but adding 300 minutes, five hours after local
// midnight on the same day, does not.
TEST(ContactPhoneCrcTest, BirthdayAddsItsLocalDateLine) {
  ContactWithData none;
  none.first_name_ = u"abc";
  none.ComputePhoneCrc();
  ContactWithData born = none;
  base::Time::Exploded date = {};
  date.year = 1980;
  date.month = 3;
  date.day_of_month = 5;
  born.birthday_ = base::Time::FromExploded(true, date);
  born.ComputePhoneCrc();
  EXPECT_EQ(1853727263, none.phone_crc_);
  EXPECT_NE(none.phone_crc_, born.phone_crc_);
  // The time of day does not count, only the date.
  ContactWithData later = born;
  later.birthday_ += base::TimeDelta::FromMinutes(300);
  later.ComputePhoneCrc();
  EXPECT_EQ(born.phone_crc_, later.phone_crc_);
}

// The picture counts only when avatar_changed_ is set and the bitmap is not empty; the same pixels
// give the same checksum, and another colour or size gives another.
TEST(ContactPhoneCrcTest, APictureCountsOnlyWhenMarkedChanged) {
  ContactWithData plain;
  plain.first_name_ = u"abc";
  auto crc = [&plain](const SkBitmap& picture, bool changed) {
    ContactWithData contact = plain;
    contact.avatar_ = picture;
    contact.avatar_changed_ = changed;
    contact.ComputePhoneCrc();
    return contact.phone_crc_;
  };
  const SkBitmap red = SolidBitmap(20, 20, SK_ColorRED);
  // A stored avatar the phone does not hold leaves the known checksum.
  EXPECT_EQ(1853727263, crc(red, false));
  EXPECT_EQ(1853727263, crc(SkBitmap(), true));
  EXPECT_NE(1853727263, crc(red, true));
  EXPECT_EQ(crc(red, true), crc(SolidBitmap(20, 20, SK_ColorRED), true));
  EXPECT_NE(crc(red, true), crc(SolidBitmap(20, 20, SK_ColorBLUE), true));
  EXPECT_NE(crc(red, true), crc(SolidBitmap(20, 21, SK_ColorRED), true));
}

// Item takes (property, value, label): the property decides first, then the label (A before B even
// with value z before a), then the value; equal items are not less, and a property of -1 sorts
// before 0.
TEST(ContactDataTest, OrderIsPropertyThenLabelThenValue) {
  EXPECT_TRUE(Item(1, u"z", u"Z") < Item(2, u"a", u"A"));
  EXPECT_TRUE(Item(2, u"z", u"A") < Item(2, u"a", u"B"));
  EXPECT_TRUE(Item(2, u"a", u"A") < Item(2, u"b", u"A"));
  EXPECT_FALSE(Item(2, u"a", u"A") < Item(2, u"a", u"A"));
  EXPECT_TRUE(Item(-1, u"", u"") < Item(0, u"", u""));
}

// The last name comes straight before the first with nothing between; no names give an empty
// string.
TEST(ContactTest, DisplayNameIsLastThenFirstName) {
  Contact contact;
  EXPECT_EQ(u"", contact.GetDisplayName());
  contact.last_name_ = u"张";
  contact.first_name_ = u"三";
  EXPECT_EQ(u"张三", contact.GetDisplayName());
}

}  // namespace
