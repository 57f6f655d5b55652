/*
 * Exercises ContactManager's in-memory contact cache: numbered search sessions that match names by
 * their romanised spelling and, for longer digit patterns, phone numbers; sessions and cache
 * listeners that follow writes made through ContactManagerSqlite; look-ups answered from the
 * cache; and uids taken from the user cache and from the service. Writes reach the cache only
 * while a ScopedObserving is alive, so tests that write after searching create one first. SetUp
 * and TearDown reset the cache so no contact or session outlives its test. The last test writes on
 * one thread while another reads, and checks that notices are applied on the observing thread.
 */
#include "contact/contact_manager.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "contact/contact_test_util.h"
#include "contact/service_test_fixture.h"
#include "contact/wuzo_user_manager.h"
#include "fake_service/contact_endpoints.h"
#include "platform/phone/contact_store.h"

namespace contact {
namespace {

using contact_testing::Person;

// Keeps the cache observing the store for one test; with no loop on the
// thread, notices are applied where they arrive.
class ScopedObserving {
 public:
  // Observation starts here and stops in the destructor, so each test that declares one sees store
  // changes only within its own scope.
  ScopedObserving() { ContactManager::StartObservingStore(); }
  ~ScopedObserving() { ContactManager::StopObservingStore(); }
};

// Counts the calls of one session's listener and the threads they came on.
class CountingListener : public SearchListener {
 public:
  // Compared with the thread that constructed the listener, so calls_elsewhere counts only calls
  // made off the test thread.
  void OnSearchChanged() override {
    ++calls;
    if (std::this_thread::get_id() != home) ++calls_elsewhere;
  }
  std::thread::id home = std::this_thread::get_id();
  int calls = 0;
  int calls_elsewhere = 0;
};

// Posted by the writer thread after its last write; the final checks rely on Run returning only
// once the writes' notices have been handled.
class QuitTask : public base::Task {
 public:
  explicit QuitTask(base::MessageLoop* loop) : loop_(loop) {}
  void Run() override { loop_->Quit(); }

 private:
  base::MessageLoop* loop_;
};

class ContactCacheTest : public ServiceTest {
 protected:
  // Clears injected phone faults and empties the cache before each test, and TearDown empties it
  // again, so contacts and sessions never carry over between tests.
  void SetUp() override {
    ServiceTest::SetUp();
    platform::ClearPhoneContactFaults();
    ContactManager::ResetCacheForTesting();
  }
  void TearDown() override {
    ContactManager::ResetCacheForTesting();
    ServiceTest::TearDown();
  }

  // Adds a contact through a store without the phone, as a row of its own.
  static int64_t Add(const char16_t* last, const char16_t* first, const char16_t* mobile) {
    ContactWithData contact = Person(last, first, mobile);
    return ContactManagerSqlite(false, true).AddContact(&contact);
  }

  // The five contacts most tests search.
  static void AddFive() {
    Add(u"张", u"三", u"13800001111");
    Add(u"李", u"四", u"13912345678");
    Add(u"王", u"五", u"");
    Add(u"张", u"伟", u"13800002222");
    Add(u"赵", u"六", u"021555");
  }

  // "name|match text|highlight" of every hit of `id`.
  static std::vector<std::string> Hits(int id) {
    ContactManager manager;
    std::vector<SearchResultItem> items;
    manager.GetSearchResults(id, 0, 1000, &items);
    std::vector<std::string> out;
    for (const SearchResultItem& item : items) {
      out.push_back(WideToUTF8(item.contact.GetDisplayName()) + "|" +
                    WideToUTF8(item.match_text) + "|" + WideToUTF8(item.highlight));
    }
    return out;
  }

