/*
 * Tests the contact synchronisation entry points against a fake service installed on the signed-in
 * fixture. Each test seeds the service's contacts, runs RemoteSyncMain directly, through
 * StartRemoteSyncThread or without a window, and checks what a recording window received and the
 * rows left in contact.db. The contact cache is reset before and after each test, so a cache
 * loaded by one run does not carry into the next. The last test checks the code-to-text table
 * alone, outside the fixture.
 */
#include "contact/remote_sync.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "contact/service_test_fixture.h"
#include "contact/sync_messages.h"
#include "contact/sync_window_recorder.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/upload_store.h"
#include "gfx_kit/sk_bitmap_test_util.h"
#include "layout/page_stack_test_window.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/wait.h"
#include "platform/phone/contact_store.h"

namespace contact {
namespace {

using contact_testing::SyncWindowRecorder;
using fake_service::Reply;

class RemoteSyncTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    platform::ClearPhoneContactFaults();
    ContactManager::ResetCacheForTesting();
    // The phone faults and the cache are cleared before the endpoints go in, so each test starts
    // from the base fixture's state whatever an earlier test left.
    endpoints_.Install(service_.get());
  }
  void TearDown() override {
    ContactManager::ResetCacheForTesting();
    ServiceTest::TearDown();
  }

  // Each name becomes a service contact of kOwnerUid with an empty family name, so a run adds one
  // local row per name.
  void SeedService(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      endpoints_.AddContact(kOwnerUid, {{"family_name", ""}, {"given_name", name}});
  }

  // Every local contact id in ascending order, written "+id" as the recorder and the thread test
  // write kMsgContactAdded notices, so the lists compare directly.
  static std::vector<std::string> ContactIdsAdded() {
    std::vector<std::string> out;
    sql::Statement rows(
        ContactDb()->GetUniqueStatement("SELECT contact_id FROM contact ORDER BY contact_id"));
    while (rows.Step()) out.push_back("+" + std::to_string(rows.ColumnInt64(0)));
    return out;
  }

  fake_service::ContactEndpoints endpoints_;
};

TEST_F(RemoteSyncTest, ARunReportsItsStagesCountersAndChanges) {
  SeedService({"Ann", "Bob"});
  SyncWindowRecorder recorder;
  EXPECT_EQ(kSyncOk, RemoteSyncMain(recorder.window()));
  SyncWindowRecorder::Pump();
  // Stage 3 reports 0 and 50 from inside the contact step, so it falls between "P2:0" and
  // "P2:100"; the counters block, eight values of which the first is 2 here, follows P2:100 and
  // comes before stage 5, as RemoteSyncMain sends them.
  EXPECT_EQ(std::vector<std::string>({"P1:0", "P1:100", "P2:0", "P3:0", "P3:50", "P2:100",
                                      "copy 2 0 0 0 0 0 0 0", "P5:0", "P5:100"}),
            recorder.Reports());
  EXPECT_EQ(ContactIdsAdded(), recorder.Notices());

  // The notifier went with the run: later changes reach no window.
  ContactWithData late = contact_testing::Person(u"", u"Cat", u"");
  // The ScopedChangeNotifier ended with RemoteSyncMain, so this later addition leaves the notice
  // count at 2.
  ASSERT_NE(0, ContactManagerSqlite(false, true).AddContact(&late));
  SyncWindowRecorder::Pump();
  EXPECT_EQ(2u, recorder.Notices().size());
}

TEST_F(RemoteSyncTest, AFailedRunSendsNoCountersAndNoLaterStage) {
  SeedService({"Ann"});
  // A 500 reply to contact.json fails the contact step, so reports stop at "P2:0": neither P2:100,
  // the counters nor stage 5 follow the early return.
  service_->SetReplies("contact.json", {Reply::Json(500, {{"error", "busy"}})});
  SyncWindowRecorder recorder;
  EXPECT_EQ(kSyncErrorContacts, RemoteSyncMain(recorder.window()));
  SyncWindowRecorder::Pump();
  EXPECT_EQ(std::vector<std::string>({"P1:0", "P1:100", "P2:0"}), recorder.Reports());
  EXPECT_TRUE(recorder.Notices().empty());
}

TEST_F(RemoteSyncTest, ARunWithoutAWindowSendsNothing) {
  SeedService({"Ann"});
  SyncWindowRecorder recorder;
  // With a null window no report, block or notice is sent, yet the row count shows the run still
  // added the contact.
  EXPECT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  SyncWindowRecorder::Pump();
  EXPECT_TRUE(recorder.seen().empty());
  EXPECT_EQ(1, Number("SELECT count(*) FROM contact"));
}

