#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/sql/transaction.h"
#include "base/utf_string_conversions.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "contact/service_test_fixture.h"
#include "contact/sync_messages.h"
#include "fake_service/contact_endpoints.h"
#include "platform/kernel/debug_output.h"
#include "platform/phone/contact_store.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace contact {
namespace {

using contact_testing::Person;
using fake_service::Reply;

const int64_t kOwner = 42;

// What the progress window was sent: "stage:percent".
std::vector<std::string>* g_progress = nullptr;

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kMsgSyncProgress && g_progress) {
    g_progress->push_back(std::to_string(wparam) + ":" + std::to_string(lparam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

nlohmann::json ServiceCard(const std::string& name) {
  return {{"family_name", ""},
          {"given_name", name},
          {"tels", {{{"type", "CELL"}, {"value", "1390000" + std::to_string(name.size())}}}}};
}

// The fields of a result record, in record order.
std::vector<int> Counters(const SyncResultRecord& r) {
  return {r.fetched_new, r.fetched_changed, r.removed_locally, r.held_back,
          r.created,     r.updated,         r.deleted,         r.failed};
}

class ServerSyncTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    platform::ClearPhoneContactFaults();
    endpoints_ = std::make_unique<fake_service::ContactEndpoints>();
    endpoints_->Install(service_.get());
  }

  // One run with a store that writes to the phone, as the remote
  // synchronisation makes it.
  bool Sync(SyncResultRecord* result, HWND window = nullptr, bool with_phone = true) {
    mark_ = service_->Requests().size();
    *result = SyncResultRecord();
    return ContactManagerSqlite(with_phone, true).SyncWithServer(window, result);
  }

  // The requests of the last run, update paths shortened to "update".
  std::vector<std::string> RunRequests() const {
    std::vector<std::string> paths;
    std::vector<fake_service::RecordedRequest> all = service_->Requests();
    for (size_t i = mark_; i < all.size(); ++i) {
      const std::string& path = all[i].path;
      paths.push_back(path.rfind("contact/update/", 0) == 0 ? "update" : path);
    }
    return paths;
  }

  // "name:create update delete:server id" for every row, by name.
  static std::vector<std::string> LocalRows() {
    sql::Statement rows(ContactDb()->GetUniqueStatement(
        "SELECT first_name, create_state, update_state, delete_state, server_cid FROM contact "
        "ORDER BY first_name"));
    std::vector<std::string> out;
    while (rows.Step()) {
      out.push_back(rows.ColumnString(0) + ":" + std::to_string(rows.ColumnInt(1)) +
                    std::to_string(rows.ColumnInt(2)) + std::to_string(rows.ColumnInt(3)) + ":" +
                    (rows.ColumnInt64(4) ? "s" : "-"));
    }
    return out;
  }

  std::vector<std::string> ServiceNames() const {
    std::vector<std::string> names;
    for (const auto& entry : endpoints_->Contacts(kOwner))
      names.push_back(entry.second["given_name"].get<std::string>());
    std::sort(names.begin(), names.end());
    return names;
  }

  static int PhoneItems() {
    std::vector<int64_t> ids;
    EXPECT_TRUE(platform::PhoneContactIds(&ids));
    return static_cast<int>(ids.size());
  }

  static int64_t IdOf(const std::string& first_name) {
    sql::Statement row(
        ContactDb()->GetUniqueStatement("SELECT contact_id FROM contact WHERE first_name=?"));
    row.BindString(0, first_name);
    return row.Step() ? row.ColumnInt64(0) : 0;
  }

  // Starts a table case afresh: a new fixture, with `names` seeded at the
  // service and downloaded.
  std::map<std::string, int64_t> StartOverWith(const std::vector<std::string>& names) {
    TearDown();
    SetUp();
    return SeedSynced(names);
  }

  // Edits the note of `first_name`'s contact on the phone.
  static bool EditNote(const std::string& first_name) {
    ContactManagerSqlite phone(true, false);
    ContactWithData contact;
    if (!phone.GetContactById(IdOf(first_name), &contact)) return false;
    contact.note_ = u"edited";
    return phone.UpdateContact(&contact);
  }

  // Seeds the service with `names` and downloads them.
  std::map<std::string, int64_t> SeedSynced(const std::vector<std::string>& names,
                                            bool with_phone = true) {
    std::map<std::string, int64_t> ids;
    for (const std::string& name : names) ids[name] = endpoints_->AddContact(kOwner, ServiceCard(name));
    SyncResultRecord result;
    EXPECT_TRUE(Sync(&result, nullptr, with_phone));
    EXPECT_EQ(static_cast<int>(names.size()), result.fetched_new);
    return ids;
  }

  // How many requests of the last run went to `path`.
  size_t RunRequestsTo(const std::string& path) const {
    std::vector<std::string> paths = RunRequests();
    return static_cast<size_t>(std::count(paths.begin(), paths.end(), path));
  }

  // The phone_cid of every row, soft-deleted ones included.
  static std::set<int64_t> ClaimedPhoneItems() {
    sql::Statement rows(ContactDb()->GetUniqueStatement("SELECT phone_cid FROM contact"));
    std::set<int64_t> claimed;
    while (rows.Step()) claimed.insert(rows.ColumnInt64(0));
    return claimed;
  }

  // The first names the phone's items hold, sorted.
  static std::vector<std::string> PhoneNames() {
    std::vector<int64_t> records;
    EXPECT_TRUE(platform::PhoneContactIds(&records));
    std::vector<std::string> names;
    for (int64_t record : records) {
      std::vector<platform::PhoneContactProperty> properties;
      EXPECT_TRUE(platform::PhoneContactLoad(record, &properties));
      for (const auto& property : properties) {
        if (property.propid == 0x0082001F) names.push_back(WideToUTF8(property.text));
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::set<int64_t> PhoneItemIds() {
    std::vector<int64_t> records;
    EXPECT_TRUE(platform::PhoneContactIds(&records));
    std::set<int64_t> ids;
    for (int64_t record : records) ids.insert(platform::RecordOid(record));
    return ids;
  }

  // A run as Sync makes it, with the lines it logged.
  bool SyncLogging(SyncResultRecord* result, std::string* logged) {
    std::string* text = logged;
    platform::SetDebugOutputSink([text](const std::u16string& line) { *text += WideToUTF8(line); });
    const bool synced = Sync(result);
    platform::SetDebugOutputSink(nullptr);
    return synced;
  }

  // Starts afresh with A, B and C made on the phone and runs a sync whose
  // create batch is answered `first`: the run fails, the three uncertain.
  void SyncThreeWhoseCreateAnswerIsLost(const Reply& first) {
    TearDown();
    SetUp();
    ContactManagerSqlite phone(true, false);
    for (const char16_t* name : {u"A", u"B", u"C"}) {
      ContactWithData contact = Person(u"", name, u"139");
      ASSERT_NE(0, phone.AddContact(&contact));
    }
    service_->SetReplies("contact/create_batch.json", {first, Reply::FromHandler()});
    SyncResultRecord result;
    EXPECT_FALSE(Sync(&result));
  }

  std::unique_ptr<fake_service::ContactEndpoints> endpoints_;
  size_t mark_ = 0;
};

TEST_F(ServerSyncTest, ChangesOnBothSidesMeetAndASecondRunChangesNothing) {
  std::map<std::string, int64_t> ids =
      SeedSynced({"Ann", "Bob", "Dan", "Hal", "Gus", "Ivy"});
  ASSERT_EQ(6, PhoneItems());

  // The phone: two new contacts (one the service refuses), two edits (one
  // of a contact the service has dropped) and a deletion.
  ContactManagerSqlite phone(true, false);
  ContactWithData eve = Person(u"", u"Eve", u"13700000001");
  ContactWithData fay = Person(u"", u"Fay", u"13700000002");
  ASSERT_NE(0, phone.AddContact(&eve));
  ASSERT_NE(0, phone.AddContact(&fay));
  for (const char* name : {"Gus", "Ivy"}) ASSERT_TRUE(EditNote(name));
  ASSERT_TRUE(phone.DeleteContact(IdOf("Hal")));
  // The service: one changed, one new, two removed.
  ASSERT_TRUE(endpoints_->ChangeContact(kOwner, ids["Bob"], ServiceCard("Bob2")));
  endpoints_->AddContact(kOwner, ServiceCard("Cat"));
  ASSERT_TRUE(endpoints_->RemoveContact(kOwner, ids["Dan"]));
  ASSERT_TRUE(endpoints_->RemoveContact(kOwner, ids["Ivy"]));
  endpoints_->RefuseCreateNamed("Fay");

  std::vector<std::string> progress;
  g_progress = &progress;
  HWND window = contact_testing::MakeTestWindow(u"WuzoSyncProgressTest", ProgressProc);
  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result, window));
  g_progress = nullptr;
  DestroyWindow(window);

  // Before anything goes up, the service's list and the contact it has
  // that no row holds (Cat), which the download then needs not ask for.
  EXPECT_EQ(std::vector<std::string>({"contact.json", "contact/show_batch.json", "update",
                                      "update", "contact/create_batch.json",
                                      "contact/destroy_batch.json", "contact.json",
                                      "contact/show_batch.json"}),
            RunRequests());
  // new, changed, removed here, -, created (Eve and the dropped Ivy),
  // updated, deleted, refused (Fay).
  EXPECT_EQ(std::vector<int>({1, 1, 1, 0, 2, 1, 1, 1}), Counters(result));
  // Five to send, one more when the 409 turned Ivy into a create.
  EXPECT_EQ(std::vector<std::string>(
                {"2:20", "2:33", "2:50", "2:66", "2:83", "2:100", "3:0", "3:50"}),
            progress);
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob2:000:s", "Cat:000:s", "Eve:000:s",
                                      "Fay:100:-", "Gus:000:s", "Ivy:000:s"}),
            LocalRows());
  EXPECT_EQ(7, PhoneItems());
  EXPECT_EQ(std::vector<std::string>({"Ann", "Bob2", "Cat", "Eve", "Gus", "Ivy"}), ServiceNames());
  EXPECT_EQ("edited", endpoints_->Contacts(kOwner)[ids["Gus"]]["note"]);

  // Once the service takes Fay, she is sent; after that nothing moves.
  endpoints_->ClearFaults();
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(std::vector<std::string>({"contact.json", "contact/create_batch.json", "contact.json"}),
            RunRequests());
  EXPECT_EQ(std::vector<int>({0, 0, 0, 0, 1, 0, 0, 0}), Counters(result));
  const std::vector<std::string> settled = LocalRows();
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(std::vector<std::string>({"contact.json"}), RunRequests());
  EXPECT_EQ(std::vector<int>(8, 0), Counters(result));
  EXPECT_EQ(settled, LocalRows());
  EXPECT_EQ(7, PhoneItems());
}

