// The "sync" and "local_sync" modes as real processes of the program,
// reporting to a window of this test process through the platform's
// cross-process window messages, against a fake service on loopback.
#include <memory>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "contact/sync_window_recorder.h"
#include "fake_service/contact_endpoints.h"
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

namespace shell {
namespace {

using contact_testing::SyncWindowRecorder;

constexpr DWORD kProcessLimitMs = 60000;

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

// Each run is a test of its own: window handles are unique only within
// one life of the program folder.
TEST_F(SyncModesTest, TheSyncProcessReportsItsRunToAWindowOfAnotherProcess) {
  SeedService({"Ann", "Bob"});
  SyncWindowRecorder recorder;
  EXPECT_EQ(0, RunMode(u"sync", &recorder));
  EXPECT_EQ(std::vector<std::string>({"P1:0", "P1:100", "P2:0", "P3:0", "P3:50", "P2:100",
                                      "copy 2 0 0 0 0 0 0 0", "P5:0", "P5:100", "end 0"}),
            recorder.Reports());
  EXPECT_EQ(AddedIds(), recorder.Notices());
  EXPECT_EQ(2, Count("SELECT count(*) FROM contact"));
}

TEST_F(SyncModesTest, AFailedSyncProcessEndsWithItsErrorAndNoCounters) {
  SeedService({"Ann", "Bob"});
  service_->SetReplies("contact.json", {fake_service::Reply::Json(500, {{"error", "busy"}})});
  SyncWindowRecorder recorder;
  EXPECT_EQ(0, RunMode(u"sync", &recorder));
  EXPECT_EQ(std::vector<std::string>({"P1:0", "P1:100", "P2:0", "end 5"}), recorder.seen());
  EXPECT_EQ(0, Count("SELECT count(*) FROM contact"));
}

TEST_F(SyncModesTest, TheLocalSyncProcessTakesInThePhonesContacts) {
  AddOnPhone(u"Ann");
  AddOnPhone(u"Bob");
  SyncWindowRecorder recorder;
  EXPECT_EQ(0, RunMode(u"local_sync", &recorder));
  EXPECT_EQ(std::vector<std::string>({"started", "L0", "L5", "L45", "L85", "L100", "done 0:2"}),
            recorder.Reports());
  EXPECT_EQ(AddedIds(), recorder.Notices());
  EXPECT_EQ(2, Count("SELECT count(*) FROM contact WHERE create_state=1"));
}

TEST_F(SyncModesTest, WhileOneSynchronisationProcessRunsNoOtherStarts) {
  SeedService({"Ann"});
  AddOnPhone(u"Bob");
  // This process stands in for a running synchronisation process.
  HANDLE running = CreateMutexW(nullptr, FALSE, u"wuzo_sync");
  ASSERT_NE(nullptr, running);
  ASSERT_NE(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());

  SyncWindowRecorder refused;
  EXPECT_EQ(0, RunMode(u"sync", &refused));
  EXPECT_EQ(std::vector<std::string>({"end 1"}), refused.seen());
  EXPECT_EQ(0, RunMode(u"local_sync", &refused));
  EXPECT_EQ(std::vector<std::string>({"end 1"}), refused.seen());
  EXPECT_EQ(0, Count("SELECT count(*) FROM contact"));

  // Once it has ended, the next one runs.
  ASSERT_TRUE(CloseHandle(running));
  SyncWindowRecorder runs;
  EXPECT_EQ(0, RunMode(u"local_sync", &runs));
  EXPECT_EQ("done 0:1", runs.Reports().back());
}

}  // namespace
}  // namespace shell