  // The whole list in name order; the expected orders follow the romanised names, e.g. Li, Wang,
  // Zhang Ming, Zhang San, Zhang Wei, Zhao Liu, and Zhou last.
  static std::vector<std::string> Names() {
    ContactManager manager;
    std::vector<Contact> list;
    manager.GetContactList(&list);
    std::vector<std::string> names;
    for (const Contact& contact : list) names.push_back(WideToUTF8(contact.GetDisplayName()));
    return names;
  }
};

TEST_F(ContactCacheTest, SearchesMatchNamesAndOnlyLongerPatternsMatchNumbers) {
  AddFive();
  const struct {
    const char16_t* pattern;
    int match_numbers;
    std::vector<std::string> hits;
  } cases[] = {
      {u"",
       1,
       {"李四|13912345678|", "王五||", "张三|13800001111|", "张伟|13800002222|",
        "赵六|021555|"}},
      {u"zs", 1, {"张三|Zhang San|Z?????S??"}},
      {u"zhang", 0, {"张三|Zhang San|ZHANG????", "张伟|Zhang Wei|ZHANG????"}},
      {u"w", 0, {"王五|Wang Wu|W??????", "张伟|Zhang Wei|??????W??"}},
      {u"138", 1, {"张三|13800001111|138????????", "张伟|13800002222|138????????"}},
      {u"138", 0, {}},
      {u"1", 1, {}},
      {u"555", 1, {"赵六|021555|???555"}},
      {u"xyz", 1, {}},
  };
  ContactManager manager;
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.pattern) + " numbers " + std::to_string(c.match_numbers));
    // An id of 0 means no session was made.
    int id = manager.CreateSearch(c.pattern, c.match_numbers, nullptr);
    ASSERT_NE(0, id);
    EXPECT_EQ(c.hits, Hits(id));
    EXPECT_EQ(static_cast<int>(c.hits.size()), manager.GetSearchResultCount(id));
    manager.FreeSearch(id);
  }
}

// Sessions take ids 1 to kMaxSearches in order and one more gives 0. Freeing 5 and 9 then creating
// gives 5, the lowest free id. A freed id answers false and a count of 0, as do a negative start
// and an empty range such as [3, 3).
TEST_F(ContactCacheTest, SessionIdsRunOutAndTheLowestFreeIsReused) {
  ContactManager manager;
  for (int i = 1; i <= ContactManager::kMaxSearches; ++i)
    ASSERT_EQ(i, manager.CreateSearch(u"", 0, nullptr));
  EXPECT_EQ(0, manager.CreateSearch(u"", 0, nullptr));
  manager.FreeSearch(5);
  manager.FreeSearch(9);
  EXPECT_EQ(5, manager.CreateSearch(u"a", 0, nullptr));
  std::vector<SearchResultItem> items;
  EXPECT_FALSE(manager.GetSearchResults(9, 0, 10, &items));
  EXPECT_EQ(0, manager.GetSearchResultCount(9));
  EXPECT_FALSE(manager.GetSearchResults(5, -1, 10, &items));
  EXPECT_FALSE(manager.GetSearchResults(5, 3, 3, &items));
  for (int i = 1; i <= ContactManager::kMaxSearches; ++i) manager.FreeSearch(i);
}

