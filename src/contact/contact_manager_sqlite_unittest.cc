/*
 * Exercises ContactManagerSqlite against a freshly reset program folder, then checks what it left
 * behind in three places: raw SQL on the profile's contact database, the phone store through the
 * platform helpers, and the notices a Recorder observer collects. The fixture clears state before
 * each test, so every count a test checks reflects only that test's own writes. Contacts come from
 * the Person and MakeItem helpers. Areas covered are sync-state flags and lists, contacts saved
 * from the service, soft and hard deletes, writes mirrored to the phone with checksums, refusal
 * under a lock, bound look-ups, ranges and enumeration, avatars, customized labels, and observers
 * changing across threads.
 */
#include "contact/contact_manager_sqlite.h"

#include <sqlite3.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "app/sql/transaction.h"
#include "base/at_exit.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "contact/image_manager.h"
#include "contact/poom_manager.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "contact/contact_test_util.h"
#include "gtest/gtest.h"
#include "platform/phone/contact_store.h"
#include "testing/program_folder_test.h"

namespace contact {
namespace {

using contact_testing::MakeItem;
using contact_testing::Person;

// Records every notice, in order.
class Recorder : public ContactStoreObserver {
 public:
  // Registering in the constructor and unregistering in the destructor ties the observer to its
  // scope; the last test relies on this by making a Recorder inside each loop pass.
  Recorder() { ContactStore::AddObserver(this); }
  ~Recorder() override { ContactStore::RemoveObserver(this); }
  // Each notice is the event word plus the id, e.g. "added 5", so tests can compare the whole
  // ordered vector at once.
  void OnContactAdded(int64_t id) override { notices.push_back("added " + std::to_string(id)); }
  void OnContactUpdated(int64_t id) override { notices.push_back("updated " + std::to_string(id)); }
  void OnContactDeleted(int64_t id) override { notices.push_back("deleted " + std::to_string(id)); }
  void OnContactVisited(int64_t id) override { notices.push_back("visited " + std::to_string(id)); }
  std::vector<std::string> notices;
};

// Shared fixture whose helpers read the contact database directly, bypassing the store under test.
class ContactStoreTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    // An empty folder at the start of each test keeps row counts such as count(*) FROM contact
    // limited to that test's own rows.
    ASSERT_TRUE(ResetFolder());
    // A fault injected by an earlier test, such as the kCreate fault in the checksum test, would
    // otherwise make phone writes fail here.
    platform::ClearPhoneContactFaults();
    // Created after the reset and destroyed in TearDown, so exit callbacks registered during a
    // test run at its end.
    at_exit_ = std::make_unique<base::AtExitManager>();
  }
  void TearDown() override { at_exit_.reset(); }

  // Direct checks go to the same database the profile hands out.
  static sql::Connection* Db() { return Profile::GetInstance()->GetContactDatabase(); }

  // Returns column 0 of the first row as an int64, or -1 when there is no row. A boolean
  // expression such as name_sort='' AND ... yields 1 or 0, so one query can check several columns.
  static int64_t Number(const std::string& sql) {
    sql::Statement statement(Db()->GetUniqueStatement(sql.c_str()));
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }

  // "create,update,delete" of a contact row.
  static std::string States(int64_t id) {
    // The id is an integer formatted into the SQL text. Three flags of 1, 0 and 0 become "100";
    // "gone" tells a removed row apart from one only marked deleted.
    sql::Statement statement(Db()->GetUniqueStatement(
        ("SELECT create_state, update_state, delete_state FROM contact WHERE contact_id=" +
         std::to_string(id))
            .c_str()));
    if (!statement.Step()) return "gone";
    return std::to_string(statement.ColumnInt(0)) + std::to_string(statement.ColumnInt(1)) +
           std::to_string(statement.ColumnInt(2));
  }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
  // void.
  static int PhoneItems() {
    std::vector<int64_t> ids;
    EXPECT_TRUE(platform::PhoneContactIds(&ids));
    return static_cast<int>(ids.size());
  }

  std::unique_ptr<base::AtExitManager> at_exit_;
};

