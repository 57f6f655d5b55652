// The "sync" and "local_sync" modes as real processes of the program,
// reporting to a window of this test process through the platform's
// cross-process window messages, against a fake service on loopback.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/json/json_writer.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/profile.h"
#include "contact/contact_json.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/image_manager.h"
#include "contact/sync_fault_point.h"
#include "contact/sync_window_recorder.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/gate.h"
#include "fake_service/upload_store.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "gfx_kit/sk_image_decoder.h"
#include "gtest/gtest.h"
#include "http/oauth.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/wait.h"
#include "platform/phone/contact_store.h"
#include "shell/program_arguments.h"
#include "shell/update_process_test_util.h"
#include "testing/signed_in_service_test.h"
#include "testing/test_time.h"

namespace shell {
namespace {

using contact_testing::SyncWindowRecorder;

const DWORD kProcessLimitMs = static_cast<DWORD>(wuzo_testing::StretchedMs(60000));

class SyncModesTest : public wuzo_testing::SignedInServiceTest {
 protected:
  void SetUp() override {
    // The program signs with the consumer it was built with, which is what
    // this process (one per test) has before any test changes it.
    const OAuthConsumer consumer = GetOAuthConsumer();
    SetUpSignedIn(consumer.key, consumer.secret);
    endpoints_.Install(service_.get());
  }

  // Runs the program in `mode` for `recorder`'s window, serving the
  // messages it sends while it runs; its exit code, -1 when it did not end.
  static long RunMode(const char16_t* mode, SyncWindowRecorder* recorder) {
    const std::u16string window =
        UTF8ToWide(std::to_string(reinterpret_cast<intptr_t>(recorder->window())));
    HANDLE process =
        testing_update::StartProgram(WUZO_PROGRAM, QuoteProgramArguments({mode, window}));
    if (!process) return -2;
    while (MsgWaitForMultipleObjects(1, &process, FALSE, kProcessLimitMs, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1)
      SyncWindowRecorder::Pump();
    long code = testing_update::WaitExit(process, 0);
    CloseHandle(process);
    // What it posted last is queued by now.
    SyncWindowRecorder::Pump();
    return code;
  }

  // Runs the program in `mode` with no window to report to, ending itself
  // at `exit_at` ("point:pass") when that is not empty; its exit code.
  static long RunQuietly(const char16_t* mode, const std::string& exit_at = std::string()) {
    if (!exit_at.empty()) setenv("WUZO_SYNC_EXIT_AT", exit_at.c_str(), 1);
    HANDLE process =
        testing_update::StartProgram(WUZO_PROGRAM, QuoteProgramArguments({mode, u"0"}));
    unsetenv("WUZO_SYNC_EXIT_AT");
    if (!process) return -2;
    const long code = testing_update::WaitExit(process, kProcessLimitMs);
    CloseHandle(process);
    return code;
  }

  // Runs `modes` in turn, each to its end.
  static void RunAll(const std::vector<const char16_t*>& modes) {
    for (const char16_t* mode : modes) ASSERT_EQ(0, RunQuietly(mode)) << WideToUTF8(mode);
  }

  static int64_t Count(const char* sql) {
    sql::Statement statement(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(sql));
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }

  static std::vector<std::string> AddedIds() {
    std::vector<std::string> out;
    sql::Statement rows(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
        "SELECT contact_id FROM contact ORDER BY contact_id"));
    while (rows.Step()) out.push_back("+" + std::to_string(rows.ColumnInt64(0)));
    return out;
  }

  void SeedService(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      endpoints_.AddContact(kOwnerUid, {{"family_name", ""}, {"given_name", name}});
  }

  static void AddOnPhone(const std::u16string& first) {
    int64_t record = 0;
    ASSERT_TRUE(platform::PhoneContactCreate(&record));
    platform::PhoneContactProperty name;
    name.propid = 0x0082001F;
    name.text = first;
    ASSERT_TRUE(platform::PhoneContactStoreRecord(record, {name}));
  }

  fake_service::ContactEndpoints endpoints_;
};

const CEPROPID kFirstName = 0x0082001F;
const CEPROPID kCompany = 0x008A001F;
const CEPROPID kMobile = 0x0096001F;

// A contact as the stores must hold it. The phone holds all but the work
// e-mail address, which only the service and the table keep.
struct Person {
  std::string name;
  std::string mobile;
  std::string company;
  std::string email;

  std::string OnPhone() const { return name + " " + mobile + " " + company; }
  std::string Everywhere() const { return OnPhone() + " " + email; }

  nlohmann::json Card() const {
    nlohmann::json card = {{"family_name", ""},
                           {"given_name", name},
                           {"tels", {{{"type", "CELL"}, {"value", mobile}}}}};
    if (!company.empty()) card["organization"] = company;
    if (!email.empty()) card["emails"] = {{{"type", "WORK"}, {"value", email}}};
    return card;
  }
};

// `count` people "<prefix><i>", their numbers from `first`, with `company`
// and (when `mail` is not empty) a work address "<name>@<mail>".
std::vector<Person> People(const std::string& prefix, int count, int first,
                           const std::string& company, const std::string& mail) {
  std::vector<Person> people;
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    people.push_back({name, "139" + std::to_string(10000000 + first + i), company,
                      mail.empty() ? std::string() : name + "@" + mail});
  }
  return people;
}

// The process counts what its requests moved in memory: it must reach the
// settings table when the process ends.
TEST_F(SyncModesTest, TheSyncProcessAddsItsTrafficToTheCounters) {
  SeedService({"Ann", "Bob", "Cid"});
  ASSERT_EQ(0, RunQuietly(u"sync"));
  Profile* profile = Profile::GetInstance();
  for (const char16_t* key : {profile_key::TRAFFIC_TODAY_SENT, profile_key::TRAFFIC_TODAY_RECEIVED,
                              profile_key::TRAFFIC_TOTAL_SENT, profile_key::TRAFFIC_TOTAL_RECEIVED})
    EXPECT_GT(profile->GetDouble(key), 0) << WideToUTF8(key);
  EXPECT_EQ(3, Count("SELECT count(*) FROM contact WHERE server_cid > 0"));
}

// Processes killed at chosen points of a run, then run again: the service,
// the table and the phone must end up holding every contact exactly once,
// each linked to its copies one to one, with the fields last entered.
class SyncKillTest : public SyncModesTest {
 protected:
  // Each case of a table starts with an empty address book on the service
  // too.
  void SetUp() override {
    SyncModesTest::SetUp();
    for (const auto& entry : endpoints_.Contacts(kOwnerUid))
      endpoints_.RemoveContact(kOwnerUid, entry.first);
  }