// A session's listener is called once for each change to its hits. Adding 张明 calls zhang and
// everyone once each; renaming it to 周明 is a removal and an add, so zhang goes 1 to 2 (removal
// only) and everyone 1 to 3; deleting it leaves zhang at 2 and takes everyone to 4. nobody,
// searching "qqq", is never called.
TEST_F(ContactCacheTest, SessionsFollowAddsUpdatesAndDeletes) {
  ScopedObserving observing;
  AddFive();
  ContactManager manager;
  CountingListener zhang, everyone, nobody;
  const int zhang_id = manager.CreateSearch(u"zhang", 0, &zhang);
  const int all_id = manager.CreateSearch(u"", 0, &everyone);
  const int none_id = manager.CreateSearch(u"qqq", 0, &nobody);

  const int64_t zhang_ming = Add(u"张", u"明", u"13000000000");
  EXPECT_EQ(std::vector<std::string>({"李四", "王五", "张明", "张三", "张伟", "赵六"}), Names());
  EXPECT_EQ(std::vector<std::string>({"张明|Zhang Ming|ZHANG?????", "张三|Zhang San|ZHANG????",
                                      "张伟|Zhang Wei|ZHANG????"}),
            Hits(zhang_id));
  EXPECT_EQ(1, zhang.calls);
  EXPECT_EQ(1, everyone.calls);

  // An update is a removal and an add: renamed, it leaves the zhang session.
  ContactWithData renamed;
  ASSERT_TRUE(manager.GetContactById(zhang_ming, &renamed));
  renamed.last_name_ = u"周";
  ASSERT_TRUE(ContactManagerSqlite(false, true).UpdateContact(&renamed));
  EXPECT_EQ(2, zhang.calls);
  EXPECT_EQ(3, everyone.calls);
  EXPECT_EQ(2u, Hits(zhang_id).size());
  EXPECT_EQ(std::vector<std::string>({"李四", "王五", "张三", "张伟", "赵六", "周明"}), Names());

  ASSERT_TRUE(ContactManagerSqlite(false, true).DeleteContact(zhang_ming));
  EXPECT_EQ(2, zhang.calls);
  EXPECT_EQ(4, everyone.calls);
  EXPECT_EQ(5u, Hits(all_id).size());
  EXPECT_EQ(0, nobody.calls);
  EXPECT_TRUE(Hits(none_id).empty());
  for (int id : {zhang_id, all_id, none_id}) manager.FreeSearch(id);
}

// Searches `pattern` as the next keystroke of a search box, then again
// with nothing to follow on from; the two must agree. Returns the hits.
std::vector<std::string> Keystroke(const std::u16string& pattern, int numbers,
                                   std::vector<std::string> (*hits)(int)) {
  // The first session may follow on from the pattern searched just before; freeing a session on a
  // pattern nothing here starts with makes the next search try every contact, and both answers
  // must agree.
  ContactManager manager;
  const int typed = manager.CreateSearch(pattern, numbers, nullptr);
  const std::vector<std::string> found = hits(typed);
  manager.FreeSearch(typed);
  // No pattern typed here starts with this one, so the next search tries
  // every contact.
  manager.FreeSearch(manager.CreateSearch(u"\u2603", numbers, nullptr));
  const int fresh = manager.CreateSearch(pattern, numbers, nullptr);
  EXPECT_EQ(hits(fresh), found) << "after typing " << WideToUTF8(pattern);
  manager.FreeSearch(fresh);
  return found;
}