TEST_F(ContactStoreTest, AddingStoresTheRowItsItemsAndNotifiesOnce) {
  Recorder recorder;
  ContactManagerSqlite store(false, false);
  ContactWithData contact = Person(u"张", u"三", u"13800000000");
  contact.AddTel(MakeItem(ContactData::TEL, u"HOME", u"010"));
  // AddContact returns the new contact id, or 0 when the add fails, as later tests check.
  int64_t id = store.AddContact(&contact);
  ASSERT_NE(0, id);
  // A new row is marked for create only: not updated, not deleted.
  EXPECT_EQ("100", States(id));
  // Two data rows: the phone passed to Person plus the HOME number added above.
  EXPECT_EQ(2, Number("SELECT count(*) FROM data WHERE contact_id=" + std::to_string(id)));
  // The phonetic and abbreviated name columns are derived from the name, 张三 giving zhangsan and
  // zs, while name_sort stays empty.
  EXPECT_EQ(1, Number("SELECT name_sort='' AND name_phonetic='zhangsan' AND name_abbr='zs' "
                      "FROM contact"));
  EXPECT_EQ(0, Number("SELECT visit_count FROM contact"));
  // The add produces exactly one notice and no update notice.
  EXPECT_EQ(std::vector<std::string>({"added " + std::to_string(id)}), recorder.notices);

  ContactWithData back;
  ASSERT_TRUE(store.GetContactById(id, &back));
  EXPECT_EQ(u"张三", back.GetDisplayName());
  ASSERT_EQ(2u, back.data_.size());
  // The checksum read back equals the one AddContact left on the input contact.
  EXPECT_EQ(contact.phone_crc_, back.phone_crc_);
}

// Each case adds a fresh contact, runs its steps in order and then compares the three flags. For
// example, "changed on the phone" goes 100, then 000 after MarkSynced, then 010 after
// UpdateContact.
TEST_F(ContactStoreTest, SyncStatesMoveAsTheTableSays) {
  ContactManagerSqlite store(false, true);
  struct Case {
    const char* name;
    std::vector<std::function<void(ContactManagerSqlite&, ContactWithData*)>> steps;
    std::string states;
  } cases[] = {
      {"new on the phone", {}, "100"},
      {"in step after MarkSynced",
       {[](ContactManagerSqlite& s, ContactWithData* c) { s.MarkSynced(c->contact_id_); }},
       "000"},
      {"changed on the phone",
       {[](ContactManagerSqlite& s, ContactWithData* c) { s.MarkSynced(c->contact_id_); },
        [](ContactManagerSqlite& s, ContactWithData* c) { s.UpdateContact(c); }},
       "010"},
      {"starred while still new", {[](ContactManagerSqlite& s, ContactWithData* c) {
         // Starring counts as an update, so a new row becomes 110 rather than staying at 100.
         s.StarContact(c->contact_id_);
       }},
       "110"},
      {"deleted on the phone",
       {[](ContactManagerSqlite& s, ContactWithData* c) { s.MarkSynced(c->contact_id_); },
        [](ContactManagerSqlite& s, ContactWithData* c) { s.DeleteContact(c->contact_id_); }},
       "011"},
      {"deleted while still new",
       {[](ContactManagerSqlite& s, ContactWithData* c) { s.DeleteContact(c->contact_id_); }},
       "111"},
      {"changed then marked for create",
       {[](ContactManagerSqlite& s, ContactWithData* c) { s.MarkSynced(c->contact_id_); },
        [](ContactManagerSqlite& s, ContactWithData* c) { s.UnstarContact(c->contact_id_); },
        [](ContactManagerSqlite& s, ContactWithData* c) { s.MarkForCreate(c->contact_id_); }},
       "110"},
      {"updated from the service",
       {[](ContactManagerSqlite& s, ContactWithData* c) { s.ModifyContact(c, true); }}, "100"},
  };
  // All cases share one store and one database, so eight rows accumulate; the list checks below
  // count across all of them.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactWithData contact = Person(u"L", u"F", u"1");
    ASSERT_NE(0, store.AddContact(&contact));
    for (auto& step : c.steps) step(store, &contact);
    EXPECT_EQ(c.states, States(contact.contact_id_));
  }
  // Which lists each combination lands in; a row still new and deleted is in none.
  std::vector<SyncRecord> records;
  // The create list holds rows with create set and delete clear: the two 100 rows and the two 110
  // rows, which makes 4.
  ASSERT_TRUE(store.GetSyncList(SYNC_LIST_TO_CREATE, &records));
  EXPECT_EQ(4u, records.size());
  // Only the 010 row qualifies; rows still marked for create stay out of the update list even when
  // their update flag is set.
  ASSERT_TRUE(store.GetSyncList(SYNC_LIST_TO_UPDATE, &records));
  EXPECT_EQ(1u, records.size());
  // The 111 row is excluded, so the one row pending deletion is the one that had been synced.
  ASSERT_TRUE(store.GetSyncList(SYNC_LIST_TO_DELETE, &records));
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ("011", States(records[0].contact_id));

  // ResetSyncState returns all eight rows to 100 with server_cid 0, including the rows marked
  // deleted, which still exist.
  ASSERT_TRUE(store.ResetSyncState());
  EXPECT_EQ(8, Number("SELECT count(*) FROM contact WHERE server_cid=0 AND create_state=1 AND "
                      "update_state=0 AND delete_state=0"));
}