TEST_F(RemoteSyncTest, TheThreadReportsToTheTopWindowAndEndsWithItsResult) {
  EnsureResourceBundleForTesting();
  SeedService({"Ann", "Bob", "Cat"});
  base::MessageLoopForUI loop;
  layout::PageStackTestWindow top;
  // The thread reports to the page window as the current top window and posts its notices and last
  // kMsgSyncFinished there.
  ASSERT_TRUE(StartRemoteSyncThread());
  // The posted messages, as the window's queue holds them.
  std::vector<std::string> posted;
  for (;;) {
    // With no handles, WAIT_OBJECT_0 means input arrived; the 60-second limit fails the test
    // instead of hanging it.
    ASSERT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_ALLINPUT))
        << "the synchronisation did not end";
    MSG msg;
    bool finished = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == top.hwnd() && msg.message == kMsgSyncFinished) {
        posted.push_back("end " + std::to_string(msg.lParam));
        finished = true;
      } else if (msg.hwnd == top.hwnd() && msg.message == kMsgContactAdded) {
        posted.push_back("+" + std::to_string(msg.wParam));
      }
      // Every removed message is dispatched, recorded or not, so the window still handles it.
      DispatchMessageW(&msg);
    }
    if (finished) break;
  }
  std::vector<std::string> expected = ContactIdsAdded();
  expected.push_back("end 0");
  // All added ids, then the run's result, 0 here.
  EXPECT_EQ(expected, posted);
}

// A picture the service will not take keeps only its own mark: every
// contact step runs, each run says the picture failed and the log names
// its contact, until the service takes it.
TEST_F(RemoteSyncTest, ARefusedPictureHoldsBackOnlyItself) {
  fake_service::UploadStore uploads(service_.get());
  SeedService({"Ann", "Bob"});
  ASSERT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  ContactManagerSqlite phone(true, false);
  auto id_of = [](const char* name) {
    return Number(std::string("SELECT contact_id FROM contact WHERE first_name='") + name + "'");
  };
  ContactWithData ann, bob;
  ASSERT_TRUE(phone.GetContactById(id_of("Ann"), &ann));
  ann.avatar_ = SolidBitmap(48, 48, SK_ColorRED);
  ann.avatar_changed_ = true;
  ASSERT_TRUE(phone.UpdateContact(&ann));
  ASSERT_TRUE(phone.GetContactById(id_of("Bob"), &bob));
  bob.note_ = u"edited";
  ASSERT_TRUE(phone.UpdateContact(&bob));
  ContactWithData cat = contact_testing::Person(u"", u"Cat", u"13700000003");
  ASSERT_NE(0, phone.AddContact(&cat));
  endpoints_.AddContact(kOwnerUid, {{"family_name", ""}, {"given_name", "Dan"}});
  // After a clean first run, Ann gets a picture, Bob a note, Cat is added locally and Dan on the
  // service, while every picture upload is refused.
  service_->SetReplies("photo/bp_upload.json", {Reply::Json(500, {{"error", "refused"}})});

  // Refused at every run; everything else goes through at the first.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::string logged;
    platform::SetDebugOutputSink(
        [&logged](const std::u16string& line) { logged += WideToUTF8(line); });
    EXPECT_EQ(kSyncErrorAvatarUpload, RemoteSyncMain(nullptr));
    platform::SetDebugOutputSink(nullptr);
    EXPECT_NE(std::string::npos, logged.find("picture of \"Ann\"")) << logged;
    std::map<std::string, std::string> notes;
    for (const auto& entry : endpoints_.Contacts(kOwnerUid))
      notes[entry.second["given_name"]] = entry.second.value("note", std::string());
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"Ann", ""}, {"Bob", "edited"}, {"Cat", ""}, {"Dan", ""}}),
              notes);
    EXPECT_EQ(4, Number("SELECT count(*) FROM contact WHERE create_state=0 AND update_state=0 "
                        "AND server_cid<>0"));
    // Only Ann's image row stays marked; the four contacts have no pending state and each has a
    // server id.
    EXPECT_EQ(1, Number("SELECT count(*) FROM image WHERE create_state<>0 OR update_state<>0"));
  }

  service_->SetReplies("photo/bp_upload.json", {});
  // With the scripted refusal cleared, the third run succeeds, the image mark goes and Ann's
  // service entry gains an avatar.
  EXPECT_EQ(kSyncOk, RemoteSyncMain(nullptr));
  EXPECT_EQ(0, Number("SELECT count(*) FROM image WHERE create_state<>0 OR update_state<>0"));
  for (const auto& entry : endpoints_.Contacts(kOwnerUid)) {
    if (entry.second["given_name"] == "Ann") {
      EXPECT_NE("", entry.second.value("avatar", std::string()));
    }
  }
}

TEST(SyncErrorMessageTest, EveryCodeHasItsText) {
  const struct {
    int code;
    const char16_t* text;
  } cases[] = {
      {0, u"未知错误"},
      {1, u"正在同步，请稍后再试!"},
      {2, u"初始化COM组件失败!"},
      {3, u"上传头像出现错误"},
      {4, u"同步分组出现错误"},
      {5, u"同步联系人出现错误"},
      {6, u"同步群联系人出现错误"},
      {7, u"下载头像出现错误"},
      {8, u"未知错误"},
      {-1, u"未知错误"},
  };
  // Codes 1 to 7 have their own text; 0, 8 and -1 fall to the default.
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(c.text), GetSyncErrorMessage(c.code)) << c.code;
}

}  // namespace
}  // namespace contact