TEST_F(ServerSyncTest, BatchesAreCutAtTheirLimits) {
  struct Case {
    const char* what;
    int creates;
    int deletes;
    std::vector<size_t> create_sizes;
    std::vector<size_t> delete_sizes;
  };
  const Case cases[] = {
      {"33 creates", 33, 0, {32, 1}, {}},
      {"201 deletes", 0, 201, {}, {100, 100, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ContactManagerSqlite store(false, true);
    std::vector<std::string> names;
    for (int i = 0; i < c.deletes; ++i) names.push_back("D" + std::to_string(i));
    SeedSynced(names, false);
    sql::Transaction edits(ContactDb());
    ASSERT_TRUE(edits.Begin());
    for (int i = 0; i < c.deletes; ++i) ASSERT_TRUE(store.DeleteContact(IdOf(names[i])));
    for (int i = 0; i < c.creates; ++i) {
      ContactWithData contact = Person(u"", UTF8ToWide("C" + std::to_string(i)).c_str(), u"");
      ASSERT_NE(0, store.AddContact(&contact));
    }
    ASSERT_TRUE(edits.Commit());
    SyncResultRecord result;
    mark_ = service_->Requests().size();
    ASSERT_TRUE(store.SyncWithServer(nullptr, &result));
    std::vector<size_t> create_sizes, delete_sizes;
    std::vector<fake_service::RecordedRequest> all = service_->Requests();
    for (size_t i = mark_; i < all.size(); ++i) {
      nlohmann::json body = nlohmann::json::parse(all[i].body, nullptr, false);
      if (all[i].path == "contact/create_batch.json") create_sizes.push_back(body["data"].size());
      if (all[i].path == "contact/destroy_batch.json") {
        std::string ids = body["ids"];
        delete_sizes.push_back(std::count(ids.begin(), ids.end(), ',') + 1);
      }
    }
    EXPECT_EQ(c.create_sizes, create_sizes);
    EXPECT_EQ(c.delete_sizes, delete_sizes);
    EXPECT_EQ(c.creates, result.created);
    EXPECT_EQ(c.deletes, result.deleted);
    EXPECT_EQ(c.creates, static_cast<int>(endpoints_->Contacts(kOwner).size()));
    EXPECT_EQ(c.creates, Number("SELECT count(*) FROM contact"));
  }
}

// The rows the table held whenever a download's progress was reported.
std::vector<int64_t>* g_rows_at_progress = nullptr;

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kMsgSyncProgress && wparam == 3 && g_rows_at_progress) {
    sql::Statement count(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
        "SELECT count(*) FROM contact"));
    g_rows_at_progress->push_back(count.Step() ? count.ColumnInt64(0) : -1);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST_F(ServerSyncTest, ALongDownloadIsStoredAFewPagesAtATime) {
  // 300 contacts come in 19 requests of at most 16; a short download is
  // stored a request's page at a time, a long one two pages at a time
  // here, every unit whole before its progress is reported.
  struct Case {
    int contacts;
    size_t unit;
  };
  for (const Case& c : {Case{40, 16}, Case{300, 32}}) {
    SCOPED_TRACE(c.contacts);
    TearDown();
    SetUp();
    for (int i = 0; i < c.contacts; ++i)
      endpoints_->AddContact(kOwner, ServiceCard("N" + std::to_string(i)));
    std::vector<int64_t> rows;
    g_rows_at_progress = &rows;
    HWND window = contact_testing::MakeTestWindow(u"WuzoSyncUnitTest", CountingProc);
    SyncResultRecord result;
    ASSERT_TRUE(Sync(&result, window));
    g_rows_at_progress = nullptr;
    DestroyWindow(window);
    EXPECT_EQ(c.contacts, result.fetched_new);
    EXPECT_EQ((c.contacts + 15) / 16, static_cast<int>(RunRequestsTo("contact/show_batch.json")));
    std::vector<int64_t> expected;
    for (int i = 0; i < c.contacts; ++i)
      expected.push_back(std::min<int64_t>(c.contacts, (i / c.unit + 1) * c.unit));
    EXPECT_EQ(expected, rows);
    EXPECT_EQ(c.contacts, PhoneItems());
  }
}

TEST_F(ServerSyncTest, ADownloadCutShortKeepsThePagesThatCame) {
  // 300 contacts stored two pages at a time; the service answers three
  // requests and fails the fourth: the third page is kept all the same.
  std::map<int64_t, std::string> names;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "N" + std::to_string(1000 + i);
    names[endpoints_->AddContact(kOwner, ServiceCard(name))] = name;
  }
  std::atomic<int> answered{0};
  service_->SetHandler("contact/show_batch.json", [&](const fake_service::RecordedRequest& request,
                                                      const fake_service::Account*) {
    if (++answered > 3) return Reply::Json(500, nlohmann::json::object());
    const std::map<int64_t, nlohmann::json> contacts = endpoints_->Contacts(kOwner);
    std::string ids = nlohmann::json::parse(request.body)["ids"];
    nlohmann::json reply = nlohmann::json::array();
    for (size_t start = 0; start < ids.size();) {
      size_t end = ids.find(',', start);
      if (end == std::string::npos) end = ids.size();
      reply.push_back(contacts.at(std::stoll(ids.substr(start, end - start))));
      start = end + 1;
    }
    return Reply::Json(200, reply);
  });
  SyncResultRecord result;
  EXPECT_FALSE(Sync(&result));
  EXPECT_EQ(48, Number("SELECT count(*) FROM contact"));
  EXPECT_EQ(48, PhoneItems());

  endpoints_->Install(service_.get());
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(252, result.fetched_new);
  std::vector<std::string> expected;
  for (const auto& entry : names) expected.push_back(entry.second + ":000:s");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, LocalRows());
  EXPECT_EQ(300, PhoneItems());
}

