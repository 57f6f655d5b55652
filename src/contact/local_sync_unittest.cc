/*
 * Tests LocalSyncMain and StartLocalSyncThread against a phone contact store and a contact table,
 * both reset for every test. Each test puts contacts on the phone (directly, through the store, or
 * from the fake service by a remote synchronisation), runs one local synchronisation for a
 * SyncWindowRecorder's window, and compares the posted progress, the per-contact notices and the
 * table rows. The fixture switches to virtual time, so the run's pause after each contact costs
 * nothing. Tests that loop over cases call TearDown then SetUp themselves, so every case starts
 * from an empty table and a phone without faults.
 */
#include "contact/local_sync.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "contact/remote_sync.h"
#include "contact/service_test_fixture.h"
#include "contact/sync_window_recorder.h"
#include "fake_service/contact_endpoints.h"
#include "layout/page_stack_test_window.h"
#include "platform/kernel/clock.h"
#include "platform/phone/contact_store.h"

namespace contact {
namespace {

using contact_testing::Person;
using contact_testing::SyncWindowRecorder;

const CEPROPID kFirstName = 0x0082001F;
const CEPROPID kMobile = 0x0096001F;

class LocalSyncTest : public ServiceTest {
 protected:
  // Base setup first, then the fault and cache resets, so a case started by a loop's own SetUp
  // call sees no fault or cached contact left by the case before it.
  void SetUp() override {
    ServiceTest::SetUp();
    platform::ClearPhoneContactFaults();
    ContactManager::ResetCacheForTesting();
    // The run pauses after every contact; virtual time lets it pass at once.
    platform::UseVirtualClock(1000, FILETIME{});
  }
  // The real clock goes back before the base teardown, the reverse of SetUp's order.
  void TearDown() override {
    platform::UseRealClock();
    platform::ClearPhoneContactFaults();
    ContactManager::ResetCacheForTesting();
    ServiceTest::TearDown();
  }

  // A contact made on the phone by its own user: a record with a first
  // name and a mobile number. Its object id.
  static int64_t AddOnPhone(const std::u16string& first, const std::u16string& mobile) {
    // EXPECT rather than ASSERT throughout, since gtest's ASSERT macros only work in functions
    // returning void and this one returns the id.
    int64_t record = 0;
    EXPECT_TRUE(platform::PhoneContactCreate(&record));
    std::vector<platform::PhoneContactProperty> properties(2);
    properties[0].propid = kFirstName;
    properties[0].text = first;
    properties[1].propid = kMobile;
    properties[1].text = mobile;
    EXPECT_TRUE(platform::PhoneContactStoreRecord(record, properties));
    return static_cast<int64_t>(platform::RecordOid(record));
  }

  // Sets text property `propid` of the phone item `oid`, as its user would.
  static void EditOnPhone(int64_t oid, CEPROPID propid, const std::u16string& text) {
    // The object id is turned back into a record handle. Every property with `propid` is
    // overwritten; when there is none, one is appended. The whole list is then stored back, as a
    // phone edit would store it.
    const int64_t record = platform::OidRecord(static_cast<CEOID>(oid));
    std::vector<platform::PhoneContactProperty> properties;
    ASSERT_TRUE(platform::PhoneContactLoad(record, &properties));
    bool found = false;
    for (auto& property : properties) {
      if (property.propid == propid) {
        property.text = text;
        found = true;
      }
    }
    if (!found) {
      platform::PhoneContactProperty added;
      added.propid = propid;
      added.text = text;
      properties.push_back(added);
    }
    ASSERT_TRUE(platform::PhoneContactStoreRecord(record, properties));
  }

  // A contact added through the store with the phone, as the screens add
  // one: it has its phone item and the checksum of it.
  static int64_t AddThroughStore(const char16_t* first, const char16_t* mobile) {
    ContactWithData contact = Person(u"", first, mobile);
    // The tests treat 0 as a failed add.
    return ContactManagerSqlite(true, true).AddContact(&contact);
  }

  static int64_t PhoneCidOf(int64_t contact_id) {
    // The phone_cid column holds the object id of the row's phone item, which OidRecord turns into
    // a record handle.
    return Number("SELECT phone_cid FROM contact WHERE contact_id=" + std::to_string(contact_id));
  }

  // "first name:create update delete" of every row, by contact_id.
  static std::vector<std::string> Rows() {
    // Each state is one digit, so "Eve:010" reads as create_state 0, update_state 1, delete_state
    // 0.
    sql::Statement rows(ContactDb()->GetUniqueStatement(
        "SELECT first_name, create_state, update_state, delete_state FROM contact ORDER BY "
        "contact_id"));
    std::vector<std::string> out;
    while (rows.Step()) {
      out.push_back(rows.ColumnString(0) + ":" + std::to_string(rows.ColumnInt(1)) +
                    std::to_string(rows.ColumnInt(2)) + std::to_string(rows.ColumnInt(3)));
    }
    return out;
  }