// A contact saved from the service keeps the caller's contact_id and is stored as already in step
// (000). Its avatar URL becomes an image row that is not marked for create.
TEST_F(ContactStoreTest, ServiceContactsKeepTheirIdAndPhoneLink) {
  Recorder recorder;
  ContactManagerSqlite store(false, true);
  ContactWithData fresh = Person(u"王", u"五", u"139");
  fresh.contact_id_ = 77;
  fresh.server_cid_ = 9;
  fresh.avatar_url_ = u"http://img.example/1/9.jpg";
  fresh.avatar_url_changed_ = true;
  ASSERT_TRUE(store.SaveServerContact(&fresh));
  EXPECT_EQ(77, fresh.contact_id_);
  EXPECT_EQ("000", States(77));
  // The contact's avatar column holds the id of that image row.
  const int64_t image = Number("SELECT avatar FROM contact WHERE contact_id=77");
  EXPECT_NE(0, image);
  EXPECT_EQ(0, Number("SELECT create_state FROM image"));

  // The phone link is written directly with a value above 2147483647, so the expectation on
  // again.phone_cid_ holds only if the link is kept at 64 bits.
  ASSERT_TRUE(Db()->Execute("UPDATE contact SET phone_cid=2147483653 WHERE contact_id=77"));
  ContactWithData again = Person(u"王", u"六", u"139");
  again.contact_id_ = 77;
  again.avatar_url_ = u"http://img.example/1/9.jpg";
  again.avatar_url_changed_ = true;
  // A second save with the same id and the same avatar URL fills in the stored phone link and
  // reuses the existing image row; the image count stays at 1.
  ASSERT_TRUE(store.SaveServerContact(&again));
  EXPECT_EQ(2147483653, again.phone_cid_);
  EXPECT_EQ("000", States(77));
  EXPECT_EQ(1, Number("SELECT count(*) FROM image"));
  ContactWithData back;
  ASSERT_TRUE(store.GetContactById(77, &back));
  EXPECT_EQ(u"王六", back.GetDisplayName());
  EXPECT_EQ(u"http://img.example/1/9.jpg", back.avatar_url_);
  // The first save notifies as an add and the second as an update of the same id.
  EXPECT_EQ(std::vector<std::string>({"added 77", "updated 77"}), recorder.notices);
}

// DeleteContact keeps the row flagged 111 and drops its data rows and avatar; RemoveContact takes
// the row out entirely.
TEST_F(ContactStoreTest, SoftAndHardDeletes) {
  Recorder recorder;
  ContactManagerSqlite store(false, false);
  ContactWithData soft = Person(u"A", u"a", u"1");
  soft.avatar_ = SolidBitmap(4, 4, SK_ColorRED);
  soft.avatar_changed_ = true;
  int64_t id = store.AddContact(&soft);
  ASSERT_NE(0, id);
  int64_t image = Number("SELECT avatar FROM contact WHERE contact_id=" + std::to_string(id));
  ASSERT_NE(0, image);
  ASSERT_TRUE(store.DeleteContact(id));
  EXPECT_EQ("111", States(id));
  EXPECT_EQ(0, Number("SELECT count(*) FROM data"));
  // The avatar's image row is marked for delete rather than removed.
  EXPECT_EQ(1, Number("SELECT delete_state FROM image WHERE image_id=" + std::to_string(image)));
  ContactWithData gone;
  // A soft-deleted contact is no longer returned by id.
  EXPECT_FALSE(store.GetContactById(id, &gone));
  recorder.notices.clear();
  // Deleting an already deleted contact still reports success but sends no notice.
  EXPECT_TRUE(store.DeleteContact(id));
  EXPECT_TRUE(recorder.notices.empty());

  ContactWithData hard = Person(u"B", u"b", u"2");
  int64_t hard_id = store.AddContact(&hard);
  ASSERT_TRUE(store.RemoveContact(hard_id, true));
  EXPECT_EQ("gone", States(hard_id));
}