TEST_F(ServerSyncTest, AShortCreateReplyLeavesTheUnansweredToTheNextRun) {
  ContactManagerSqlite phone(true, false);
  for (const char16_t* name : {u"A", u"B", u"C"}) {
    ContactWithData contact = Person(u"", name, u"138");
    ASSERT_NE(0, phone.AddContact(&contact));
  }
  endpoints_->ShortenNextCreateReply(1);
  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(1, result.created);
  EXPECT_EQ(2, result.failed);
  // Unanswered: uncertain until the service's list shows them missing.
  EXPECT_EQ(std::vector<std::string>({"A:000:s", "B:200:-", "C:200:-"}), LocalRows());
  EXPECT_EQ(3, PhoneItems());

  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(std::vector<std::string>({"contact.json", "contact/create_batch.json", "contact.json"}),
            RunRequests());
  EXPECT_EQ(2, result.created);
  EXPECT_EQ(std::vector<std::string>({"A:000:s", "B:000:s", "C:000:s"}), LocalRows());
  EXPECT_EQ(std::vector<std::string>({"A", "B", "C"}), ServiceNames());
}

TEST_F(ServerSyncTest, AContactLeftOutOfTheDownloadIsNotStored) {
  std::map<std::string, int64_t> ids = SeedSynced({"Ann", "Bob"});
  ASSERT_TRUE(endpoints_->ChangeContact(kOwner, ids["Bob"], ServiceCard("Bob2")));
  const int64_t cat = endpoints_->AddContact(kOwner, ServiceCard("Cat"));
  endpoints_->HideFromDownload(ids["Bob"]);
  endpoints_->HideFromDownload(cat);
  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  // Bob keeps his fields and old stamp, so the next run asks again.
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob:000:s"}), LocalRows());
  EXPECT_EQ(2, PhoneItems());
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(1, result.fetched_new);
  EXPECT_EQ(1, result.fetched_changed);
}

TEST_F(ServerSyncTest, AnUnreadableServiceListRemovesNothing) {
  const struct {
    const char* what;
    Reply reply;
  } cases[] = {
      {"a 500", Reply::Json(500, {{"error", "busy"}})},
      {"a 400", Reply::Error("bad")},
      {"an element that is not an object", Reply::Json(200, {1, 2})},
      {"an element without its id",
       Reply::Json(200, nlohmann::json::array({nlohmann::json{{"modified_at", 5}}}))},
      {"an object, not a list", Reply::Json(200, {{"id", 5}})},
      {"a cut body", Reply::Json(200, nlohmann::json::array({nlohmann::json{{"id", 1}, {"modified_at", 2}}}))
                         .CutMidBody()},
  };
  SeedSynced({"Ann", "Bob"});
  const std::vector<std::string> before = LocalRows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service_->SetReplies("contact.json", {c.reply});
    SyncResultRecord result;
    EXPECT_FALSE(Sync(&result));
    EXPECT_EQ(0, result.removed_locally);
    EXPECT_EQ(before, LocalRows());
    EXPECT_EQ(2, PhoneItems());
  }
  service_->SetReplies("contact.json", {});
  SyncResultRecord result;
  EXPECT_TRUE(Sync(&result));
  EXPECT_EQ(before, LocalRows());
}

