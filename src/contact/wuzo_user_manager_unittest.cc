/*
 * Tests WuzoUserManager against the main database a ServiceTest sets up. The contact cache is
 * reset before and after each test, so no contact carries over. MainNumber runs a raw query and
 * returns its first column, or -1 when no row comes back; the tests count user_info rows with it.
 * They cover insert versus update, an avatar kept across an imageless save, avatars written by
 * URL, bound names, undecodable blobs and the fallback to stored contacts.
 */
#include "contact/wuzo_user_manager.h"

#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/utf_string_conversions.h"
#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "contact/image_manager.h"
#include "contact/service_test_fixture.h"

namespace contact {
namespace {

// 200 pixels wide, so the read-back avatar can be checked to be no wider.
SkBitmap Solid(SkColor color) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 200, 100);
  bitmap.allocPixels();
  bitmap.eraseColor(color);
  return bitmap;
}

WuzoUser User(int64_t uid, const char16_t* name, const char16_t* url) {
  WuzoUser user;
  user.uid = uid;
  user.realname = name;
  user.avatar_url = url;
  return user;
}

class UserCacheTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    ContactManager::ResetCacheForTesting();
  }
  void TearDown() override {
    ContactManager::ResetCacheForTesting();
    ServiceTest::TearDown();
  }

  static sql::Connection* MainDb() { return Profile::GetInstance()->GetMainDatabase(); }

  static int64_t MainNumber(const std::string& sql) {
    sql::Statement statement(MainDb()->GetUniqueStatement(sql.c_str()));
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }

  WuzoUserManager users_;
};

TEST_F(UserCacheTest, SavingInsertsOrUpdatesAndKeepsAStoredAvatar) {
  WuzoUser ann = User(1, u"Ann", u"http://a/1.jpg");
  ann.avatar = Solid(0xFFFF0000);
  ASSERT_TRUE(users_.SaveUser(ann));
  WuzoUser renamed = User(1, u"Anne", u"http://a/2.jpg");
  // This save has no avatar, so the UPDATE without the avatar column runs and the red image from
  // the first save stays.
  ASSERT_TRUE(users_.SaveUser(renamed));
  WuzoUser read;
  ASSERT_TRUE(users_.GetUser(1, &read));
  EXPECT_EQ(u"Anne", read.realname);
  EXPECT_EQ(u"http://a/2.jpg", read.avatar_url);
  ASSERT_FALSE(read.avatar.isNull());
  EXPECT_LE(read.avatar.width(), 200);

  WuzoUser bob = User(2, u"Bob", u"http://a/2.jpg");
  // Bob shares Ann's new URL but has a new uid, so this inserts a second row.
  ASSERT_TRUE(users_.SaveUser(bob));
  EXPECT_EQ(2, MainNumber("SELECT count(*) FROM user_info"));
  EXPECT_TRUE(users_.HasUser(2));
  EXPECT_FALSE(users_.HasUser(3));
}

TEST_F(UserCacheTest, AnAvatarGoesToEveryRowWithItsUrl) {
  WuzoUser a = User(1, u"A", u"http://a/same.jpg");
  ASSERT_TRUE(users_.SaveUser(a));
  WuzoUser b = User(2, u"B", u"http://a/same.jpg");
  WuzoUser c = User(3, u"C", u"http://a/other.jpg");
  ASSERT_TRUE(users_.SaveUser(b));
  ASSERT_TRUE(users_.SaveUser(c));
  // An empty bitmap is refused before any write, so no row gains an avatar.
  EXPECT_FALSE(users_.SetAvatarForUrl(u"http://a/same.jpg", SkBitmap()));
  EXPECT_EQ(0, MainNumber("SELECT count(*) FROM user_info WHERE avatar IS NOT NULL"));
  EXPECT_TRUE(users_.SetAvatarForUrl(u"http://a/same.jpg", Solid(0xFF00FF00)));
  // Only A and B share the URL; C's avatar stays null.
  EXPECT_EQ(2, MainNumber("SELECT count(*) FROM user_info WHERE avatar IS NOT NULL"));
  // A URL no row has still returns true: the UPDATE runs and changes nothing.
  EXPECT_TRUE(users_.SetAvatarForUrl(u"http://a/none.jpg", Solid(0xFF00FF00)));
}

TEST_F(UserCacheTest, NamesAreBoundAndBadBlobsGiveNoAvatar) {
  // Quotes, a semicolon and a comment marker go in as bound text; the stored name matches only
  // exactly, not by its prefix.
  WuzoUser quoted = User(5, u"O'Neil \"x\"; --", u"");
  ASSERT_TRUE(users_.SaveUser(quoted));
  EXPECT_TRUE(users_.HasUserNamed(u"O'Neil \"x\"; --"));
  EXPECT_FALSE(users_.HasUserNamed(u"O'Neil"));

  // Four bytes that are no image: ReadUserRow logs the decode failure and leaves the avatar null
  // while the rest of the row still reads.
  ASSERT_TRUE(MainDb()->Execute("UPDATE user_info SET avatar=x'00010203' WHERE uid=5"));
  WuzoUser read;
  ASSERT_TRUE(users_.GetUser(5, &read));
  EXPECT_TRUE(read.avatar.isNull());
  EXPECT_EQ(u"O'Neil \"x\"; --", read.realname);
}

TEST_F(UserCacheTest, AUidOnlyTheContactsKnowIsKeptAsARow) {
  ContactWithData contact = contact_testing::Person(u"李", u"四", u"139");
  contact.uid_ = 88;
  contact.avatar_url_ = u"http://a/88.jpg";
  contact.avatar_url_changed_ = true;
  // The contact goes only to the contact store, so user_info has no row for uid 88 until GetUser
  // falls back and saves one.
  const int64_t id = ContactManagerSqlite(false, true).AddContact(&contact);
  ASSERT_NE(0, id);
  WuzoUser user;
  ASSERT_TRUE(users_.GetUser(88, &user));
  EXPECT_EQ(u"李四", user.realname);
  EXPECT_EQ(id, user.contact_id);
  EXPECT_EQ(1, MainNumber("SELECT count(*) FROM user_info WHERE uid=88"));
  WuzoUser again;
  // This call finds the row the first one stored.
  ASSERT_TRUE(users_.GetUser(88, &again));
  EXPECT_EQ(u"http://a/88.jpg", again.avatar_url);
  WuzoUser unknown = User(0, u"keep", u"");
  // An unknown uid returns false and leaves `unknown` untouched.
  EXPECT_FALSE(users_.GetUser(89, &unknown));
  EXPECT_EQ(u"keep", unknown.realname);
}

}  // namespace
}  // namespace contact