// With true as the first constructor argument, each add, update and delete below also reaches the
// phone store.
TEST_F(ContactStoreTest, WritesGoToThePhoneFirstWithTheChecksumOfWhatItHolds) {
  ContactManagerSqlite store(true, false);
  ContactWithData contact = Person(u"", u"abc", u"138");
  contact.AddTel(MakeItem(ContactData::TEL, u"car", u"139"));
  contact.AddMemorialDay(MakeItem(ContactData::MEMORIAL_DAY, u"", u"2000-01-01"));
  int64_t id = store.AddContact(&contact);
  ASSERT_NE(0, id);
  // Exactly one phone record is created for the contact.
  EXPECT_EQ(1, PhoneItems());
  EXPECT_NE(0, contact.phone_cid_);
  EXPECT_EQ(contact.phone_cid_, Number("SELECT phone_cid FROM contact"));

  // The phone's record read back and mapped gives the stored checksum.
  PoomManager poom;
  int64_t phone_crc = 0;
  ASSERT_TRUE(poom.ComputeStoredCrc(contact.phone_cid_, &phone_crc));
  EXPECT_EQ(phone_crc, Number("SELECT phone_crc FROM contact"));
  // Only the contact's first number is flagged as tied to the phone record; the added "car" number
  // is not.
  EXPECT_EQ(1, Number("SELECT poom_related FROM data WHERE value='138'"));
  EXPECT_EQ(0, Number("SELECT poom_related FROM data WHERE value='139'"));

  // After an update, the stored checksum again matches the phone record as rewritten.
  contact.first_name_ = u"abd";
  ASSERT_TRUE(store.UpdateContact(&contact));
  ASSERT_TRUE(poom.ComputeStoredCrc(contact.phone_cid_, &phone_crc));
  EXPECT_EQ(phone_crc, Number("SELECT phone_crc FROM contact"));

  // Deleting the contact also removes its phone record.
  ASSERT_TRUE(store.DeleteContact(id));
  EXPECT_EQ(0, PhoneItems());

  // A phone that refuses keeps the database unchanged.
  platform::InjectPhoneContactFault(platform::PhoneContactFault::kCreate, 0);
  ContactWithData refused = Person(u"X", u"y", u"1");
  EXPECT_EQ(0, store.AddContact(&refused));
  EXPECT_EQ(1, Number("SELECT count(*) FROM contact"));
}

TEST_F(ContactStoreTest, EditsAreRefusedWhileTheDatabaseIsLocked) {
  ContactManagerSqlite store(true, false);
  ContactWithData kept = Person(u"K", u"k", u"1");
  int64_t id = store.AddContact(&kept);
  ASSERT_NE(0, id);
  // The refusals below are still expected with the busy timeout raised to 60000.
  Profile::GetInstance()->SetInt64(profile_key::BUSY_TIMEOUT, 60000);

  // (a) another connection, as a synchronisation process, holds the lock.
  {
    // A second connection to the same contact.db file; "begin exclusive" keeps the store from
    // getting a lock.
    sql::Connection other;
    ASSERT_TRUE(other.Open(Profile::GetInstance()->GetDataDir().Append(u"contact.db")));
    ASSERT_TRUE(other.Execute("begin exclusive;"));
    ContactWithData added = Person(u"N", u"n", u"2");
    EXPECT_EQ(0, store.AddContact(&added));
    kept.first_name_ = u"changed";
    EXPECT_FALSE(store.UpdateContact(&kept));
    EXPECT_FALSE(store.DeleteContact(id));
    // The phone still holds only kept's record: the refused add created none and the refused
    // delete removed none.
    EXPECT_EQ(1, PhoneItems());
    ASSERT_TRUE(other.Execute("rollback"));
  }
  // (b) a transaction is open on this process's own connection.
  {
    // Leaving this scope ends the uncommitted transaction, after which CanLockDatabase succeeds.
    sql::Transaction transaction(Db());
    ASSERT_TRUE(transaction.Begin());
    ContactWithData added = Person(u"N", u"n", u"2");
    EXPECT_EQ(0, store.AddContact(&added));
    EXPECT_FALSE(store.DeleteContact(id));
    EXPECT_EQ(1, PhoneItems());
  }
  EXPECT_TRUE(store.CanLockDatabase());
  ContactWithData back;
  ASSERT_TRUE(store.GetContactById(id, &back));
  // The refused update left the stored first name unchanged.
  EXPECT_EQ(u"k", back.first_name_);
  // A store made for a synchronisation does not probe.
  ContactManagerSqlite sync_store(false, true);
  sql::Transaction transaction(Db());
  ASSERT_TRUE(transaction.Begin());
  ContactWithData added = Person(u"S", u"s", u"3");
  EXPECT_NE(0, sync_store.AddContact(&added));
}