  // Runs one synchronisation for `recorder`'s window and collects what it
  // posted.
  static void Run(SyncWindowRecorder* recorder) {
    LocalSyncMain(recorder->window());
    // The run only posts, so the recorder sees nothing until Pump delivers the queued messages.
    SyncWindowRecorder::Pump();
  }
};

// `count` progress posts as "L<percent>" texts, each `step` above the one
// before, starting from `first` (truncated as the run truncates them).
std::vector<std::string> Steps(double first, double step, int count) {
  // Each value is truncated after adding the step, so Steps(5, 2, 40) gives L7, L9, ... up to L85,
  // and steps of 1.5 from 85 give 86.5, shown as L86.
  std::vector<std::string> out;
  double progress = first;
  for (int i = 0; i < count; ++i) {
    progress += step;
    out.push_back("L" + std::to_string(static_cast<int>(progress)));
  }
  return out;
}

TEST_F(LocalSyncTest, ProgressRunsFromStartToFinishForAnyNumberOfContacts) {
  struct Case {
    const char* what;
    int on_phone_only;
    int in_both;
    std::vector<std::string> middle;  // between "L5" and the closing "L100"
  };
  // Forty steps of 2 take the bar from 5 to 85, and ten steps of 1.5 take it on from 85 to 100.
  // The closing "L100" added below follows the last of these, so that case ends with L100 twice.
  std::vector<std::string> forty = Steps(5, 2, 40);
  std::vector<std::string> ten = {"L86", "L88", "L89", "L91", "L92",
                                  "L94", "L95", "L97", "L98", "L100"};
  forty.insert(forty.end(), ten.begin(), ten.end());
  const Case cases[] = {
      {"no contacts at all", 0, 0, {}},
      {"one new phone contact", 1, 0, {"L85"}},
      {"40 phone contacts, 10 of them known", 30, 10, forty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (int i = 0; i < c.in_both; ++i)
      ASSERT_NE(0, AddThroughStore(UTF8ToWide("K" + std::to_string(i)).c_str(), u"138"));
    for (int i = 0; i < c.on_phone_only; ++i)
      AddOnPhone(UTF8ToWide("P" + std::to_string(i)), u"139");

    SyncWindowRecorder recorder;
    Run(&recorder);
    std::vector<std::string> expected = {"started", "L0", "L5"};
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    expected.push_back("L100");
    // The finish carries 0 for success and, second, the number of changed contacts; only the
    // phone-only contacts count here, as the known ones are unchanged.
    expected.push_back("done 0:" + std::to_string(c.on_phone_only));
    EXPECT_EQ(expected, recorder.Reports());
    // One notice per contact taken in; the known ones are unchanged.
    EXPECT_EQ(static_cast<size_t>(c.on_phone_only), recorder.Notices().size());
    EXPECT_EQ(c.on_phone_only + c.in_both, Number("SELECT count(*) FROM contact WHERE "
                                                  "delete_state=0"));
  }
}

TEST_F(LocalSyncTest, ThreeHundredPhoneContactsAreTakenInWithARisingBar) {
  for (int i = 0; i < 300; ++i) AddOnPhone(UTF8ToWide("P" + std::to_string(i)), u"139");
  SyncWindowRecorder recorder;
  Run(&recorder);
  const std::vector<std::string> reports = recorder.Reports();
  // Two reports before L5 ("started", "L0"), L5 itself, one per contact, then "L100" and the
  // finish.
  ASSERT_EQ(2u + 1u + 300u + 2u, reports.size());
  EXPECT_EQ("started", reports[0]);
  EXPECT_EQ("L5", reports[2]);
  int last = 0;
  // Only the last progress report, at index size-2, may exceed 85; every earlier one must stay at
  // or below 85 and never fall.
  for (size_t i = 1; i + 1 < reports.size(); ++i) {
    const int percent = std::stoi(reports[i].substr(1));
    EXPECT_GE(percent, last) << i;
    EXPECT_LE(percent, i + 2 < reports.size() ? 85 : 100) << i;
    last = percent;
  }
  EXPECT_EQ("L100", reports[reports.size() - 2]);
  EXPECT_EQ("done 0:300", reports.back());
  EXPECT_EQ(300u, recorder.Notices().size());
  EXPECT_EQ(300, Number("SELECT count(*) FROM contact WHERE create_state=1"));
}

TEST_F(LocalSyncTest, PhoneChangesReachTheTableAndOnlyChangesAreReported) {
  const int64_t kept = AddThroughStore(u"Kim", u"131");
  const int64_t edited = AddThroughStore(u"Eva", u"132");
  const int64_t removed = AddThroughStore(u"Rex", u"133");
  ASSERT_TRUE(
      platform::PhoneContactDelete(platform::OidRecord(static_cast<CEOID>(PhoneCidOf(removed)))));
  EditOnPhone(PhoneCidOf(edited), kFirstName, u"Eve");
  AddOnPhone(u"Nia", u"134");
  // The rows as the last remote synchronisation left them.
  ASSERT_TRUE(ContactDb()->Execute("UPDATE contact SET create_state=0, update_state=0"));

  SyncWindowRecorder recorder;
  Run(&recorder);
  const int64_t added = Number("SELECT contact_id FROM contact WHERE first_name='Nia'");
  EXPECT_EQ("done 0:3", recorder.Reports().back());
  std::vector<std::string> notices = recorder.Notices();
  std::sort(notices.begin(), notices.end());
  EXPECT_EQ(std::vector<std::string>({"+" + std::to_string(added), "-" + std::to_string(removed),
                                      "~" + std::to_string(edited)}),
            notices);
  // Eve shows an update, Nia a creation, and Rex is marked deleted (its update digit set as well)
  // rather than removed. Kim keeps its row, checked by contact_id next.
  EXPECT_EQ(std::vector<std::string>({"Kim:000", "Eve:010", "Rex:011", "Nia:100"}), Rows());
  EXPECT_EQ(kept, Number("SELECT contact_id FROM contact WHERE first_name='Kim'"));

  // A second run finds nothing to do.
  SyncWindowRecorder again;
  Run(&again);
  EXPECT_EQ("done 0:0", again.Reports().back());
  EXPECT_TRUE(again.Notices().empty());
}

TEST_F(LocalSyncTest, AFailedReadRollsTheWholePassBack) {
  const int64_t known = AddThroughStore(u"Kim", u"131");
  const int64_t gone = AddThroughStore(u"Rex", u"133");
  ASSERT_TRUE(
      platform::PhoneContactDelete(platform::OidRecord(static_cast<CEOID>(PhoneCidOf(gone)))));
  for (const char16_t* name : {u"Ann", u"Bob", u"Cat"}) AddOnPhone(name, u"139");
  const std::vector<std::string> before = Rows();
  // Kim and Ann are read, then the third record fails.
  platform::InjectPhoneContactFault(platform::PhoneContactFault::kRead, 2);

  SyncWindowRecorder recorder;
  Run(&recorder);
  // The finish reports failure and no changes, and the rows equal their state before the run: Rex
  // is not marked deleted and Ann is not added.
  EXPECT_EQ("done 1:0", recorder.Reports().back());
  EXPECT_EQ(before, Rows());
  EXPECT_EQ(0, Number("SELECT count(*) FROM contact WHERE delete_state=1"));
  EXPECT_EQ(known, Number("SELECT contact_id FROM contact WHERE first_name='Kim'"));
  EXPECT_EQ(0, LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_LOCAL_SYNC);
}

TEST_F(LocalSyncTest, EveryEndClearsTheBusyBitAndAWindowlessRunPostsNothing) {
  const struct {
    const char* what;
    platform::PhoneContactFault fault;
    bool inject;
    const char* last;
  } cases[] = {
      {"success", platform::PhoneContactFault::kMount, false, "done 0:1"},
      {"volume not mounted", platform::PhoneContactFault::kMount, true, "done 1:0"},
      {"database not opened", platform::PhoneContactFault::kOpen, true, "done 1:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    AddOnPhone(u"Ann", u"139");
    if (c.inject) platform::InjectPhoneContactFault(c.fault, 0);
    // The bit is set before the run so that the check after it proves this run cleared it, on
    // failure as well as on success.
    LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, true);
    SyncWindowRecorder recorder;
    Run(&recorder);
    EXPECT_EQ(c.last, recorder.Reports().back());
    EXPECT_EQ(0, LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_LOCAL_SYNC);

    // The same run without a window: the table changes, nothing arrives.
    platform::ClearPhoneContactFaults();
    // Emptying the table makes the windowless run add Ann again, so the count of 1 proves that it
    // ran.
    ASSERT_TRUE(ContactDb()->Execute("DELETE FROM contact"));
    const size_t seen = recorder.seen().size();
    LocalSyncMain(nullptr);
    SyncWindowRecorder::Pump();
    EXPECT_EQ(seen, recorder.seen().size());
    EXPECT_EQ(1, Number("SELECT count(*) FROM contact"));
  }
}

TEST_F(LocalSyncTest, TheThreadReportsToTheTopWindow) {
  EnsureResourceBundleForTesting();
  AddOnPhone(u"Ann", u"139");
  AddOnPhone(u"Bob", u"138");
  base::MessageLoopForUI loop;
  layout::PageStackTestWindow top;
  // The thread posts to the top-level window, here `top`, so this loop reads the thread's queue
  // itself.
  ASSERT_TRUE(StartLocalSyncThread());
  // The messages as the window's queue holds them, up to the last one.
  std::vector<std::string> posted;
  for (bool finished = false; !finished;) {
    // With no handles, the wait returns when any input reaches the queue; after 60 seconds without
    // any, the test fails.
    ASSERT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_ALLINPUT))
        << "the synchronisation did not end";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == top.hwnd() && msg.message == kMsgLocalSyncStarted)
        posted.push_back("started");
      if (msg.hwnd == top.hwnd() && msg.message == kMsgContactAdded) posted.push_back("+");
      if (msg.hwnd == top.hwnd() && msg.message == kMsgLocalSyncFinished) {
        posted.push_back("done " + std::to_string(msg.wParam) + ":" + std::to_string(msg.lParam));
        finished = true;
      }
      // Every message is dispatched, including the ones not recorded, so the window still handles
      // its own traffic. Progress messages are not recorded, which leaves two additions between
      // start and finish.
      DispatchMessageW(&msg);
    }
  }
  EXPECT_EQ(std::vector<std::string>({"started", "+", "+", "done 0:2"}), posted);
}