// Each type() is one keystroke checked against a fresh search. "zh" and "zha" also catch 赵六 (Zhao
// Liu), which "zhang" drops. After 张三 is renamed 周三, "zhang" gives only 张飞 and 张伟. "138" finds 3
// numbers, 13800001111, 13800002222 and 13800003333, and after 张伟 is deleted "1380" finds two. The
// fuzzy setting is saved first and restored at the end.
TEST_F(ContactCacheTest, TypingFollowsOnFromTheLastKeystrokeAsAFreshSearchWould) {
  ScopedObserving observing;
  AddFive();
  ContactManager manager;
  const bool was_fuzzy = Profile::IsFuzzySearch();
  Profile::SetFuzzySearch(0);
  auto type = [](const char16_t* pattern) { return Keystroke(pattern, 1, &Hits); };

  type(u"z");
  EXPECT_EQ(std::vector<std::string>({"张三|Zhang San|ZH???????", "张伟|Zhang Wei|ZH???????",
                                      "赵六|Zhao Liu|ZH??????"}),
            type(u"zh"));
  // Added between two keystrokes: the last one never saw it.
  Add(u"张", u"飞", u"13800003333");
  EXPECT_EQ(std::vector<std::string>({"张飞|Zhang Fei|ZHA??????", "张三|Zhang San|ZHA??????",
                                      "张伟|Zhang Wei|ZHA??????", "赵六|Zhao Liu|ZHA?????"}),
            type(u"zha"));
  type(u"zhan");
  // Renamed away between two keystrokes: it must not stay.
  ContactWithData renamed;
  ASSERT_TRUE(manager.FindContactByPhone(u"13800001111", &renamed));
  renamed.last_name_ = u"周";
  ASSERT_TRUE(ContactManagerSqlite(false, true).UpdateContact(&renamed));
  EXPECT_EQ(std::vector<std::string>({"张飞|Zhang Fei|ZHANG????", "张伟|Zhang Wei|ZHANG????"}),
            type(u"zhang"));
  type(u"zhan");                                // a character deleted
  EXPECT_TRUE(type(u"zan").empty());            // one edited in the middle
  // Fuzzy matching turned on between two keystrokes reads z as zh.
  Profile::SetFuzzySearch(1);
  EXPECT_EQ(std::vector<std::string>({"张飞|Zhang Fei|ZHANG????", "张伟|Zhang Wei|ZHANG????"}),
            type(u"zang"));
  Profile::SetFuzzySearch(0);
  EXPECT_TRUE(type(u"zang").empty());

  // Numbers narrow the same way, and a deleted contact leaves.
  type(u"13");
  EXPECT_EQ(3u, type(u"138").size());
  ContactWithData wei;
  ASSERT_TRUE(manager.FindContactByPhone(u"13800002222", &wei));
  ASSERT_TRUE(ContactManagerSqlite(false, true).DeleteContact(wei.contact_id_));
  EXPECT_EQ(std::vector<std::string>(
                {"张飞|13800003333|1380???????", "周三|13800001111|1380???????"}),
            type(u"1380"));
  type(u"13");
  // Typed letters after digits: numbers and names both tried again.
  EXPECT_TRUE(type(u"13z").empty());
  Profile::SetFuzzySearch(was_fuzzy);
}

// Writes down what the cache's listener list is told: "+id" or "-id".
class CacheChanges : public ContactStoreObserver {
 public:
  void OnContactAdded(int64_t id) override { seen.push_back("+" + std::to_string(id)); }
  void OnContactUpdated(int64_t id) override { seen.push_back("~" + std::to_string(id)); }
  void OnContactDeleted(int64_t id) override { seen.push_back("-" + std::to_string(id)); }
  void OnContactVisited(int64_t id) override { seen.push_back("v" + std::to_string(id)); }
  std::vector<std::string> seen;
};

// The update reaches the cache's listeners as a removal and an add, the visit-count increase adds
// no entry, so the four calls give +, -, +, -. Once removed, the listener misses the add of 李四 and
// stays at four entries.
TEST_F(ContactCacheTest, CacheListenersHearWhatTheCacheTakesInAndDrops) {
  ScopedObserving observing;
  CacheChanges changes;
  ContactManager::AddCacheListener(&changes);
  const int64_t id = Add(u"张", u"三", u"138");
  const std::string n = std::to_string(id);
  ContactWithData contact;
  ASSERT_TRUE(ContactManager().GetContactById(id, &contact));
  contact.first_name_ = u"山";
  ASSERT_TRUE(ContactManagerSqlite(false, true).UpdateContact(&contact));
  ASSERT_TRUE(ContactManagerSqlite(false, true).IncreaseVisitCount(id, 1));
  ASSERT_TRUE(ContactManagerSqlite(false, true).DeleteContact(id));
  EXPECT_EQ(std::vector<std::string>({"+" + n, "-" + n, "+" + n, "-" + n}), changes.seen);

  ContactManager::RemoveCacheListener(&changes);
  Add(u"李", u"四", u"139");
  EXPECT_EQ(4u, changes.seen.size());
}