// The stored values contain quotes and an SQL fragment. Look-ups must match them exactly, never as
// SQL and never by part of the string.
TEST_F(ContactStoreTest, LookUpsBindTheirValues) {
  ContactManagerSqlite store(false, true);
  ContactWithData quoted = Person(u"O'", u"Brien\"", u"1' OR '1'='1");
  ASSERT_NE(0, store.AddContact(&quoted));
  ContactWithData plain = Person(u"李", u"四", u"139 0000");
  ASSERT_NE(0, store.AddContact(&plain));

  ContactWithData found;
  ASSERT_TRUE(store.FindContactByPhone(u"1' OR '1'='1", &found));
  EXPECT_EQ(u"O'Brien\"", found.GetDisplayName());
  ContactWithData none;
  // "1" does not match "1' OR '1'='1": only the whole value counts.
  EXPECT_FALSE(store.FindContactByPhone(u"1", &none));
  // Spaces are not stripped: "1390000" does not find "139 0000".
  EXPECT_FALSE(store.FindContactByPhone(u"1390000", &none));
  ContactWithData by_both;
  ASSERT_TRUE(store.FindContactByNameAndPhone(u"O'Brien\"", u"1' OR '1'='1", &by_both));
  EXPECT_EQ(quoted.contact_id_, by_both.contact_id_);
  // Name and phone must belong to the same contact; mixing one contact's name with the other's
  // phone finds nothing.
  EXPECT_FALSE(store.FindContactByNameAndPhone(u"李四", u"1' OR '1'='1", &none));
  EXPECT_FALSE(store.FindContactByNameAndPhone(u"O'Brien\"", u"139 0000", &none));
}