// A service contact as comparable text.
std::map<std::string, std::string> Comparable(const nlohmann::json& contact) {
  return fake_service::ContactEndpoints::Comparable(contact);
}

TEST_F(LocalSyncTest, NothingTheServiceHoldsIsLostThroughThePhone) {
  fake_service::ContactEndpoints endpoints;
  endpoints.Install(service_.get());
  const nlohmann::json card = {
      {"family_name", "Lin"},
      {"given_name", "Mei"},
      {"middle_name", "Q"},
      {"nickname", "Mimi"},
      {"birthday", "1990-05-17"},
      {"avatar", service_->ServerUrl() + "/media/7.jpg"},
      {"organization", "Acme"},
      {"department", "Lab"},
      {"title", "Chief"},
      {"note", "met at the fair"},
      {"emails",
       {{{"type", "INTERNET"}, {"value", "mei@acme.cn"}},
        {{"type", "X-SCHOOL"}, {"value", "m@u.cn"}}}},
      {"tels",
       {{{"type", "CELL"}, {"value", "13800000001"}},
        {{"type", "OTHER"}, {"value", "13800000002"}},
        {{"type", "X-CAR"}, {"value", "13800000003"}}}},
      {"addresses",
       {{{"type", "HOME"},
         {"country", "CN"},
         {"region", "SH"},
         {"city", "Shanghai"},
         {"street", "1 Road"},
         {"postal", "200000"}}}},
      {"urls",
       {{{"type", "HOMEPAGE"}, {"value", "http://mei.cn"}},
        {{"type", "BLOG"}, {"value", "http://b.cn"}}}},
      {"ims", {{{"protocol", "msn"}, {"type", "WORK"}, {"value", "mei@msn"}}}},
      {"relations", {{{"type", "SPOUSE"}, {"value", "Wu"}}, {{"type", "FRIEND"}, {"value", "Ko"}}}},
      {"events", {{{"type", "ANNIVERSARY"}, {"value", "2010-01-01"}}}},
      {"gender", 2},
      {"zodiac", "Taurus"},
      {"user_link", 3},
      {"completed", 80},
  };
  // The remote synchronisation brings the card into the table and onto the phone. The star is then
  // set in the table only, a value the phone does not hold.
  const int64_t server_id = endpoints.AddContact(kOwnerUid, card);
  ASSERT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  const int64_t id = Number("SELECT contact_id FROM contact");
  ASSERT_TRUE(ContactDb()->Execute(
      ("UPDATE contact SET starred=1 WHERE contact_id=" + std::to_string(id)).c_str()));
  const int64_t avatar = Number("SELECT avatar FROM contact");
  ASSERT_NE(0, avatar);

  // What the phone holds of the contact is what the table holds.
  SyncWindowRecorder unchanged;
  Run(&unchanged);
  EXPECT_EQ("done 0:0", unchanged.Reports().back());
  EXPECT_TRUE(unchanged.Notices().empty());
  const size_t before_upload = service_->Requests().size();
  // After a run that changed nothing, no request path may start with "contact/", so nothing about
  // the contact is sent.
  ASSERT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  const std::vector<fake_service::RecordedRequest> requests = service_->Requests();
  for (size_t i = before_upload; i < requests.size(); ++i)
    EXPECT_NE(0u, requests[i].path.rfind("contact/", 0)) << requests[i].path;

  // Its user renames it on the phone: only the name changes anywhere.
  EditOnPhone(PhoneCidOf(id), kFirstName, u"Meimei");
  SyncWindowRecorder renamed;
  Run(&renamed);
  EXPECT_EQ("done 0:1", renamed.Reports().back());
  EXPECT_EQ(std::vector<std::string>({"~" + std::to_string(id)}), renamed.Notices());
  ContactWithData stored;
  ASSERT_TRUE(ContactManagerSqlite(false, true).GetContactById(id, &stored));
  EXPECT_EQ(u"Meimei", stored.first_name_);
  EXPECT_EQ(2, stored.gender_);
  EXPECT_EQ(u"Taurus", stored.zodiac_);
  EXPECT_EQ(3, stored.user_link_);
  EXPECT_EQ(80, stored.completed_);
  EXPECT_TRUE(stored.starred_);
  EXPECT_EQ(server_id, stored.server_cid_);
  EXPECT_EQ(avatar, stored.avatar_id_);
  // The avatar keeps its id and no second image row is made, though the phone item's picture
  // passed through the run.
  EXPECT_EQ(1, Number("SELECT count(*) FROM image"));

  ASSERT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  // The service got every field the phone's user sees back, renamed; the
  // service's own fields are not the client's to send.
  nlohmann::json expected = card;
  expected["given_name"] = "Meimei";
  // The service's own fields are dropped from the expectation, since the client does not send
  // them; all other fields must come back unchanged.
  for (const char* own : {"gender", "zodiac", "user_link", "completed"}) expected.erase(own);
  EXPECT_EQ(Comparable(expected), Comparable(endpoints.Contacts(kOwnerUid)[server_id]));
}

