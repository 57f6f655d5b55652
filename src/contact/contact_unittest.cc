#include "contact/contact.h"

#include "gtest/gtest.h"

namespace {

ContactData Item(int64_t property, const char16_t* value) {
  ContactData item;
  item.property = property;
  item.value = value;
  return item;
}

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

TEST(ContactTest, DisplayNameIsLastThenFirstName) {
  Contact contact;
  EXPECT_EQ(u"", contact.GetDisplayName());
  contact.last_name_ = u"张";
  contact.first_name_ = u"三";
  EXPECT_EQ(u"张三", contact.GetDisplayName());
}

}  // namespace