TEST_F(ServerSyncTest, AListWithoutMostOfTheServicesContactsRemovesNothing) {
  const std::vector<std::string> names = {"Ann", "Bob", "Cat", "Dan", "Eve", "Fay"};
  struct Case {
    const char* what;
    size_t kept;     // the list holds the first `kept` of the six
    int strangers;   // and this many ids no row has
    bool refused;
  };
  const Case cases[] = {
      {"an empty list", 0, 0, true},
      {"two of the six", 2, 0, true},
      {"three others instead of the six", 0, 3, true},
      {"three of the six", 3, 0, false},
      {"five of the six", 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int64_t> ids = StartOverWith(names);
    std::map<int64_t, nlohmann::json> on_service = endpoints_->Contacts(kOwner);
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < c.kept; ++i) {
      const int64_t id = ids[names[i]];
      list.push_back({{"id", id}, {"modified_at", on_service[id]["modified_at"]}});
    }
    for (int i = 0; i < c.strangers; ++i) list.push_back({{"id", 9000 + i}, {"modified_at", 1}});
    service_->SetReplies("contact.json", {Reply::Json(200, list)});
    const std::vector<std::string> before = LocalRows();

    SyncResultRecord result;
    std::string logged;
    // The rest of the run goes on: only the removals wait.
    EXPECT_TRUE(SyncLogging(&result, &logged));
    const size_t missing = names.size() - c.kept;
    const size_t removed = c.refused ? 0 : missing;
    EXPECT_EQ(static_cast<int>(removed), result.removed_locally);
    EXPECT_EQ(c.refused ? static_cast<int>(missing) : 0, result.held_back);
    // The strangers are asked for; the service has none of them.
    EXPECT_EQ(c.strangers, result.fetched_new);
    EXPECT_EQ(names.size() - removed, LocalRows().size());
    EXPECT_EQ(static_cast<int>(names.size() - removed), PhoneItems());
    if (!c.refused) continue;
    EXPECT_EQ(before, LocalRows());
    EXPECT_NE(std::string::npos, logged.find("held back")) << logged;
    // The service's true list next: what was held back stays, and is
    // forgotten, so the same gutted list later is again seen once.
    service_->SetReplies("contact.json", {});
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(0, result.removed_locally);
    EXPECT_EQ(0, result.held_back);
    service_->SetReplies("contact.json", {Reply::Json(200, list)});
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(0, result.removed_locally);
    EXPECT_EQ(static_cast<int>(missing), result.held_back);
    EXPECT_EQ(before, LocalRows());
  }
}