TEST_F(ContactStoreTest, ListsRangesAndTheEnumeration) {
  ContactManagerSqlite store(false, true);
  std::vector<int64_t> ids;
  // Names n00 to n24; the zero padding makes text order match numeric order.
  for (int i = 0; i < 25; ++i) {
    std::u16string name = UTF8ToWide("n" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    ContactWithData contact = Person(u"", name.c_str(), u"");
    ids.push_back(store.AddContact(&contact));
  }
  ASSERT_TRUE(store.DeleteContact(ids[24]));
  // The count leaves out the soft-deleted contact.
  EXPECT_EQ(24, store.GetContactCount());

  std::vector<Contact> list;
  // A range of 10 to 20 yields ten contacts starting at n10. The empty range 20 to 20 and the
  // inverted range 20 to 10 each return all 24.
  ASSERT_TRUE(store.GetContactRange(10, 20, &list));
  ASSERT_EQ(10u, list.size());
  EXPECT_EQ(u"n10", list[0].first_name_);
  ASSERT_TRUE(store.GetContactRange(20, 20, &list));
  EXPECT_EQ(24u, list.size());
  ASSERT_TRUE(store.GetContactRange(20, 10, &list));
  EXPECT_EQ(24u, list.size());
  ASSERT_TRUE(store.GetContactList(&list));
  EXPECT_EQ(24u, list.size());

  ASSERT_TRUE(store.StarContact(ids[3]));
  ASSERT_TRUE(store.IncreaseVisitCount(ids[7], 5));
  ASSERT_TRUE(store.IncreaseVisitCount(ids[5], 2));
  ASSERT_TRUE(store.GetStarredContacts(&list));
  ASSERT_EQ(1u, list.size());
  EXPECT_TRUE(list[0].starred_);
  // Ordered by visit count, highest first, and cut to the limit: ids[7] with 5 visits comes before
  // ids[5] with 2.
  ASSERT_TRUE(store.GetFrequentContacts(&list, 2));
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(ids[7], list[0].contact_id_);
  EXPECT_EQ(ids[5], list[1].contact_id_);

  int walked = 0;
  ContactWithData contact;
  // BeginEnumeration fills the first contact and EnumerateNext each following one. The contact is
  // reset every pass so no fields carry over.
  for (bool more = store.BeginEnumeration(&contact); more; more = store.EnumerateNext(&contact)) {
    ++walked;
    contact = ContactWithData();
  }
  EXPECT_EQ(24, walked);
  // Once the enumeration is exhausted, further calls keep returning false.
  EXPECT_FALSE(store.EnumerateNext(&contact));

  std::vector<PhoneLink> links;
  ASSERT_TRUE(store.GetPhoneLinks(&links));
  // One phone link for each of the 24 contacts not deleted.
  EXPECT_EQ(24u, links.size());
}

TEST_F(ContactStoreTest, RowsReadTheAssistantAndPlaceholderAvatars) {
  ContactManagerSqlite store(false, true);
  ImageManager images;
  ContactWithData assistant = Person(u"", u"helper", u"");
  assistant.server_cid_ = 1;
  assistant.uid_ = 5;
  // Given server_cid 1 and uid 5, the contact reads back with the profile's assistant uid instead
  // of 5.
  int64_t id = store.AddContact(&assistant);
  // InsertImageUrl returns the new image id, and UpdateImageBitmap stores a 1x1 bitmap under it.
  int64_t pixel = images.InsertImageUrl(u"http://img.example/1/1.jpg", true);
  ASSERT_TRUE(images.UpdateImageBitmap(pixel, SolidBitmap(1, 1, SK_ColorWHITE), true));
  ASSERT_TRUE(store.SetAvatarId(id, pixel));
  ContactWithData back;
  ASSERT_TRUE(store.GetContactById(id, &back));
  EXPECT_EQ(Profile::GetAssistantUid(), back.uid_);
  // That 1x1 bitmap reads back as a null avatar while the URL is kept.
  EXPECT_TRUE(back.avatar_.isNull());
  EXPECT_EQ(u"http://img.example/1/1.jpg", back.avatar_url_);

  ContactWithData pictured = Person(u"", u"p", u"");
  pictured.avatar_ = SolidBitmap(100, 100, SK_ColorRED);
  pictured.avatar_changed_ = true;
  int64_t pictured_id = store.AddContact(&pictured);
  ContactWithData read;
  ASSERT_TRUE(store.GetContactById(pictured_id, &read));
  // A 100-pixel-wide avatar reads back 35 pixels wide.
  EXPECT_EQ(35, read.avatar_.width());
}

TEST_F(ContactStoreTest, CustomizedLabelsAndTheirRemoval) {
  ContactManagerSqlite store(false, true);
  Profile* profile = Profile::GetInstance();
  // The raw setting has spaces and a trailing separator.
  profile->SetString(profile_key::CUSTOMIZED_LABEL, u" a ;b;");
  std::vector<std::u16string> labels = {u"kept"};
  ASSERT_TRUE(store.GetCustomizedLabels(&labels));
  // Labels are appended after what the vector already holds; each part is trimmed, and the
  // trailing ';' gives an empty label.
  EXPECT_EQ(std::vector<std::u16string>({u"kept", u"a", u"b", u""}), labels);
  EXPECT_FALSE(store.AddCustomizedLabel(u""));
  ASSERT_TRUE(store.AddCustomizedLabel(u"wife's"));
  // Adding appends ";wife's" to the raw string without tidying the existing text.
  EXPECT_EQ(u" a ;b;;wife's", profile->GetString(profile_key::CUSTOMIZED_LABEL));

  ContactWithData contact = Person(u"", u"x", u"");
  contact.AddTel(MakeItem(ContactData::TEL, u"wife's", u"1"));
  contact.AddEmail(MakeItem(ContactData::EMAIL, u"wife's", u"e"));
  contact.AddUrl(MakeItem(ContactData::URL, u"wife's", u"u"));
  contact.AddTel(MakeItem(ContactData::TEL, u"b", u"2"));
  store.AddContact(&contact);
  store.RemoveCustomizedLabel(u"wife's");
  // Removal rewrites the whole setting trimmed, and resets items that used the label: phone to
  // "cell", email to "internet", URL to empty.
  EXPECT_EQ(u"a;b;", profile->GetString(profile_key::CUSTOMIZED_LABEL));
  EXPECT_EQ(1, Number("SELECT label='cell' FROM data WHERE value='1'"));
  EXPECT_EQ(1, Number("SELECT label='internet' FROM data WHERE value='e'"));
  EXPECT_EQ(1, Number("SELECT label='' FROM data WHERE value='u'"));
  // Removing an unknown label leaves the setting unchanged and leaves other items' labels, such as
  // "b", untouched.
  store.RemoveCustomizedLabel(u"missing");
  EXPECT_EQ(u"a;b;", profile->GetString(profile_key::CUSTOMIZED_LABEL));
  EXPECT_EQ(1, Number("SELECT label='b' FROM data WHERE value='2'"));
}

TEST_F(ContactStoreTest, AddedLabelsAreOfferedAndRemovedAsAdded) {
  // Any label containing ';', escaped or not, is refused; commas and non-ASCII text are accepted.
  struct Case {
    std::u16string label;
    bool accepted;
  } cases[] = {
      {u"school", true},       {u"老家", true},         {u"a;b", false},
      {u";", false},           {u"trailing;", false},   {u";leading", false},
      {u"a,b", true},          {u"x\\;y", false},
  };
  ContactManagerSqlite store(false, true);
  Profile* profile = Profile::GetInstance();
  // An empty setting offers no labels at all, not one empty label.
  profile->SetString(profile_key::CUSTOMIZED_LABEL, u"");
  std::vector<std::u16string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.label));
    EXPECT_EQ(c.accepted, store.AddCustomizedLabel(c.label));
    if (c.accepted) expected.push_back(c.label);
    std::vector<std::u16string> offered;
    ASSERT_TRUE(store.GetCustomizedLabels(&offered));
    EXPECT_EQ(expected, offered);
  }
  // Each comes off again alone, the others staying as they were.
  for (const Case& c : cases) {
    if (!c.accepted) continue;
    SCOPED_TRACE(WideToUTF8(c.label));
    store.RemoveCustomizedLabel(c.label);
    expected.erase(expected.begin());
    std::vector<std::u16string> offered;
    ASSERT_TRUE(store.GetCustomizedLabels(&offered));
    EXPECT_EQ(expected, offered);
  }
  // Removing every label leaves the setting empty.
  EXPECT_EQ(u"", profile->GetString(profile_key::CUSTOMIZED_LABEL));
}

// A synchronisation thread joins and leaves the observers while the other
// thread's writes notify them: every notice still reaches the observers
// that stay, and nothing is walked while it changes.
TEST_F(ContactStoreTest, ObserversJoinAndLeaveWhileAnotherThreadWrites) {
  Recorder stays;
  const int kWrites = 200;
  // kWrites is a constant that is not odr-used here, so the lambda can read it without capturing.
  std::thread writer([] {
    for (int i = 0; i < kWrites; ++i) ContactManagerSqlite::NotifyContactVisited(i);
  });
  for (int i = 0; i < kWrites; ++i) {
    // Each pass adds an observer and removes it again while the writer thread is notifying.
    Recorder passing;
    ContactManagerSqlite::NotifyContactVisited(-1);
  }
  writer.join();
  int from_writer = 0;
  // Stays gets the 200 writer notices with ids 0 to 199 plus one "visited -1" for each of the 200
  // passes, 400 in all.
  for (const std::string& notice : stays.notices) from_writer += notice != "visited -1";
  EXPECT_EQ(kWrites, from_writer);
  EXPECT_EQ(2u * kWrites, stays.notices.size());
}

}  // namespace
}  // namespace contact