// Entries the user moved unchanged to another slot of the phone, in an
// edit of the contact, keep what the phone cannot show: the number's label,
// the account's protocol.
TEST_F(LocalSyncTest, AnEntryMovedUnchangedToAnotherSlotKeepsItsLabelAndProtocol) {
  fake_service::ContactEndpoints endpoints;
  endpoints.Install(service_.get());
  const nlohmann::json card = {
      {"family_name", "Lin"},
      {"given_name", "Mei"},
      {"tels",
       {{{"type", "CELL"}, {"value", "13800000001"}},
        {{"type", "OTHER"}, {"value", "13800000002"}}}},
      {"ims", {{{"protocol", "msn"}, {"type", "WORK"}, {"value", "mei@msn"}}}},
  };
  const int64_t server_id = endpoints.AddContact(kOwnerUid, card);
  ASSERT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  const int64_t id = Number("SELECT contact_id FROM contact");

  struct Move {
    const char16_t* value;
    CEPROPID to;
  };
  // The other number to the second home slot, the account to the third.
  const Move moves[] = {{u"13800000002", 0x009A001F}, {u"mei@msn", 0x0095001F}};
  const int64_t record = platform::OidRecord(static_cast<CEOID>(PhoneCidOf(id)));
  std::vector<platform::PhoneContactProperty> properties;
  ASSERT_TRUE(platform::PhoneContactLoad(record, &properties));
  for (const Move& move : moves) {
    bool moved = false;
    for (auto& property : properties) {
      if (property.text == move.value && property.propid != move.to) {
        property.propid = move.to;
        moved = true;
      }
    }
    ASSERT_TRUE(moved) << WideToUTF8(move.value);
  }
  // With a rename, so that the phone's record reads as changed.
  for (auto& property : properties) {
    if (property.propid == kFirstName) property.text = u"Meimei";
  }
  // The name change makes the record read as changed, so the run takes the record in and the kept
  // labels and protocols are exercised.
  ASSERT_TRUE(platform::PhoneContactStoreRecord(record, properties));

  SyncWindowRecorder recorder;
  Run(&recorder);
  EXPECT_EQ("done 0:1", recorder.Reports().back());
  ASSERT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  nlohmann::json expected = card;
  expected["given_name"] = "Meimei";
  // The service's copy equals the card but for the name: the "OTHER" label and the "msn" protocol
  // survived the slot changes.
  EXPECT_EQ(Comparable(expected), Comparable(endpoints.Contacts(kOwnerUid)[server_id]));
}

}  // namespace
}  // namespace contact