// Contacts the user deleted on the service reach the phone by the second
// sync whatever their share; new and changed ones come down at the first.
TEST_F(ServerSyncTest, ARealDeletionOnTheServiceReachesThePhoneByTheSecondSync) {
  struct Case {
    const char* what;
    int total;
    int deleted;
    bool held;  // the first sync holds the removals back
  };
  const Case cases[] = {
      {"the only contact", 1, 1, true},
      {"two of three", 3, 2, true},
      {"six of ten", 10, 6, true},
      {"one of three", 3, 1, false},
      {"five of ten", 10, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (int i = 0; i < c.total; ++i) names.push_back("K" + std::to_string(i));
    std::map<std::string, int64_t> ids = StartOverWith(names);
    for (int i = 0; i < c.deleted; ++i)
      ASSERT_TRUE(endpoints_->RemoveContact(kOwner, ids[names[i]]));
    endpoints_->AddContact(kOwner, ServiceCard("New"));
    const bool changes = c.deleted < c.total;
    if (changes) {
      ASSERT_TRUE(endpoints_->ChangeContact(kOwner, ids[names.back()], ServiceCard("Changed")));
    }

    SyncResultRecord result;
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(1, result.fetched_new);
    EXPECT_EQ(changes ? 1 : 0, result.fetched_changed);
    EXPECT_EQ(c.held ? 0 : c.deleted, result.removed_locally);
    EXPECT_EQ(c.held ? c.deleted : 0, result.held_back);
    const int after_first = c.total + 1 - (c.held ? 0 : c.deleted);
    EXPECT_EQ(static_cast<size_t>(after_first), LocalRows().size());
    EXPECT_EQ(after_first, PhoneItems());
    EXPECT_EQ(1, Number("SELECT count(*) FROM contact WHERE first_name='New'"));

    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(c.held ? c.deleted : 0, result.removed_locally);
    EXPECT_EQ(0, result.held_back);
    std::vector<std::string> expected = ServiceNames();
    for (std::string& name : expected) name += ":000:s";
    EXPECT_EQ(expected, LocalRows());
    EXPECT_EQ(c.total + 1 - c.deleted, PhoneItems());
  }
}

// A contact gone from the service takes its phone item with it only when
// the item is as its row last took it: one the user edited since, or one
// that is there but cannot be read, stays with its row, and the removal
// skipped is not counted as made.
TEST_F(ServerSyncTest, AGoneContactWhosePhoneItemMayHoldAnEditStays) {
  const struct {
    const char* what;
    bool unreadable;  // else edited
  } cases[] = {
      {"edited on the phone", false},
      {"there but unreadable", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int64_t> ids = StartOverWith({"Ann", "Bob", "Cat"});
    ContactWithData bob;
    ASSERT_TRUE(ContactManagerSqlite(false, true).GetContactById(IdOf("Bob"), &bob));
    const int64_t record = platform::OidRecord(static_cast<CEOID>(bob.phone_cid_));
    if (c.unreadable) {
      platform::InjectPhoneContactFault(platform::PhoneContactFault::kRead, 0);
    } else {
      std::vector<platform::PhoneContactProperty> properties;
      ASSERT_TRUE(platform::PhoneContactLoad(record, &properties));
      platform::PhoneContactProperty note;
      note.propid = 0x101F001F;  // the note the phone keeps
      note.text = u"mine";
      properties.push_back(note);
      ASSERT_TRUE(platform::PhoneContactStoreRecord(record, properties));
    }
    ASSERT_TRUE(endpoints_->RemoveContact(kOwner, ids["Bob"]));

    SyncResultRecord result;
    EXPECT_TRUE(Sync(&result));
    platform::ClearPhoneContactFaults();
    EXPECT_EQ(std::vector<int>(8, 0), Counters(result));
    EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob:000:s", "Cat:000:s"}), LocalRows());
    EXPECT_TRUE(platform::PhoneContactExists(record));
    EXPECT_EQ(3, PhoneItems());
  }
}

TEST_F(ServerSyncTest, AContactWithAChangeWaitingToGoUpIsNeverRemovedByTheDownload) {
  struct Case {
    const char* what;
    bool update_fails;       // else the service refuses it as a new contact
    const char* waiting;     // Bob's row after the first run
  };
  const Case cases[] = {
      {"the service dropped it and refuses it as a new contact", false, "Bob:110:-"},
      {"the service dropped it and its update failed", true, "Bob:010:s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int64_t> ids = StartOverWith({"Ann", "Bob"});
    ASSERT_TRUE(EditNote("Bob"));
    ASSERT_TRUE(endpoints_->RemoveContact(kOwner, ids["Bob"]));
    const std::string update_path = "contact/update/" + std::to_string(ids["Bob"]) + ".json";
    if (c.update_fails)
      service_->SetReplies(update_path, {Reply::Json(500, {{"error", "busy"}})});
    else
      endpoints_->RefuseCreateNamed("Bob");

    SyncResultRecord result;
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(0, result.removed_locally);
    EXPECT_EQ(std::vector<std::string>({"Ann:000:s", c.waiting}), LocalRows());
    EXPECT_EQ(2, PhoneItems());

    // Once the service takes it, it is there once, with the edit.
    endpoints_->ClearFaults();
    service_->SetReplies(update_path, {});
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob:000:s"}), LocalRows());
    EXPECT_EQ(std::vector<std::string>({"Ann", "Bob"}), ServiceNames());
    for (const auto& entry : endpoints_->Contacts(kOwner)) {
      if (entry.second["given_name"] == "Bob") {
        EXPECT_EQ("edited", entry.second["note"]);
      }
    }
    EXPECT_EQ(2, PhoneItems());
  }
}

TEST_F(ServerSyncTest, ACreateBatchWhoseAnswerWasLostIsMatchedNotSentAgain) {
  struct Case {
    const char* what;
    Reply first;
    size_t on_service_after;  // contacts the service holds after the lost answer
    size_t sent_again;        // create requests of the next run
  };
  const Case cases[] = {
      {"the reply cut after the service created them", Reply::FromHandler().CutMidBody(), 3, 0},
      {"a gateway error before the service saw them", Reply::Json(502, {{"error", "gateway"}}), 0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(SyncThreeWhoseCreateAnswerIsLost(c.first));
    SyncResultRecord result;
    EXPECT_EQ(std::vector<std::string>({"A:200:-", "B:200:-", "C:200:-"}), LocalRows());
    EXPECT_EQ(c.on_service_after, endpoints_->Contacts(kOwner).size());

    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(c.sent_again, RunRequestsTo("contact/create_batch.json"));
    EXPECT_EQ(3, result.created);
    EXPECT_EQ(std::vector<std::string>({"A:000:s", "B:000:s", "C:000:s"}), LocalRows());
    EXPECT_EQ(std::vector<std::string>({"A", "B", "C"}), ServiceNames());
    std::set<int64_t> server_ids;
    sql::Statement rows(ContactDb()->GetUniqueStatement("SELECT server_cid FROM contact"));
    while (rows.Step()) server_ids.insert(rows.ColumnInt64(0));
    std::set<int64_t> service_ids;
    for (const auto& entry : endpoints_->Contacts(kOwner)) service_ids.insert(entry.first);
    EXPECT_EQ(service_ids, server_ids);
    EXPECT_EQ(3, PhoneItems());
  }
}

TEST_F(ServerSyncTest, PhoneItemsOfALostDownloadAreAdoptedNotWrittenAgain) {
  SeedSynced({"Ann", "Bob", "Cat"});
  // A contact made on the phone that the local run has not taken in yet.
  int64_t record = 0;
  ASSERT_TRUE(platform::PhoneContactCreate(&record));
  ASSERT_TRUE(platform::PhoneContactStoreRecord(record, {{0x0082001F, u"Zed", 0, {}}}));
  const int64_t zed = platform::RecordOid(record);
  const std::set<int64_t> written = ClaimedPhoneItems();
  ASSERT_EQ(3u, written.size());
  // The rows are lost, as when the table rolled back after the phone
  // committed its items.
  ASSERT_TRUE(ContactDb()->Execute("DELETE FROM contact; DELETE FROM data;"));

  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(3, result.fetched_new);
  EXPECT_EQ(written, ClaimedPhoneItems());
  std::set<int64_t> items = written;
  items.insert(zed);
  EXPECT_EQ(items, PhoneItemIds());
  std::vector<platform::PhoneContactProperty> properties;
  ASSERT_TRUE(platform::PhoneContactLoad(record, &properties));
  ASSERT_EQ(1u, properties.size());
  EXPECT_EQ(u"Zed", properties[0].text);
}

// One phone item no row claims serves one downloaded contact only: a second
// that reads the same on the phone gets an item of its own.
TEST_F(ServerSyncTest, TwoContactsThatReadTheSameOnThePhoneDoNotShareOneItem) {
  SeedSynced({"Twin"});
  const std::set<int64_t> orphan = ClaimedPhoneItems();
  ASSERT_EQ(1u, orphan.size());
  // The row is lost, as when the table rolled back after the phone
  // committed its item; meanwhile the service got a second "Twin".
  ASSERT_TRUE(ContactDb()->Execute("DELETE FROM contact; DELETE FROM data;"));
  endpoints_->AddContact(kOwner, ServiceCard("Twin"));

  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(2, result.fetched_new);
  EXPECT_EQ(std::vector<std::string>({"Twin:000:s", "Twin:000:s"}), LocalRows());
  const std::set<int64_t> items = PhoneItemIds();
  EXPECT_EQ(2u, items.size());
  EXPECT_EQ(items, ClaimedPhoneItems());
  EXPECT_TRUE(items.count(*orphan.begin()));
  EXPECT_EQ(2, Number("SELECT count(DISTINCT phone_cid) FROM contact"));
}

// A contact the service has already dropped counts as deleted there, as
// one it deletes now does: its row goes and it is not sent again.
// The service changed a contact whose phone item the user deleted before a
// local sync saw it: the run goes on, the row takes the service's copy and
// the item is not brought back.
TEST_F(ServerSyncTest, AServiceEditOfAContactGoneFromThePhoneNeitherStallsNorComesBack) {
  std::map<std::string, int64_t> ids = SeedSynced({"Ann", "Bob"});
  ASSERT_TRUE(endpoints_->ChangeContact(kOwner, ids["Bob"], ServiceCard("Bob2")));
  ContactWithData bob;
  ASSERT_TRUE(ContactManagerSqlite(true, false).GetContactById(IdOf("Bob"), &bob));
  std::vector<int64_t> records;
  ASSERT_TRUE(platform::PhoneContactIds(&records));
  for (int64_t record : records) {
    if (platform::RecordOid(record) == bob.phone_cid_) {
      ASSERT_TRUE(platform::PhoneContactDelete(record));
    }
  }
  ASSERT_EQ(1, PhoneItems());

  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob2:000:s"}), LocalRows());
  EXPECT_EQ(1, PhoneItems());
}

TEST_F(ServerSyncTest, AContactAlreadyGoneAtTheServiceIsNotSentAgain) {
  const struct {
    const char* what;
    bool gone;  // dropped at the service before the run
  } cases[] = {
      {"deleted there now", false},
      {"already gone (404)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int64_t> ids = StartOverWith({"Ann", "Bob"});
    ASSERT_TRUE(ContactManagerSqlite(true, false).DeleteContact(IdOf("Ann")));
    if (c.gone) {
      ASSERT_TRUE(endpoints_->RemoveContact(kOwner, ids["Ann"]));
    }
    SyncResultRecord result;
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(std::vector<std::string>({"contact/destroy_batch.json", "contact.json"}),
              RunRequests());
    EXPECT_EQ(std::vector<int>({0, 0, 0, 0, 0, 0, 1, 0}), Counters(result));
    EXPECT_EQ(std::vector<std::string>({"Bob:000:s"}), LocalRows());
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(std::vector<std::string>({"contact.json"}), RunRequests());
    EXPECT_EQ(std::vector<int>(8, 0), Counters(result));
  }
}

// An edit is done once the service takes it, also over a copy changed there
// meanwhile (303: the phone's copy wins); one it did not take stays to go
// again and counts as failed.
TEST_F(ServerSyncTest, AnEditIsDoneOnceTheServiceTakesIt) {
  const struct {
    const char* what;
    bool changed_there;
    bool refused;
    std::vector<int> counters;
    const char* row;
    Reply reply;  // the service's answer when refused
  } cases[] = {
      {"taken", false, false, {0, 0, 0, 0, 0, 1, 0, 0}, "Ann:000:s", Reply::FromHandler()},
      {"taken over a newer copy (303)", true, false, {0, 0, 0, 0, 0, 1, 0, 0}, "Ann:000:s",
       Reply::FromHandler()},
      {"refused", false, true, {0, 0, 0, 0, 0, 0, 0, 1}, "Ann:010:s",
       Reply::Json(500, {{"error", "busy"}})},
      // The service's newer copy is not fetched over the edit: the edit
      // waits for its update, which then wins.
      {"refused while changed there", true, true, {0, 0, 0, 0, 0, 0, 0, 1}, "Ann:010:s",
       Reply::Json(500, {{"error", "busy"}})},
      // A 200 without the stamp a stored update returns stored nothing.
      {"answered 200 without its stamp", false, true, {0, 0, 0, 0, 0, 0, 0, 0}, "Ann:010:s",
       Reply::Json(200, {{"error", "x"}})},
      {"answered 303 without its stamp", false, true, {0, 0, 0, 0, 0, 0, 0, 0}, "Ann:010:s",
       Reply::Json(303, nlohmann::json::object())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int64_t> ids = StartOverWith({"Ann", "Bob"});
    ASSERT_TRUE(EditNote("Ann"));
    if (c.changed_there) {
      ASSERT_TRUE(endpoints_->ChangeContact(kOwner, ids["Ann"], ServiceCard("Ann")));
    }
    const std::string path = "contact/update/" + std::to_string(ids["Ann"]) + ".json";
    if (c.refused) service_->SetReplies(path, {c.reply});
    SyncResultRecord result;
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(c.counters, Counters(result));
    EXPECT_EQ(std::vector<std::string>({c.row, "Bob:000:s"}), LocalRows());

    service_->SetReplies(path, {});
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(c.refused ? 1u : 0u, RunRequestsTo("update"));
    EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob:000:s"}), LocalRows());
    EXPECT_EQ("edited", endpoints_->Contacts(kOwner)[ids["Ann"]]["note"]);
  }
}

// The service took an edit but its answer could not be stored, in the row
// or on the phone: the whole unit goes back and the edit stays to go
// again, rather than a row in step without the service's stamp.
TEST_F(ServerSyncTest, AnUpdateWhoseAnswerCannotBeStoredStaysToGoAgain) {
  const struct {
    const char* what;
    const char* trigger;  // null: the phone's store fails the write
  } cases[] = {
      {"the row's write fails",
       "CREATE TRIGGER refuse BEFORE UPDATE OF server_mdate ON contact WHEN "
       "NEW.first_name='Ann' BEGIN SELECT RAISE(ABORT, 'disk'); END"},
      {"the phone item's write fails", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int64_t> ids = StartOverWith({"Ann", "Bob"});
    ASSERT_TRUE(EditNote("Ann"));
    if (c.trigger)
      ASSERT_TRUE(ContactDb()->Execute(c.trigger));
    else
      platform::InjectPhoneContactFault(platform::PhoneContactFault::kSave, 0);
    SyncResultRecord result;
    EXPECT_FALSE(Sync(&result));
    EXPECT_EQ(std::vector<std::string>({"Ann:010:s", "Bob:000:s"}), LocalRows());
    EXPECT_EQ("edited", endpoints_->Contacts(kOwner)[ids["Ann"]]["note"]);

    if (c.trigger) ASSERT_TRUE(ContactDb()->Execute("DROP TRIGGER refuse"));
    platform::ClearPhoneContactFaults();
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(1u, RunRequestsTo("update"));
    EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob:000:s"}), LocalRows());
  }
}

// A removal held back is confirmed by a later list only under the server
// id it was held with: a contact that has gone up again as a new contact
// of the service since is not removed because a list lacks its old id.
TEST_F(ServerSyncTest, AHeldRemovalIsConfirmedOnlyUnderTheSameServerId) {
  std::map<std::string, int64_t> ids = SeedSynced({"Ann", "Bob", "Cat"});
  service_->SetReplies("contact.json", {Reply::Json(200, nlohmann::json::array())});
  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(3, result.held_back);
  EXPECT_EQ(3, PhoneItems());

  // Ann, edited here, is gone from the service: her update finds her gone
  // and she goes up as a new contact, under a new id.
  ASSERT_TRUE(EditNote("Ann"));
  ASSERT_TRUE(endpoints_->RemoveContact(kOwner, ids["Ann"]));
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(1, result.created);
  // Bob and Cat are missing from a second list in a row: they go.
  EXPECT_EQ(2, result.removed_locally);
  EXPECT_EQ(1, result.held_back);
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s"}), LocalRows());
  EXPECT_EQ(std::vector<std::string>({"Ann"}), PhoneNames());

  // Listed again, the service's contacts come back.
  service_->SetReplies("contact.json", {});
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob:000:s", "Cat:000:s"}), LocalRows());
  EXPECT_EQ(std::vector<std::string>({"Ann", "Bob", "Cat"}), PhoneNames());
  EXPECT_EQ(std::vector<std::string>({"Ann", "Bob", "Cat"}), ServiceNames());
}

// What a download held back is confirmed only by the next list it reads:
// a download that cannot take the last one's held removals out of the
// store reads no list, so that no list it saw could be skipped over.
TEST_F(ServerSyncTest, HeldRemovalsAreComparedOnlyWithTheNextListRead) {
  SeedSynced({"Ann", "Bob", "Cat"});
  service_->SetReplies("contact.json", {Reply::Json(200, nlohmann::json::array())});
  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(3, result.held_back);

  service_->SetReplies("contact.json", {});
  const char kRefuse[] =
      "CREATE TRIGGER refuse BEFORE INSERT ON profile WHEN NEW.key='CONTACT_HELD_REMOVALS' "
      "BEGIN SELECT RAISE(ABORT, 'disk'); END";
  ASSERT_TRUE(Profile::GetInstance()->OpenProfileDatabase()->Execute(kRefuse));
  EXPECT_FALSE(Sync(&result));
  EXPECT_TRUE(RunRequests().empty());
  ASSERT_TRUE(Profile::GetInstance()->OpenProfileDatabase()->Execute("DROP TRIGGER refuse"));

  // A list that holds them takes the held removals back; the next empty
  // one holds them anew.
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(0, result.held_back);
  service_->SetReplies("contact.json", {Reply::Json(200, nlohmann::json::array())});
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(3, result.held_back);
  EXPECT_EQ(0, result.removed_locally);
  EXPECT_EQ(3, PhoneItems());

  // A list that cannot be read changes nothing: the next empty one is the
  // second read in a row that lacks them, and they go.
  service_->SetReplies("contact.json", {Reply::Json(500, {{"error", "busy"}})});
  EXPECT_FALSE(Sync(&result));
  service_->SetReplies("contact.json", {Reply::Json(200, nlohmann::json::array())});
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(3, result.removed_locally);
  EXPECT_EQ(0, PhoneItems());
}

// What a download writes to a phone item is kept before the item is
// rewritten, to tell the write from the user's edit should the run die
// before its rows land: when it cannot be kept, no item is rewritten.
TEST_F(ServerSyncTest, NoPhoneItemIsRewrittenWithoutWhatItWillHoldKept) {
  std::map<std::string, int64_t> ids = SeedSynced({"Ann", "Bob"});
  ASSERT_TRUE(endpoints_->ChangeContact(kOwner, ids["Ann"], ServiceCard("Ann2")));
  const char kRefuse[] =
      "CREATE TRIGGER refuse BEFORE INSERT ON profile WHEN NEW.key='CONTACT_PHONE_REWRITES' "
      "BEGIN SELECT RAISE(ABORT, 'disk'); END";
  ASSERT_TRUE(Profile::GetInstance()->OpenProfileDatabase()->Execute(kRefuse));
  SyncResultRecord result;
  EXPECT_FALSE(Sync(&result));
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob:000:s"}), LocalRows());
  EXPECT_EQ(std::vector<std::string>({"Ann", "Bob"}), PhoneNames());

  ASSERT_TRUE(Profile::GetInstance()->OpenProfileDatabase()->Execute("DROP TRIGGER refuse"));
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(std::vector<std::string>({"Ann2:000:s", "Bob:000:s"}), LocalRows());
  EXPECT_EQ(std::vector<std::string>({"Ann2", "Bob"}), PhoneNames());
}

// A deletion the service did not confirm, refused or left out of its
// answer, keeps the contact marked deleted, counts as failed and goes again;
// the download meanwhile does not bring the contact back.
TEST_F(ServerSyncTest, ADeletionTheServiceDidNotConfirmGoesAgain) {
  const struct {
    const char* what;
    bool left_out;  // else refused
  } cases[] = {
      {"refused", false},
      {"left out of the answer", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int64_t> ids = StartOverWith({"Ann", "Bob"});
    ASSERT_TRUE(ContactManagerSqlite(true, false).DeleteContact(IdOf("Ann")));
    if (c.left_out)
      service_->SetReplies("contact/destroy_batch.json",
                           {Reply::Json(200, nlohmann::json::array())});
    else
      endpoints_->RefuseDestroyOf(ids["Ann"]);
    SyncResultRecord result;
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(std::vector<int>({0, 0, 0, 0, 0, 0, 0, 1}), Counters(result));
    // Still marked deleted, and not back on the phone as a new contact.
    EXPECT_EQ(std::vector<std::string>({"Ann:011:s", "Bob:000:s"}), LocalRows());
    EXPECT_EQ(1, PhoneItems());

    service_->SetReplies("contact/destroy_batch.json", {});
    endpoints_->ClearFaults();
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(std::vector<std::string>({"contact/destroy_batch.json", "contact.json"}),
              RunRequests());
    EXPECT_EQ(std::vector<int>({0, 0, 0, 0, 0, 0, 1, 0}), Counters(result));
    EXPECT_EQ(std::vector<std::string>({"Bob:000:s"}), LocalRows());
    EXPECT_EQ(std::vector<std::string>({"Bob"}), ServiceNames());
  }
}

// The assistant's contact (service id 1) is none of the user's at the
// service: deleting it here asks the service nothing.
TEST_F(ServerSyncTest, DeletingTheAssistantsContactSendsNothing) {
  SeedSynced({"Ann", "Bob"});
  ContactWithData zed = Person(u"", u"Zed", u"10000");
  ASSERT_NE(0, ContactManagerSqlite(true, false).AddContact(&zed));
  ASSERT_TRUE(ContactDb()->Execute(
      "UPDATE contact SET server_cid=1, create_state=0 WHERE first_name='Zed'"));
  ASSERT_TRUE(ContactManagerSqlite(true, false).DeleteContact(IdOf("Zed")));
  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(std::vector<std::string>({"contact.json"}), RunRequests());
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Bob:000:s"}), LocalRows());
}

// A create the service answers without an id has made nothing there: the
// contact stays to be created.
TEST_F(ServerSyncTest, ACreateAnsweredWithoutAnIdStaysToBeCreated) {
  SeedSynced({"Ann"});
  ContactWithData eve = Person(u"", u"Eve", u"13700000001");
  ASSERT_NE(0, ContactManagerSqlite(true, false).AddContact(&eve));
  service_->SetReplies("contact/create_batch.json",
                       {Reply::Json(200, nlohmann::json::array(
                                             {{{"status", 201}, {"id", 0}, {"modified_at", 5}}}))});
  SyncResultRecord result;
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(std::vector<int>({0, 0, 0, 0, 0, 0, 0, 1}), Counters(result));
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Eve:100:-"}), LocalRows());

  service_->SetReplies("contact/create_batch.json", {});
  ASSERT_TRUE(Sync(&result));
  EXPECT_EQ(1, result.created);
  EXPECT_EQ(std::vector<std::string>({"Ann:000:s", "Eve:000:s"}), LocalRows());
}

// A contact deleted on the phone while its create went unanswered is
// deleted on the service too once the create is matched there, and
// never comes back.
TEST_F(ServerSyncTest, AContactDeletedWhileItsCreateWasUnansweredStaysDeleted) {
  struct Case {
    const char* what;
    Reply first;
    size_t on_service_after;  // contacts the service holds after the lost answer
  };
  const Case cases[] = {
      {"the reply cut after the service created them", Reply::FromHandler().CutMidBody(), 3},
      {"a gateway error before the service saw them", Reply::Json(502, {{"error", "gateway"}}),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(SyncThreeWhoseCreateAnswerIsLost(c.first));
    SyncResultRecord result;
    ASSERT_EQ(c.on_service_after, endpoints_->Contacts(kOwner).size());
    ContactManagerSqlite phone(true, false);
    ASSERT_TRUE(phone.DeleteContact(IdOf("B")));

    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(std::vector<std::string>({"A:000:s", "C:000:s"}), LocalRows());
    EXPECT_EQ(std::vector<std::string>({"A", "C"}), ServiceNames());
    EXPECT_EQ(2, PhoneItems());
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(std::vector<int>(8, 0), Counters(result));
    EXPECT_EQ(std::vector<std::string>({"A:000:s", "C:000:s"}), LocalRows());
    EXPECT_EQ(2, PhoneItems());
  }
}

// A write that fails inside a unit takes the whole unit back: no row is
// left in step without its server id, which the next download would
// bring in a second time.
TEST_F(ServerSyncTest, AFailedWriteTakesItsWholeUnitBack) {
  struct Case {
    const char* what;
    const char* trigger;  // makes one write of the unit fail
  };
  const Case cases[] = {
      {"the created contact's server copy",
       "CREATE TRIGGER refuse BEFORE UPDATE OF server_cid ON contact WHEN "
       "NEW.first_name='B' AND NEW.server_cid<>0 BEGIN SELECT RAISE(ABORT, 'disk'); END"},
      {"the created contact's mark",
       "CREATE TRIGGER refuse BEFORE UPDATE OF create_state ON contact WHEN "
       "NEW.first_name='B' AND NEW.create_state=0 BEGIN SELECT RAISE(ABORT, 'disk'); END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ContactManagerSqlite phone(true, false);
    for (const char16_t* name : {u"A", u"B", u"C"}) {
      ContactWithData contact = Person(u"", name, u"139");
      ASSERT_NE(0, phone.AddContact(&contact));
    }
    ASSERT_TRUE(ContactDb()->Execute(c.trigger));
    SyncResultRecord result;
    EXPECT_FALSE(Sync(&result));
    // The batch went out; none of its answers is stored.
    EXPECT_EQ(std::vector<std::string>({"A:200:-", "B:200:-", "C:200:-"}), LocalRows());

    ASSERT_TRUE(ContactDb()->Execute("DROP TRIGGER refuse"));
    ASSERT_TRUE(Sync(&result));
    ASSERT_TRUE(Sync(&result));
    EXPECT_EQ(std::vector<std::string>({"A:000:s", "B:000:s", "C:000:s"}), LocalRows());
    EXPECT_EQ(std::vector<std::string>({"A", "B", "C"}), ServiceNames());
    EXPECT_EQ(3, PhoneItems());
  }
}

// An answer the service garbles or fails leaves its cause in the log: the
// step, the status and the start of the body.
TEST_F(ServerSyncTest, AnUnusableAnswerIsLoggedWithItsStepStatusAndBody) {
  struct Case {
    const char* what;
    std::string path;  // "update": Ann's update
    Reply reply;
    const char* logged;
  };
  const Case cases[] = {
      {"the list failed", "contact.json", Reply::Json(500, {{"error", "list busy"}}),
       "GetRemoteSidList: unusable reply, status_code 500: \"{\"error\":\"list busy\"}\""},
      {"the list garbled", "contact.json", Reply::Raw(200, "<html>\nproxy</html>"),
       "GetRemoteSidList: unusable reply, status_code 200: \"<html>?proxy</html>\""},
      {"the update garbled", "update", Reply::Raw(200, "oops"),
       "SendModifiedContact: unusable reply, status_code 200: \"oops\""},
      {"the creates failed", "contact/create_batch.json", Reply::Raw(500, "create down"),
       "CreateBatch: unusable reply, status_code 500: \"create down\""},
      {"the deletes failed", "contact/destroy_batch.json", Reply::Raw(500, "destroy down"),
       "DestroyBatch: unusable reply, status_code 500: \"destroy down\""},
      {"the download garbled", "contact/show_batch.json", Reply::Raw(200, "[{\"id\":"),
       "DownloadContact: unusable reply, status_code 200: \"[{\"id\":\""},
      // A body cut short is no success of the platform's.
      {"the update cut", "update", Reply::Raw(200, "{\"modified_at\":1234567}").CutMidBody(),
       "SendModifiedContact failed with status_code 200: the body ended early: 11 of its 23 "
       "bytes came"},
      {"the list cut", "contact.json", Reply::Raw(200, "[1234567890]").CutMidBody(),
       "GetRemoteSidList failed with status_code 200: the body ended early: 6 of its 12 bytes "
       "came"},
      {"the download cut", "contact/show_batch.json", Reply::Raw(200, "[1234567890]").CutMidBody(),
       "DownloadContact failed with status_code 200: the body ended early: 6 of its 12 bytes "
       "came"},
      {"the creates cut, their length unannounced", "contact/create_batch.json",
       Reply::Raw(200, "[1234567890]").Chunked().CutMidBody(),
       "CreateBatch failed with status_code 200: the body did not come whole: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int64_t> ids = StartOverWith({"Ann", "Bob", "Cat"});
    ASSERT_TRUE(EditNote("Ann"));
    ASSERT_TRUE(ContactManagerSqlite(true, false).DeleteContact(IdOf("Bob")));
    ContactWithData eve = Person(u"", u"Eve", u"13700000001");
    ASSERT_NE(0, ContactManagerSqlite(true, false).AddContact(&eve));
    endpoints_->AddContact(kOwner, ServiceCard("Dan"));
    const std::string path =
        c.path == "update" ? "contact/update/" + std::to_string(ids["Ann"]) + ".json" : c.path;
    service_->SetReplies(path, {c.reply});
    SyncResultRecord result;
    std::string logged;
    SyncLogging(&result, &logged);
    EXPECT_NE(std::string::npos, logged.find(c.logged)) << logged;
    EXPECT_EQ(std::string::npos, logged.find("completed successfully")) << logged;
    service_->SetReplies(path, {});
  }
}

}  // namespace
}  // namespace contact