  // Writes `person` into phone record `record` (a new one when 0), as the
  // phone's user would.
  static void PutOnPhone(int64_t record, const Person& person) {
    if (record == 0) {
      ASSERT_TRUE(platform::PhoneContactCreate(&record));
    }
    std::vector<platform::PhoneContactProperty> properties(2);
    properties[0].propid = kFirstName;
    properties[0].text = UTF8ToWide(person.name);
    properties[1].propid = kMobile;
    properties[1].text = UTF8ToWide(person.mobile);
    if (!person.company.empty()) {
      properties.emplace_back();
      properties.back().propid = kCompany;
      properties.back().text = UTF8ToWide(person.company);
    }
    ASSERT_TRUE(platform::PhoneContactStoreRecord(record, properties));
  }

  // The phone's records by object id, as Person::OnPhone texts.
  static std::map<int64_t, std::string> PhonePeople() {
    std::vector<int64_t> records;
    EXPECT_TRUE(platform::PhoneContactIds(&records));
    std::map<int64_t, std::string> people;
    for (int64_t record : records) {
      std::vector<platform::PhoneContactProperty> properties;
      EXPECT_TRUE(platform::PhoneContactLoad(record, &properties));
      std::map<CEPROPID, std::string> texts;
      for (const auto& property : properties) texts[property.propid] = WideToUTF8(property.text);
      people[platform::RecordOid(record)] =
          texts[kFirstName] + " " + texts[kMobile] + " " + texts[kCompany];
    }
    return people;
  }

  // The service's contacts by id, as Person::Everywhere texts.
  std::map<int64_t, std::string> ServicePeople() const {
    std::map<int64_t, std::string> people;
    for (const auto& entry : endpoints_.Contacts(kOwnerUid)) {
      const nlohmann::json& c = entry.second;
      auto first_value = [&c](const char* key) {
        return c.contains(key) && !c[key].empty() ? c[key][0]["value"].get<std::string>()
                                                  : std::string();
      };
      people[entry.first] = c["given_name"].get<std::string>() + " " + first_value("tels") + " " +
                            c.value("organization", std::string()) + " " + first_value("emails");
    }
    return people;
  }

  // Every store holds exactly `people`, every row in step and linked to its
  // own service contact and phone record holding the same person.
  void ExpectOnceEverywhere(const std::vector<Person>& people) {
    std::vector<std::string> everywhere, phone_part;
    for (const Person& person : people) {
      everywhere.push_back(person.Everywhere());
      phone_part.push_back(person.OnPhone());
    }
    const std::map<int64_t, std::string> service = ServicePeople();
    const std::map<int64_t, std::string> phone = PhonePeople();
    std::vector<std::string> on_service, on_phone, in_table;
    for (const auto& entry : service) on_service.push_back(entry.second);
    for (const auto& entry : phone) on_phone.push_back(entry.second);
    sql::Statement rows(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
        "SELECT a.first_name, (SELECT value FROM data b WHERE b.contact_id=a.contact_id AND "
        "b.property=1 ORDER BY identifier LIMIT 1), a.organization, (SELECT value FROM data b "
        "WHERE b.contact_id=a.contact_id AND b.property=2 ORDER BY identifier LIMIT 1), "
        "a.server_cid, a.phone_cid, a.create_state, a.update_state, a.delete_state FROM contact a"));
    std::set<int64_t> server_ids, phone_ids;
    while (rows.Step()) {
      const std::string held = rows.ColumnString(0) + " " + rows.ColumnString(1) + " " +
                               rows.ColumnString(2);
      const std::string person = held + " " + rows.ColumnString(3);
      in_table.push_back(person);
      SCOPED_TRACE(person);
      EXPECT_EQ("000", std::to_string(rows.ColumnInt(6)) + std::to_string(rows.ColumnInt(7)) +
                           std::to_string(rows.ColumnInt(8)));
      EXPECT_TRUE(server_ids.insert(rows.ColumnInt64(4)).second);
      EXPECT_TRUE(phone_ids.insert(rows.ColumnInt64(5)).second);
      auto on = service.find(rows.ColumnInt64(4));
      EXPECT_TRUE(on != service.end() && on->second == person);
      auto kept = phone.find(rows.ColumnInt64(5));
      EXPECT_TRUE(kept != phone.end() && kept->second == held);
    }
    for (std::vector<std::string>* list : {&everywhere, &phone_part, &on_service, &on_phone,
                                           &in_table})
      std::sort(list->begin(), list->end());
    EXPECT_EQ(everywhere, on_service);
    EXPECT_EQ(everywhere, in_table);
    EXPECT_EQ(phone_part, on_phone);
  }

  // A download killed at `exit_at`, then the runs `after`.
  struct DownloadCase {
    const char* what;
    std::string exit_at;
    std::vector<const char16_t*> after;
  };