// Only the whole number matches, not one digit short, and the cache's copy carries the contact's
// one item. With five contacts in name order, [3, max) gives indices 3 and 4, 张伟 and 赵六; a start
// of 7, past the end, fails and leaves the page empty, and so does the empty range [2, 2).
TEST_F(ContactCacheTest, LookUpsComeFromTheCache) {
  AddFive();
  ContactManager manager;
  ContactWithData found;
  EXPECT_TRUE(manager.FindContactByPhone(u"13912345678", &found));
  EXPECT_EQ(u"李四", found.GetDisplayName());
  ASSERT_EQ(1u, found.data_.size());
  EXPECT_FALSE(manager.FindContactByPhone(u"1391234567", &found));
  // Either the name or the number will do.
  EXPECT_TRUE(manager.FindContactByNameAndPhone(u"王五", u"000", &found));
  EXPECT_EQ(u"王五", found.GetDisplayName());
  EXPECT_TRUE(manager.FindContactByNameAndPhone(u"nobody", u"021555", &found));
  EXPECT_EQ(u"赵六", found.GetDisplayName());
  EXPECT_EQ(5, manager.GetContactCount());

  std::vector<Contact> page;
  EXPECT_TRUE(manager.GetContactRange(3, 4294967295u, &page));
  ASSERT_EQ(2u, page.size());
  EXPECT_EQ(u"张伟", page[0].GetDisplayName());
  EXPECT_FALSE(manager.GetContactRange(7, 9, &page));
  EXPECT_TRUE(page.empty());
  EXPECT_FALSE(manager.GetContactRange(2, 2, &page));
  std::vector<ContactWithData> all;
  ASSERT_TRUE(manager.GetAllContacts(&all));
  EXPECT_EQ(5u, all.size());
}

// Uid 700 is saved only to the user cache, so the contact built from it has realname as its first
// name, no last name, contact_id 0 and avatar_url_changed_ set. Uid 701, unknown, and uid 0 both
// fail.
TEST_F(ContactCacheTest, AUidOnlyTheUserCacheKnowsGivesThatUser) {
  WuzoUser stranger;
  stranger.uid = 700;
  stranger.realname = u"O'Brien";
  stranger.avatar_url = u"http://img.example/700.jpg";
  ASSERT_TRUE(WuzoUserManager().SaveUser(stranger));
  ContactManager manager;
  ContactWithData contact;
  ASSERT_TRUE(manager.GetContactByUid(700, &contact));
  EXPECT_EQ(u"O'Brien", contact.first_name_);
  EXPECT_EQ(u"", contact.last_name_);
  EXPECT_EQ(0, contact.contact_id_);
  EXPECT_TRUE(contact.avatar_url_changed_);
  EXPECT_FALSE(manager.GetContactByUid(701, &contact));
  EXPECT_FALSE(manager.GetContactByUid(0, &contact));
}

// The fake service knows 李四's number as uid 9001. Contacts are posted to contact/create_at.json in
// name order, each with its numbers as an array, empty for 王五. A reply of 500 is no failure and
// changes no uid, so one row still has one; a 200 reply cut mid-body fails, as does an empty
// contact list.
TEST_F(ContactCacheTest, ServiceUidsAreRecordedAndTheCacheFollows) {
  fake_service::ContactEndpoints endpoints;
  endpoints.Install(service_.get());
  endpoints.AddUser("13912345678", 9001);
  ScopedObserving observing;
  AddFive();
  ContactManager manager;
  std::vector<ContactWithData> all;
  ASSERT_TRUE(manager.GetAllContacts(&all));
  ASSERT_TRUE(manager.GetContactUIDFromWEB(all));
  ContactWithData li;
  ASSERT_TRUE(manager.GetContactByUid(9001, &li));
  EXPECT_EQ(u"李四", li.GetDisplayName());
  nlohmann::json body = nlohmann::json::parse(service_->RequestsTo("contact/create_at.json")[0].body);
  EXPECT_EQ((nlohmann::json{{"mobile", {"13912345678"}}, {"name", "李四"}}), body[0]);
  EXPECT_EQ((nlohmann::json{{"mobile", nlohmann::json::array()}, {"name", "王五"}}), body[1]);

  // Another status changes nothing and is no failure; a cut transfer is.
  service_->SetReplies("contact/create_at.json",
                       {fake_service::Reply::Json(500, {{"error", "busy"}}),
                        fake_service::Reply::Json(200, nlohmann::json::array()).CutMidBody()});
  EXPECT_TRUE(manager.GetContactUIDFromWEB(all));
  EXPECT_EQ(1, Number("SELECT count(*) FROM contact WHERE uid<>0"));
  EXPECT_FALSE(manager.GetContactUIDFromWEB(all));
  EXPECT_FALSE(manager.GetContactUIDFromWEB({}));
}