  // Starts afresh with `count` contacts on the service: new ones, or with
  // `changes` ones here already that have each changed there, the fields
  // the phone does not hold included; then a sync that dies at `exit_at`.
  // `people` receives the service's contacts.
  void KillADownload(bool changes, const std::string& exit_at, int count,
                     std::vector<Person>* people) {
    TearDown();
    SetUp();
    *people = People("S", count, 100, "Old", "old.cn");
    for (const Person& person : *people) endpoints_.AddContact(kOwnerUid, person.Card());
    if (changes) {
      RunAll({u"sync"});
      ExpectOnceEverywhere(*people);
      *people = People("S", count, 100, "New", "new.cn");
      for (const auto& entry : endpoints_.Contacts(kOwnerUid)) {
        const std::string name = entry.second["given_name"];
        ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, entry.first,
                                             (*people)[std::stoi(name.substr(1))].Card()));
      }
    }
    ASSERT_EQ(contact::kSyncFaultExitCode, RunQuietly(u"sync", exit_at));
  }

  // Each case on `count` contacts, as KillADownload makes them.
  void ExpectDownloadsFinished(bool changes, const std::vector<DownloadCase>& cases,
                               int count = 40) {
    for (const DownloadCase& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<Person> people;
      ASSERT_NO_FATAL_FAILURE(KillADownload(changes, c.exit_at, count, &people));
      RunAll(c.after);
      ExpectOnceEverywhere(people);
      RunAll({u"local_sync", u"sync"});
      ExpectOnceEverywhere(people);
    }
  }

  // The live row of `name`'s contact, through the store the screens use.
  static int64_t ContactIdOf(const std::string& name) {
    sql::Statement row(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
        "SELECT contact_id FROM contact WHERE first_name=? AND delete_state=0"));
    row.BindString(0, name);
    return row.Step() ? row.ColumnInt64(0) : 0;
  }

  // The user gives `person`'s contact its company in the program's
  // screens.
  static void EditInScreens(const Person& person) {
    contact::ContactManagerSqlite screens(true, false);
    ContactWithData stored;
    ASSERT_TRUE(screens.GetContactById(ContactIdOf(person.name), &stored));
    stored.organization_ = UTF8ToWide(person.company);
    ASSERT_TRUE(screens.UpdateContact(&stored));
  }

  // The user deletes `name`'s contact in the program's screens.
  static void DeleteInScreens(const std::string& name) {
    const int64_t id = ContactIdOf(name);
    ASSERT_NE(0, id);
    ASSERT_TRUE(contact::ContactManagerSqlite(true, false).DeleteContact(id));
  }

  // The phone record that holds `name`'s contact.
  static int64_t PhoneRecordOf(const std::string& name) {
    for (const auto& entry : PhonePeople()) {
      if (entry.second.rfind(name + " ", 0) == 0)
        return platform::OidRecord(entry.first);
    }
    return 0;
  }

  // Whether a phone record holds what `person` puts on the phone.
  static bool PhoneHolds(const Person& person) {
    for (const auto& entry : PhonePeople()) {
      if (entry.second == person.OnPhone()) return true;
    }
    return false;
  }

  // The service's id of `name`'s contact; 0 for none.
  int64_t ServiceIdOf(const std::string& name) const {
    for (const auto& entry : endpoints_.Contacts(kOwnerUid)) {
      if (entry.second["given_name"] == name) return entry.first;
    }
    return 0;
  }

  // `count` people from number `first` in step everywhere; then the user
  // edits the first one's company on the phone ("Mine", into `edited`), a
  // local run takes it up, and the service changes that contact (company
  // and address; its id into `id`).
  std::vector<Person> EditTakenThenChangedThere(int count, int first, Person* edited,
                                                int64_t* id) {
    const std::vector<Person> people = People("S", count, first, "Old", "old.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    *edited = people[0];
    edited->company = "Mine";
    PutOnPhone(PhoneRecordOf("S0"), *edited);
    RunAll({u"local_sync"});
    *id = ServiceIdOf("S0");
    Person changed = people[0];
    changed.company = "New";
    changed.email = "S0@new.cn";
    EXPECT_TRUE(endpoints_.ChangeContact(kOwnerUid, *id, changed.Card()));
    return people;
  }

  static std::string ReadDebugLog() {
    std::ifstream in(Folder() + "/debug.log", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  static int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  // A sync whose first request to `path` waits for its answer until
  // `meanwhile` has run.
  void SyncWhileHeld(const std::string& path, const std::function<void()>& meanwhile) {
    auto asked = std::make_shared<fake_service::Gate>();
    auto answer = std::make_shared<fake_service::Gate>();
    service_->SetRequestObserver([asked, path](const fake_service::RecordedRequest& request) {
      if (request.path == path) asked->Open();
    });
    service_->SetReplies(path, {fake_service::Reply::FromHandler().HeldBy(answer),
                                fake_service::Reply::FromHandler()});
    HANDLE process =
        testing_update::StartProgram(WUZO_PROGRAM, QuoteProgramArguments({u"sync", u"0"}));
    ASSERT_TRUE(process);
    const bool held = asked->Wait(std::chrono::milliseconds(kProcessLimitMs));
    if (held) meanwhile();
    answer->Open();
    EXPECT_EQ(0, testing_update::WaitExit(process, kProcessLimitMs));
    CloseHandle(process);
    service_->SetRequestObserver(nullptr);
    ASSERT_TRUE(held);
  }

  // The update requests the service has seen.
  size_t UpdateRequests() const {
    size_t updates = 0;
    for (const auto& request : service_->Requests())
      updates += request.path.rfind("contact/update/", 0) == 0 ? 1 : 0;
    return updates;
  }
};

std::string At(const char* point, int pass) { return std::string(point) + ":" + std::to_string(pass); }

TEST_F(SyncKillTest, AnUploadKilledAnywhereIsFinishedByTheNextRun) {
  // 40 contacts made on the phone go up in two batches.
  struct Case {
    const char* what;
    std::string exit_at;
  };
  const Case cases[] = {
      {"the second batch's answer in hand", At(contact::kPointCreatesAnswered, 2)},
      {"the second batch marked, not yet sent", At(contact::kPointCreatesMarked, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::vector<Person> people = People("P", 40, 0, "", "");
    for (const Person& person : people) ASSERT_NO_FATAL_FAILURE(PutOnPhone(0, person));
    RunAll({u"local_sync"});
    ASSERT_EQ(contact::kSyncFaultExitCode, RunQuietly(u"sync", c.exit_at));
    RunAll({u"sync"});
    ExpectOnceEverywhere(people);
    // Settled: another round changes nothing.
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(people);
  }
}

// A contact made on the phone whose create the service took, its answer
// lost (cut, or the run killed with it in hand): the next run finds the
// service's copy rather than making another, also when the service keeps
// its own form of the number (without blanks), and when the user has
// since edited the contact (the edit goes up with that run) or deleted it
// (it goes there too).
TEST_F(SyncKillTest, ACreateWhoseAnswerWasLostIsFoundThereWhateverBecameOfIt) {
  struct Case {
    const char* what;
    bool killed;    // else the answer is cut
    bool own_form;  // the service keeps numbers without blanks
    bool edited;    // then, each taken up by a local run
    bool deleted;
  };
  const Case cases[] = {
      {"cut, then edited", false, false, true, false},
      {"cut, then edited and deleted", false, false, true, true},
      {"killed, kept in the service's own form", true, true, false, false},
      {"cut, kept in the service's own form, then deleted", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    endpoints_.ClearFaults();
    std::vector<Person> people = People("S", 2, 1300, "Old", "old.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    Person made = People("N", 1, 1400, "Mine", "")[0];
    made.mobile = "139 1000 1400";
    ASSERT_NO_FATAL_FAILURE(PutOnPhone(0, made));
    RunAll({u"local_sync"});
    if (c.own_form) {
      endpoints_.NormaliseStored([](nlohmann::json* contact) {
        for (auto& tel : (*contact)["tels"]) {
          std::string number = tel["value"];
          number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
          tel["value"] = number;
        }
      });
      made.mobile = "13910001400";
    }
    if (c.killed) {
      ASSERT_EQ(contact::kSyncFaultExitCode,
                RunQuietly(u"sync", At(contact::kPointCreatesAnswered, 1)));
    } else {
      service_->SetReplies("contact/create_batch.json",
                           {fake_service::Reply::FromHandler().CutMidBody(),
                            fake_service::Reply::FromHandler()});
      RunAll({u"sync"});
    }
    ASSERT_EQ(3u, endpoints_.Contacts(kOwnerUid).size());
    if (c.edited) {
      made.company = "Mine again";
      ASSERT_NO_FATAL_FAILURE(PutOnPhone(PhoneRecordOf(made.name), made));
      RunAll({u"local_sync"});
    }
    if (c.deleted) {
      ASSERT_TRUE(platform::PhoneContactDelete(PhoneRecordOf(made.name)));
      RunAll({u"local_sync"});
    } else {
      people.push_back(made);
    }
    RunAll({u"sync"});
    ExpectOnceEverywhere(people);
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(people);
  }
}

TEST_F(SyncKillTest, ADownloadOfNewContactsKilledAnywhereIsFinishedByTheNextRun) {
  const std::string phone_done = At(contact::kPointDownloadPhoneDone, 3);
  ExpectDownloadsFinished(
      false, {{"the third batch's phone items committed, its rows not", phone_done, {u"sync"}},
              {"the same, with a local run before the next sync", phone_done,
               {u"local_sync", u"sync"}},
              {"inside the second batch", At(contact::kPointDownloadStoring, 20),
               {u"local_sync", u"sync"}}});
}

TEST_F(SyncKillTest, ALongDownloadKilledInsideAUnitOfPagesIsFinishedByTheNextRun) {
  // 300 new contacts are stored two pages (32 contacts) at a time.
  ExpectDownloadsFinished(
      false,
      {{"inside the second unit, its first page written", At(contact::kPointDownloadStoring, 50),
        {u"local_sync", u"sync"}},
       {"the second unit's phone items committed, its rows not",
        At(contact::kPointDownloadPhoneDone, 2), {u"sync"}}},
      300);
}

TEST_F(SyncKillTest, ADownloadOfChangesKilledAnywhereIsFinishedByTheNextRun) {
  ExpectDownloadsFinished(
      true, {{"after the first batch", At(contact::kPointDownloadBatchDone, 1),
              {u"local_sync", u"sync"}},
             {"between the phone and the rows of the second batch",
              At(contact::kPointDownloadPhoneDone, 2), {u"local_sync", u"sync"}},
             {"the same, synchronised again at once", At(contact::kPointDownloadPhoneDone, 2),
              {u"sync"}}});
}

TEST_F(SyncKillTest, PhoneEditsMadeAfterADownloadKilledInTheirUnitAreKept) {
  // 40 contacts changed on the service come down 16 to a unit; the run
  // dies inside the first unit, and the user then edits half of that unit
  // on the phone before the next runs, which may begin with a sync that
  // no local run has gone before.
  struct Case {
    const char* what;
    std::string exit_at;
    std::vector<const char16_t*> first;  // the runs before the local run
  };
  const Case cases[] = {
      {"the unit's phone items committed, its rows not", At(contact::kPointDownloadPhoneDone, 1),
       {}},
      {"the unit's phone items written, not committed", At(contact::kPointDownloadStoring, 5),
       {}},
      {"the unit's phone items committed, then a sync", At(contact::kPointDownloadPhoneDone, 1),
       {u"sync"}},
      {"the unit's phone items written, then a sync", At(contact::kPointDownloadStoring, 5),
       {u"sync"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<Person> people = People("S", 40, 100, "Old", "old.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    ExpectOnceEverywhere(people);
    const std::vector<Person> changed = People("S", 40, 100, "New", "new.cn");
    for (const auto& entry : endpoints_.Contacts(kOwnerUid)) {
      const std::string name = entry.second["given_name"];
      ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, entry.first,
                                           changed[std::stoi(name.substr(1))].Card()));
    }
    ASSERT_EQ(contact::kSyncFaultExitCode, RunQuietly(u"sync", c.exit_at));

    // The user's edits win over the service's copy, as an edit made on the
    // phone always does; the service's other changes come down.
    std::vector<Person> expected = changed;
    for (int i = 0; i < 8; ++i) {
      Person edited = people[i];
      edited.company = "Mine";
      int64_t record = 0;
      for (const auto& entry : PhonePeople()) {
        if (entry.second.rfind(edited.name + " ", 0) == 0) record = platform::OidRecord(entry.first);
      }
      ASSERT_NE(0, record);
      ASSERT_NO_FATAL_FAILURE(PutOnPhone(record, edited));
      expected[i] = edited;
    }
    RunAll(c.first);
    for (int i = 0; i < 8; ++i) {
      EXPECT_TRUE(PhoneHolds(expected[i])) << expected[i].name;
      // A sync before the local run has stored the service's copy under the
      // edit: what the phone does not hold of it stays.
      if (!c.first.empty()) expected[i].email = changed[i].email;
    }
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
  }
}

// The user edits a contact on the phone and syncs before any local run has
// seen the edit, while the service has changed or dropped that contact:
// the phone keeps the edit and the row stays, and once a local run takes
// the edit up it reaches the service, with what only the service held.
TEST_F(SyncKillTest, PhoneEditsNoLocalRunHasSeenAreNeitherRewrittenNorRemoved) {
  struct Case {
    const char* what;
    bool dropped;  // else changed there
  };
  const Case cases[] = {
      {"changed on the service", false},
      {"gone from the service", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::vector<Person> people = People("S", 5, 400, "Old", "old.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    Person edited = people[0];
    edited.company = "Mine";
    ASSERT_NO_FATAL_FAILURE(PutOnPhone(PhoneRecordOf("S0"), edited));
    const int64_t id = ServiceIdOf("S0");
    Person changed = people[0];
    changed.company = "New";
    changed.email = "S0@new.cn";
    if (c.dropped)
      ASSERT_TRUE(endpoints_.RemoveContact(kOwnerUid, id));
    else
      ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, id, changed.Card()));

    RunAll({u"sync"});
    EXPECT_TRUE(PhoneHolds(edited));
    EXPECT_EQ(5, Count("SELECT count(*) FROM contact WHERE delete_state=0"));

    std::vector<Person> expected = people;
    expected[0] = edited;
    // The service's change of what the phone does not hold stays.
    if (!c.dropped) expected[0].email = changed.email;
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
  }
}

// The local run has taken an edit, or a new contact, and the user edits it
// again on the phone before the sync that sends the first: the service's
// answer to the first does not write it back over the second, which the
// next local run takes up and sends.
TEST_F(SyncKillTest, ASecondEditMadeBeforeTheFirstGoesUpIsKept) {
  struct Case {
    const char* what;
    bool made_here;  // else one of the service's, edited
  };
  const Case cases[] = {
      {"an edited contact", false},
      {"a contact made on the phone", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<Person> people = People("S", 3, 700, "Old", "old.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    Person first = c.made_here ? People("N", 1, 800, "Mine", "")[0] : people[0];
    first.company = "Mine";
    ASSERT_NO_FATAL_FAILURE(PutOnPhone(c.made_here ? 0 : PhoneRecordOf(first.name), first));
    RunAll({u"local_sync"});
    Person second = first;
    second.company = "Mine again";
    ASSERT_NO_FATAL_FAILURE(PutOnPhone(PhoneRecordOf(first.name), second));

    RunAll({u"sync"});
    EXPECT_TRUE(PhoneHolds(second));
    std::vector<Person> expected = people;
    if (c.made_here)
      expected.push_back(second);
    else
      expected[0] = second;
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
  }
}

// An edit the local run has taken, whose update fails once (the service
// fails it, or takes it and its answer is cut) while the service has
// changed that contact: the same run's download leaves it, and the next
// run's update wins over the service's copy.
TEST_F(SyncKillTest, AnEditWhoseUpdateFailsWaitsForItsUpdateNotTheServicesCopy) {
  struct Case {
    const char* what;
    fake_service::Reply reply;
  };
  const Case cases[] = {
      {"a 500", fake_service::Reply::Json(500, {{"error", "busy"}})},
      {"taken, its answer cut", fake_service::Reply::FromHandler().CutMidBody()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Person edited;
    int64_t id = 0;
    std::vector<Person> people;
    ASSERT_NO_FATAL_FAILURE(people = EditTakenThenChangedThere(5, 500, &edited, &id));
    service_->SetReplies("contact/update/" + std::to_string(id) + ".json",
                         {c.reply, fake_service::Reply::FromHandler()});

    RunAll({u"sync"});
    EXPECT_TRUE(PhoneHolds(edited));
    EXPECT_EQ(1, Count("SELECT count(*) FROM contact WHERE first_name='S0' AND "
                       "organization='Mine' AND update_state=1"));

    std::vector<Person> expected = people;
    expected[0] = edited;
    RunAll({u"sync"});
    ExpectOnceEverywhere(expected);
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
  }
}

// An edit the service refuses stays with its row: every sync sends it
// again, ends without success with the refusal counted, and logs the
// contact, the status and the start of the service's answer; the phone
// keeps the edit and the contact takes no change from the service until
// the service takes it. One case per answer, each its own test: the sync
// reports to a window of this process, which a fresh program folder within
// one test would take from it.
struct RefusedEditCase {
  const char* name;
  fake_service::Reply reply;
  const char* logged;
  const char* counters;  // a refusal counts as failed; an unreadable answer is none
};

const RefusedEditCase kRefusedEditCases[] = {
    {"RefusedWithItsReason", fake_service::Reply::Json(400, {{"error", "号码无效"}}),
     "SendModifiedContact: unusable reply, status_code 400: \"{\"error\":\"号码无效\"}\"",
     "copy 0 0 0 0 0 0 0 1"},
    {"FailedWithAPage", fake_service::Reply::Raw(500, "<html>\r\nbusy</html>"),
     "SendModifiedContact: unusable reply, status_code 500: \"<html>??busy</html>\"",
     "copy 0 0 0 0 0 0 0 0"},
};

class RefusedEditTest : public SyncKillTest, public testing::WithParamInterface<int> {};

TEST_P(RefusedEditTest, AnEditTheServiceRefusesIsSentAgainAndSaidUntilItIsTaken) {
  const RefusedEditCase& c = kRefusedEditCases[GetParam()];
  Person edited;
  int64_t id = 0;
  std::vector<Person> people;
  ASSERT_NO_FATAL_FAILURE(people = EditTakenThenChangedThere(3, 900, &edited, &id));
  const std::string path = "contact/update/" + std::to_string(id) + ".json";
  service_->SetReplies(path, {c.reply});
  const std::string log_before = ReadDebugLog();

  const size_t updates = UpdateRequests();
  const int kRuns = 3;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE(run);
    SyncWindowRecorder recorder;
    ASSERT_EQ(0, RunMode(u"sync", &recorder));
    const std::vector<std::string> reports = recorder.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ("end " + std::to_string(contact::kSyncErrorContacts), reports.back());
    EXPECT_NE(reports.end(), std::find(reports.begin(), reports.end(), c.counters));
    EXPECT_EQ(updates + run, UpdateRequests());
    EXPECT_TRUE(PhoneHolds(edited));
    EXPECT_EQ(1, Count("SELECT count(*) FROM contact WHERE first_name='S0' AND "
                       "organization='Mine' AND update_state=1"));
  }
  const std::string logged = ReadDebugLog().substr(log_before.size());
  EXPECT_EQ(kRuns, Occurrences(logged, c.logged)) << logged;
  EXPECT_EQ(kRuns, Occurrences(logged, "the edit of \"S0\" (contact ")) << logged;

  // Taken at last: the phone's copy is everywhere, and the run succeeds.
  service_->SetReplies(path, {});
  SyncWindowRecorder recorder;
  ASSERT_EQ(0, RunMode(u"sync", &recorder));
  ASSERT_FALSE(recorder.Reports().empty());
  EXPECT_EQ("end 0", recorder.Reports().back());
  std::vector<Person> expected = people;
  expected[0] = edited;
  ExpectOnceEverywhere(expected);
}

INSTANTIATE_TEST_SUITE_P(, RefusedEditTest,
                         testing::Range(0, static_cast<int>(std::size(kRefusedEditCases))),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kRefusedEditCases[info.param].name);
                         });

// The service changes a contact whose phone item the user has just
// edited, and a sync keeps the edit. Kept, the edit goes up once the local
// run has taken it. Undone on the phone, the item takes the service's copy
// at the next local run or sync, whichever comes first, also when that run
// dies with the item written and its row not, and nothing goes up. A
// database whose rows carry no such mark (an older release's) leaves the
// item as the user left it and sends nothing.
TEST_F(SyncKillTest, AnEditKeptFromTheServicesCopyGoesUpOrUndoneTakesTheCopy) {
  struct Case {
    const char* what;
    bool undone;
    bool mark_lost;
    const char16_t* killed;  // a run that dies with the item written, or null
    std::vector<const char16_t*> first;
  };
  const Case cases[] = {
      {"kept", false, false, nullptr, {u"local_sync", u"sync"}},
      {"undone, a local run first", true, false, nullptr, {u"local_sync"}},
      {"undone, a sync first", true, false, nullptr, {u"sync"}},
      {"undone, the sync dying with the item written", true, false, u"sync",
       {u"local_sync"}},
      {"undone, the local run dying with the item written", true, false, u"local_sync",
       {u"sync"}},
      {"undone, the mark lost", true, true, nullptr, {u"local_sync", u"sync"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::vector<Person> people = People("S", 3, 950, "Old", "old.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    const int64_t record = PhoneRecordOf("S0");
    std::vector<platform::PhoneContactProperty> as_taken;
    ASSERT_TRUE(platform::PhoneContactLoad(record, &as_taken));
    Person changed = people[0];
    changed.company = "New";
    changed.email = "S0@new.cn";
    ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, ServiceIdOf("S0"), changed.Card()));
    Person edited = people[0];
    edited.name = "S0x";
    ASSERT_NO_FATAL_FAILURE(PutOnPhone(record, edited));
    RunAll({u"sync"});
    ASSERT_TRUE(PhoneHolds(edited));
    const size_t updates = UpdateRequests();

    if (c.undone) {
      ASSERT_TRUE(platform::PhoneContactStoreRecord(record, as_taken));
    }
    if (c.mark_lost) Profile::GetInstance()->SetString(u"CONTACT_SKIPPED_REWRITES", u"");
    if (c.killed) {
      ASSERT_EQ(contact::kSyncFaultExitCode,
                RunQuietly(c.killed, At(contact::kPointRewriteWritten, 1)));
    }
    RunAll(c.first);
    std::vector<Person> expected = people;
    if (c.mark_lost) {
      // Nothing tells the undone edit from the item as last taken.
      EXPECT_TRUE(PhoneHolds(people[0]));
      EXPECT_EQ(changed.Everywhere(), ServicePeople()[ServiceIdOf("S0")]);
      EXPECT_EQ(updates, UpdateRequests());
      continue;
    }
    if (c.undone) {
      EXPECT_TRUE(PhoneHolds(changed));
      expected[0] = changed;
    } else {
      // The phone's copy wins where the phone holds the field; the
      // service's change of the rest stays.
      expected[0] = edited;
      expected[0].email = changed.email;
    }
    ExpectOnceEverywhere(expected);
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
    EXPECT_EQ(updates + (c.undone ? 0 : 1), UpdateRequests());
    // A rewrite finished, or an edit taken, is no longer kept to finish.
    EXPECT_TRUE(contact::ContactManagerSqlite(false, false).GetSkippedRewrites().empty());
    // Settled: the service's next change reaches the phone.
    expected[0].company = "Newer";
    ASSERT_TRUE(
        endpoints_.ChangeContact(kOwnerUid, ServiceIdOf(expected[0].name), expected[0].Card()));
    RunAll({u"sync"});
    ExpectOnceEverywhere(expected);
  }
}

// An edit made on the phone while a download of that contact is under way,
// before its unit is stored (the page's answer held back) or after (the
// run dies once the unit is in): either way the edit is kept and goes up,
// with what only the service held.
TEST_F(SyncKillTest, APhoneEditMadeWhileADownloadRunsIsKeptInEitherOrder) {
  struct Case {
    const char* what;
    bool before_store;  // else after the unit is stored
  };
  const Case cases[] = {
      {"before the unit is stored", true},
      {"after the unit is stored", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<Person> people = People("S", 5, 600, "Old", "old.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    people = People("S", 5, 600, "New", "new.cn");
    for (const Person& person : people)
      ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, ServiceIdOf(person.name), person.Card()));
    Person edited = people[0];
    edited.company = "Mine";

    if (c.before_store) {
      ASSERT_NO_FATAL_FAILURE(SyncWhileHeld("contact/show_batch.json",
                                            [&] { PutOnPhone(PhoneRecordOf("S0"), edited); }));
    } else {
      ASSERT_EQ(contact::kSyncFaultExitCode,
                RunQuietly(u"sync", At(contact::kPointDownloadBatchDone, 1)));
      ASSERT_NO_FATAL_FAILURE(PutOnPhone(PhoneRecordOf("S0"), edited));
      RunAll({u"sync"});
    }
    EXPECT_TRUE(PhoneHolds(edited));
    std::vector<Person> expected = people;
    expected[0] = edited;
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
  }
}

// The user changes a contact in the program's screens while a sync's
// request about it is on its way (the phone's companion started the sync
// process): an edit made then is kept and goes up, whatever the service
// answers, and a contact deleted then stays deleted.
TEST_F(SyncKillTest, AChangeMadeWhileItsRequestIsOnItsWayIsKept) {
  struct Case {
    const char* what;
    const char* held;  // "update", "create", "download" or "list"
    bool deleted;      // else edited
  };
  const Case cases[] = {
      {"its update on its way, edited again", "update", false},
      {"its update on its way, deleted", "update", true},
      {"its create on its way, edited", "create", false},
      {"its create on its way, deleted", "create", true},
      {"the service's change coming down, edited", "download", false},
      {"the service's change coming down, deleted", "download", true},
      {"the list without it on its way, edited", "list", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<Person> people = People("S", 3, 1100, "Old", "old.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    const std::string held = c.held;
    std::string path;
    Person* changed = &people[0];
    if (held == "update") {
      people[0].company = "First";
      ASSERT_NO_FATAL_FAILURE(EditInScreens(people[0]));
      path = "contact/update/" + std::to_string(ServiceIdOf("S0")) + ".json";
    } else if (held == "create") {
      people.push_back(People("N", 1, 1200, "", "")[0]);
      changed = &people.back();
      ASSERT_NO_FATAL_FAILURE(PutOnPhone(0, *changed));
      RunAll({u"local_sync"});
      path = "contact/create_batch.json";
    } else if (held == "download") {
      const std::vector<Person> changed_there = People("S", 3, 1100, "New", "new.cn");
      for (const Person& person : changed_there)
        ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, ServiceIdOf(person.name), person.Card()));
      // The user's edit is of the copy the screens show, the older one.
      people = {people[0], changed_there[1], changed_there[2]};
      path = "contact/show_batch.json";
    } else {
      ASSERT_TRUE(endpoints_.RemoveContact(kOwnerUid, ServiceIdOf("S0")));
      path = "contact.json";
    }
    const Person target = *changed;
    ASSERT_NO_FATAL_FAILURE(SyncWhileHeld(path, [&] {
      if (c.deleted) {
        DeleteInScreens(target.name);
      } else {
        Person edited = target;
        edited.company = "Mine";
        EditInScreens(edited);
      }
    }));
    if (c.deleted) {
      people.erase(people.begin() + (changed - people.data()));
      EXPECT_EQ(0, PhoneRecordOf(target.name));
    } else {
      changed->company = "Mine";
      EXPECT_TRUE(PhoneHolds(*changed));
    }
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(people);
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(people);
  }
}

// A download that dies between its phone items and its rows leaves marks
// with what each item now holds, so that no one takes the items for the
// user's edits, also when the service has changed them again since. Where
// that is lost (an older release's marks, a failed write), the item is
// taken as the download's all the same: nothing goes up as an edit,
// whichever run comes first.
TEST_F(SyncKillTest, ADownloadKilledBetweenItsItemsAndRowsSendsNoEdits) {
  struct Case {
    const char* what;
    bool checksums_lost;
    std::vector<const char16_t*> after;
  };
  const Case cases[] = {
      {"a local run first", false, {u"local_sync", u"sync"}},
      {"a sync first", false, {u"sync"}},
      {"the checksums lost, a local run first", true, {u"local_sync", u"sync"}},
      {"the checksums lost, a sync first", true, {u"sync"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Person> people;
    ASSERT_NO_FATAL_FAILURE(
        KillADownload(true, At(contact::kPointDownloadPhoneDone, 2), 40, &people));
    if (c.checksums_lost) Profile::GetInstance()->SetString(u"CONTACT_PHONE_REWRITES", u"");
    people = People("S", 40, 100, "Newer", "newer.cn");
    for (const Person& person : people)
      ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, ServiceIdOf(person.name), person.Card()));
    const size_t updates = UpdateRequests();
    RunAll(c.after);
    ExpectOnceEverywhere(people);
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(people);
    EXPECT_EQ(updates, UpdateRequests());
  }
}

// Items the service sends in another order than the phone's, or with
// labels in lower case, are written to the phone in its order: what a
// download that dies in its unit kept of them is what the phone holds,
// and the local run takes none of them for an edit.
TEST_F(SyncKillTest, ItemsInTheServicesOrderAreKeptAsThePhoneHoldsThem) {
  struct Case {
    const char* what;
    const char* first_type;
    const char* second_type;
  };
  const Case cases[] = {
      {"out of the phone's order", "OTHER", "CELL"},
      {"a label in lower case", "cell", "OTHER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    auto card = [&c](int i, const std::string& company) {
      const std::string n = std::to_string(10 + i);
      return nlohmann::json{{"family_name", ""},
                            {"given_name", "T" + n},
                            {"organization", company},
                            {"tels",
                             {{{"type", c.first_type}, {"value", "1380000" + n}},
                              {{"type", c.second_type}, {"value", "1390000" + n}}}}};
    };
    std::map<int64_t, int> ids;
    for (int i = 0; i < 20; ++i) ids[endpoints_.AddContact(kOwnerUid, card(i, "Old"))] = i;
    RunAll({u"sync"});
    for (const auto& entry : ids)
      ASSERT_TRUE(endpoints_.ChangeContact(kOwnerUid, entry.first, card(entry.second, "New")));
    ASSERT_EQ(contact::kSyncFaultExitCode,
              RunQuietly(u"sync", At(contact::kPointDownloadPhoneDone, 1)));
    const size_t updates = UpdateRequests();

    RunAll({u"local_sync"});
    EXPECT_EQ(0, Count("SELECT count(*) FROM contact WHERE update_state=1"));
    RunAll({u"sync", u"local_sync", u"sync"});
    EXPECT_EQ(updates, UpdateRequests());
    EXPECT_EQ(20, Count("SELECT count(*) FROM contact WHERE organization='New' AND "
                        "create_state=0 AND update_state=0 AND delete_state=0"));
    for (const auto& entry : endpoints_.Contacts(kOwnerUid))
      EXPECT_EQ("New", entry.second["organization"]) << entry.first;
  }
}

TEST_F(SyncKillTest, LocalRunsUpdatesAndDeletesKilledAnywhereAreFinishedByTheNextRun) {
  struct Case {
    const char* what;
    const char16_t* killed;
    std::string exit_at;
  };
  const Case cases[] = {
      {"a local run after 12 records", u"local_sync", At(contact::kPointLocalRecord, 12)},
      {"updates, the third answer in hand", u"sync", At(contact::kPointUpdateAnswered, 3)},
      {"deletes, the answer in hand", u"sync", At(contact::kPointDeletesAnswered, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // 20 contacts in step everywhere; then, on the phone, five changed,
    // five deleted and five new.
    std::vector<Person> people = People("S", 20, 200, "Old", "work.cn");
    for (const Person& person : people) endpoints_.AddContact(kOwnerUid, person.Card());
    RunAll({u"sync"});
    ExpectOnceEverywhere(people);
    std::vector<Person> expected;
    for (size_t i = 0; i < people.size(); ++i) {
      int64_t record = 0;
      for (const auto& entry : PhonePeople()) {
        if (entry.second == people[i].OnPhone()) record = platform::OidRecord(entry.first);
      }
      ASSERT_NE(0, record);
      if (i < 5) {
        people[i].company = "New";
        ASSERT_NO_FATAL_FAILURE(PutOnPhone(record, people[i]));
        expected.push_back(people[i]);
      } else if (i < 10) {
        ASSERT_TRUE(platform::PhoneContactDelete(record));
      } else {
        expected.push_back(people[i]);
      }
    }
    for (const Person& person : People("N", 5, 300, "", "")) {
      ASSERT_NO_FATAL_FAILURE(PutOnPhone(0, person));
      expected.push_back(person);
    }
    if (std::u16string(c.killed) == u"sync") RunAll({u"local_sync"});
    ASSERT_EQ(contact::kSyncFaultExitCode, RunQuietly(c.killed, c.exit_at));
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
    RunAll({u"local_sync", u"sync"});
    ExpectOnceEverywhere(expected);
  }
}

// A service contact as comparable text.
std::map<std::string, std::string> Comparable(const nlohmann::json& contact) {
  return fake_service::ContactEndpoints::Comparable(contact);
}

// The edits of the table in PhoneEditTest, in its order.
constexpr int kPhoneEdits = 7;
const char* const kPhoneEditNames[kPhoneEdits] = {
    "Name", "MsnValue", "IcqValue", "OtherCity", "OtherNumber", "StreetWithSeparator", "Picture"};

// A contact edited on the phone by its user, then synchronised: the edit
// reaches the table and the service, and everything the phone cannot show
// (labels, protocols, parts holding the address separator, the service's
// avatar) stays as it was entered. One case per edit (the table in the
// test), each its own test: a case runs the sync programs several times
// over, and seven of them in one test outlast a test's time on a busy
// machine.
class PhoneEditTest : public SyncKillTest, public testing::WithParamInterface<int> {
 protected:
  static constexpr CEPROPID kHomeTel = 0x0099001F;
  static constexpr CEPROPID kEmail1 = 0x0090001F;
  static constexpr CEPROPID kIm1 = 0x0093001F;
  static constexpr CEPROPID kIm2 = 0x0094001F;
  static constexpr CEPROPID kHomeStreet = 0x00D1001F;
  static constexpr CEPROPID kOtherStreet = 0x00E1001F;

  void SetUp() override {
    SyncKillTest::SetUp();
    uploads_ = std::make_unique<fake_service::UploadStore>(service_.get());
  }
  void TearDown() override {
    uploads_.reset();
    SyncKillTest::TearDown();
  }

  // The phone's only record, by property id.
  static std::map<CEPROPID, platform::PhoneContactProperty> PhoneRecord(int64_t* record) {
    std::vector<int64_t> records;
    EXPECT_TRUE(platform::PhoneContactIds(&records));
    EXPECT_EQ(1u, records.size());
    std::map<CEPROPID, platform::PhoneContactProperty> out;
    if (records.size() != 1) return out;
    *record = records[0];
    std::vector<platform::PhoneContactProperty> properties;
    EXPECT_TRUE(platform::PhoneContactLoad(records[0], &properties));
    for (const auto& property : properties) out[property.propid] = property;
    return out;
  }

  // The texts of the phone's only record.
  static std::map<CEPROPID, std::string> PhoneTexts() {
    int64_t record = 0;
    std::map<CEPROPID, std::string> texts;
    for (const auto& entry : PhoneRecord(&record)) {
      if ((entry.first & 0xFFFF) == CEVT_LPWSTR) texts[entry.first] = WideToUTF8(entry.second.text);
    }
    return texts;
  }

  // The table's only contact as the service object the program makes of it.
  static nlohmann::json TableContact() {
    sql::Statement row(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
        "SELECT contact_id FROM contact"));
    EXPECT_TRUE(row.Step());
    ContactWithData stored;
    EXPECT_TRUE(contact::ContactManagerSqlite(false, true).GetContactById(row.ColumnInt64(0),
                                                                           &stored));
    DictionaryValue json;
    contact::BuildContactJson(&stored, &json);
    std::string text;
    JSONWriter::Write(&json, false, &text);
    return nlohmann::json::parse(text);
  }

  std::unique_ptr<fake_service::UploadStore> uploads_;
};

TEST_P(PhoneEditTest, AnEditOnThePhoneReachesTheServiceWithWhatThePhoneCannotShowKept) {
  const std::string kOld = "1 rue \u2299 étoile";
  const std::string kNew = "2 rue \u2299 lune \\ nord";
  const nlohmann::json card = {
      {"family_name", "Lin"},
      {"given_name", "Mei"},
      {"avatar", "http://media.example.cn/7.jpg"},
      {"tels",
       {{{"type", "CELL"}, {"value", "13800000001"}},
        {{"type", "OTHER"}, {"value", "13800000002"}}}},
      {"emails", {{{"type", "INTERNET"}, {"value", "mei@acme.cn"}}}},
      {"ims",
       {{{"protocol", "msn"}, {"type", "WORK"}, {"value", "mei@msn"}},
        {{"protocol", "icq"}, {"type", "HOME"}, {"value", "123"}}}},
      {"addresses",
       {{{"type", "HOME"},
         {"country", "FR"},
         {"region", "IDF"},
         {"city", "Paris"},
         {"street", kOld},
         {"postal", "75001"}},
        {{"type", "OTHER"},
         {"country", "CN"},
         {"region", ""},
         {"city", "Town"},
         {"street", "9 Side St"},
         {"postal", "100"}}}},
  };
  // What the phone holds of the card.
  const std::map<CEPROPID, std::string> on_phone = {
      {kFirstName, "Mei"},         {0x0084001F, "Lin"},
      {kMobile, "13800000001"},    {kHomeTel, "13800000002"},
      {kEmail1, "mei@acme.cn"},    {kIm1, "123"},
      {kIm2, "mei@msn"},           {kHomeStreet, kOld},
      {0x00D2001F, "Paris"},       {0x00D3001F, "IDF"},
      {0x00D4001F, "75001"},       {0x00D5001F, "FR"},
      {kOtherStreet, "9 Side St"}, {0x00E2001F, "Town"},
      {0x00E4001F, "100"},         {0x00E5001F, "CN"},
  };
  std::vector<uint8_t> picture;
  ASSERT_TRUE(EncodeBitmapAsJpeg(SolidBitmap(48, 48, SK_ColorRED), &picture));

  struct Case {
    const char* what;
    CEPROPID propid;  // the text edited; 0: the picture is set
    std::string text;
    std::function<void(nlohmann::json*)> on_service;
  } cases[] = {
      {"the name", kFirstName, "Meimei",
       [](nlohmann::json *c) { (*c)["given_name"] = "Meimei"; }},
      {"the msn account's value", kIm2, "mei@live",
       [](nlohmann::json *c) { (*c)["ims"][0]["value"] = "mei@live"; }},
      {"the icq account's value", kIm1, "456",
       [](nlohmann::json *c) { (*c)["ims"][1]["value"] = "456"; }},
      {"the other address's city", 0x00E2001F, "City",
       [](nlohmann::json *c) { (*c)["addresses"][1]["city"] = "City"; }},
      {"the other number", kHomeTel, "13900000002",
       [](nlohmann::json *c) { (*c)["tels"][1]["value"] = "13900000002"; }},
      {"a street typed with the separator and the escape", kHomeStreet, kNew,
       [&kNew](nlohmann::json *c) { (*c)["addresses"][0]["street"] = kNew; }},
      {"the picture", 0, "", nullptr},
  };
  static_assert(sizeof(cases) / sizeof(cases[0]) == kPhoneEdits, "a name per case");
  {
    const Case& c = cases[GetParam()];
    SCOPED_TRACE(c.what);
    const int64_t id = endpoints_.AddContact(kOwnerUid, card);
    RunAll({u"sync"});
    EXPECT_EQ(on_phone, PhoneTexts());
    EXPECT_EQ(Comparable(card), Comparable(TableContact()));

    int64_t record = 0;
    std::map<CEPROPID, platform::PhoneContactProperty> properties = PhoneRecord(&record);
    ASSERT_NE(0, record);
    if (c.propid) {
      properties[c.propid].propid = c.propid;
      properties[c.propid].text = UTF8ToWide(c.text);
    } else {
      properties[PIM_PROPID_PICTURE].propid = PIM_PROPID_PICTURE;
      properties[PIM_PROPID_PICTURE].data = picture;
    }
    std::vector<platform::PhoneContactProperty> edited;
    for (const auto& entry : properties) edited.push_back(entry.second);
    ASSERT_TRUE(platform::PhoneContactStoreRecord(record, edited));
    RunAll({u"local_sync", u"sync"});

    nlohmann::json expected = card;
    std::map<CEPROPID, std::string> expected_phone = on_phone;
    if (c.propid) {
      c.on_service(&expected);
      expected_phone[c.propid] = c.text;
    } else {
      // The table holds the picture, which went up: the service's contact
      // names it instead of the avatar it had.
      sql::Statement image(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
          "SELECT image, url, create_state, update_state FROM image"));
      ASSERT_TRUE(image.Step());
      std::vector<uint8_t> stored;
      image.ColumnBlobAsVector(0, &stored);
      SkBitmap decoded;
      ASSERT_TRUE(SkImageDecoder::DecodeMemory(stored.data(), stored.size(), &decoded));
      EXPECT_EQ(48, decoded.width());
      const std::string url = endpoints_.Contacts(kOwnerUid)[id].value("avatar", std::string());
      EXPECT_EQ(url, image.ColumnString(1));
      EXPECT_EQ("00", std::to_string(image.ColumnInt(2)) + std::to_string(image.ColumnInt(3)));
      EXPECT_FALSE(image.Step());
      std::vector<uint8_t> served;
      ASSERT_TRUE(DownloadImageData(UTF8ToWide(url), nullptr, &served));
      EXPECT_EQ(stored, served);
      expected["avatar"] = url;
    }
    EXPECT_EQ(Comparable(expected), Comparable(endpoints_.Contacts(kOwnerUid)[id]));
    EXPECT_EQ(Comparable(expected), Comparable(TableContact()));
    EXPECT_EQ(expected_phone, PhoneTexts());
    EXPECT_EQ(0, Count("SELECT count(*) FROM contact WHERE create_state<>0 OR update_state<>0"));

    // Settled: the phone's record reads as what the table holds, so another
    // round sends nothing and changes nothing.
    const int64_t stamp = endpoints_.Contacts(kOwnerUid)[id]["modified_at"];
    RunAll({u"local_sync", u"sync"});
    EXPECT_EQ(stamp, endpoints_.Contacts(kOwnerUid)[id]["modified_at"].get<int64_t>());
    EXPECT_EQ(Comparable(expected), Comparable(TableContact()));
    EXPECT_EQ(expected_phone, PhoneTexts());
    EXPECT_EQ(c.propid == 0, PhoneRecord(&record).count(PIM_PROPID_PICTURE) == 1);
  }
}

INSTANTIATE_TEST_SUITE_P(, PhoneEditTest, testing::Range(0, kPhoneEdits),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kPhoneEditNames[info.param]);
                         });

}  // namespace
}  // namespace shell