// A synchronisation thread writes while another thread reads: the cache
// changes only on the thread that observes the store, and readers always
// see whole contacts.
TEST_F(ContactCacheTest, NoticesFromOtherThreadsAreAppliedOnTheObservingThread) {
  const int kWrites = 40;
  // The loop exists on the test thread before observation starts; notices from the writer thread
  // are then applied here when Run handles them, not on the writer.
  base::MessageLoop loop;
  ContactManager manager;
  CountingListener listener;
  const int all_id = manager.CreateSearch(u"", 1, &listener);
  std::unique_ptr<ScopedObserving> observing = std::make_unique<ScopedObserving>();

  std::atomic<bool> done(false);
  std::atomic<int> bad_reads(0);
  // Reads go on until the writer is joined and done is set, so they overlap every write.
  std::thread reader([&] {
    ContactManager reads;
    while (!done) {
      std::vector<SearchResultItem> items;
      reads.GetSearchResults(all_id, 0, 1000, &items);
      // A hit always agrees with the copy of its contact. (A contact read
      // between a write's row and its items may briefly have none.)
      for (const SearchResultItem& item : items) {
        const std::u16string first =
            item.contact.data_.empty() ? std::u16string() : item.contact.data_[0].value;
        if (item.match_text != first) ++bad_reads;
      }
      ContactWithData contact;
      // 1500000000 is the first written number, so this look-up runs against a contact the writer
      // may be adding.
      reads.FindContactByPhone(u"1500000000", &contact);
      reads.GetContactCount();
    }
  });
  // Numbers are "150000000" followed by i; every odd i also updates its contact, 20 updates in
  // all.
  std::thread writer([&] {
    ContactManagerSqlite store(false, true);
    for (int i = 0; i < kWrites; ++i) {
      ContactWithData contact =
          Person(u"李", UTF8ToWide(std::to_string(i)).c_str(),
                 UTF8ToWide("150000000" + std::to_string(i)).c_str());
      store.AddContact(&contact);
      if (i % 2) store.UpdateContact(&contact);
    }
    loop.PostTask(FROM_HERE, new QuitTask(&loop));
  });
  // Returns after the writer's QuitTask; the writer is joined before done is set so the reader
  // stops only after all writes.
  loop.Run();
  writer.join();
  done = true;
  reader.join();
  // Observation stops only after both threads are joined, so no notice is dropped.
  observing.reset();

  EXPECT_EQ(kWrites, manager.GetContactCount());
  EXPECT_EQ(kWrites, manager.GetSearchResultCount(all_id));
  EXPECT_EQ(0, bad_reads.load());
  std::vector<SearchResultItem> items;
  ASSERT_TRUE(manager.GetSearchResults(all_id, 0, kWrites, &items));
  for (const SearchResultItem& item : items) {
    ASSERT_EQ(1u, item.contact.data_.size());
    EXPECT_EQ(item.contact.data_[0].value, item.match_text);
  }
  // 40 adds at one call each plus 20 updates at two each (removal and add) make 80, i.e. kWrites +
  // kWrites.
  EXPECT_EQ(kWrites + kWrites, listener.calls);
  EXPECT_EQ(0, listener.calls_elsewhere);
  manager.FreeSearch(all_id);
}

}  // namespace
}  // namespace contact
