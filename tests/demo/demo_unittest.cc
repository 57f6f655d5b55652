// The demo as scripts/run.sh starts it, with real processes: a folder made
// ready for the demo service logs in with the demo account's password and
// the program's sync mode brings in the account's address book; the
// demo service registers its accounts with the test broker, a folder made
// ready for the second demo account runs the scripted phone, and a message
// from the first demo account to it is answered.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "contact/contact_manager.h"
#include "contact/media_upload.h"
#include "contact/uid_lookup.h"
#include "broker/test_broker.h"
#include "demo/demo_process.h"
#include "contact/sync_window_recorder.h"
#include "gtest/gtest.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "platform/windows.h"
#include "shell/program_arguments.h"
#include "shell/subsystem_hooks.h"
#include "testing/test_source_dir.h"
#include "testing/test_time.h"

namespace {

const int kStartMs = wuzo_testing::StretchedMs(30000);
const int kAnswerMs = wuzo_testing::StretchedMs(60000);
constexpr int64_t kDemoUid = 20001;
constexpr int64_t kPeerUid = 20002;

std::string SeedPath() { return wuzo_testing::TestSourceDir() + "/tests/demo/demo_seed.json"; }

class Collector : public MsgPumpObserver {
 public:
  void OnMessage(const ChatMessage& message) override {
    if (message.sender_id == kPeerUid && message.is_new) answers.push_back(message.content);
  }
  void OnReceipt(const RogerReceipt&) override {}
  void OnAboutMe(const int32_t&) override {}
  void OnSendTimeout(const std::u16string&) override {}
  std::vector<std::u16string> answers;
};

using demo::DemoProcess;

class DemoTest : public msg_testing::LoggedInPhoneTest {
 protected:
  // Starts the demo service; its URL, or empty.
  static std::string StartService(DemoProcess* service) { return service->ServerUrl(kStartMs); }

  // Starts the demo service and readies the test's folder for it, as the
  // run script does; the service runs until the test ends.
  void StartServiceAndFolder() {
    service_ = std::make_unique<DemoProcess>(
        std::vector<std::string>{"service", "--seed=" + SeedPath()});
    server_url_ = StartService(service_.get());
    ASSERT_FALSE(server_url_.empty());
    ASSERT_TRUE(ResetFolder());
    DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=" + server_url_});
    ASSERT_EQ(0, prepare.Wait());
  }

  std::unique_ptr<DemoProcess> service_;
  std::string server_url_;
};

// Runs the program's "sync" mode for `recorder`'s window, serving what it
// reports; its exit code, -1 when it did not end in time.
long RunSyncMode(contact_testing::SyncWindowRecorder* recorder) {
  const std::u16string window =
      UTF8ToWide(std::to_string(reinterpret_cast<intptr_t>(recorder->window())));
  const std::u16string program = platform::PlatformPath(WUZO_PROGRAM);
  std::u16string line = shell::QuoteProgramArguments({u"sync", window});
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      nullptr, &info)) {
    return -2;
  }
  while (MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, kAnswerMs, QS_ALLINPUT) ==
         WAIT_OBJECT_0 + 1)
    contact_testing::SyncWindowRecorder::Pump();
  DWORD code = 0;
  const bool ended = WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  contact_testing::SyncWindowRecorder::Pump();
  return ended ? static_cast<long>(code) : -1;
}

TEST_F(DemoTest, APreparedFolderLogsInWithTheDemoPasswordAndSynchronisesItsContacts) {
  ASSERT_NO_FATAL_FAILURE(StartServiceAndFolder());
  base::AtExitManager at_exit;
  // As the program does first, in every mode.
  shell::RegisterSubsystemHooks();
  LoginService* login = LoginService::GetInstance();
  EXPECT_EQ(LoginService::LOGOUT, login->login_state());
  std::u16string error;
  EXPECT_FALSE(login->Login(u"13800000001", u"wrong", &error));
  EXPECT_TRUE(login->Login(u"13800000001", u"demo1234", &error)) << WideToUTF8(error);
  EXPECT_EQ(LoginService::LOGIN_ONLINE, login->login_state());
  EXPECT_EQ(kDemoUid, login->user_id());

  contact_testing::SyncWindowRecorder recorder;
  EXPECT_EQ(0, RunSyncMode(&recorder));
  ASSERT_FALSE(recorder.seen().empty());
  EXPECT_EQ("end 0", recorder.seen().back());
  sql::Statement count(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
      "SELECT count(*) FROM contact"));
  ASSERT_TRUE(count.Step());
  EXPECT_EQ(4, count.ColumnInt64(0));

  // A contact with a demo account's mobile number is that account on the
  // service, so a new conversation with it can start; the others are no one.
  sql::Statement ids(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
      "SELECT contact_id FROM contact WHERE delete_state=0"));
  std::map<std::string, int64_t> uids;
  contact::ContactManager manager;
  while (ids.Step()) {
    ContactWithData person;
    person.contact_id_ = ids.ColumnInt64(0);
    EXPECT_TRUE(contact::LookUpUid(&manager, &person));
    uids[WideToUTF8(person.GetDisplayName())] = person.uid_;
  }
  EXPECT_EQ((std::map<std::string, int64_t>{
                {"小明", kPeerUid}, {"张三", 0}, {"李四", 0}, {"王芳", 0}}),
            uids);
}

// A picture and a voice clip sent in a chat go up to the demo service first.
TEST_F(DemoTest, TheDemoServiceTakesPicturesAndVoiceClips) {
  ASSERT_NO_FATAL_FAILURE(StartServiceAndFolder());
  base::AtExitManager at_exit;
  std::u16string error;
  ASSERT_TRUE(LoginService::GetInstance()->Login(u"13800000001", u"demo1234", &error))
      << WideToUTF8(error);
  // Larger than one chunk, so the upload takes several requests.
  std::vector<uint8_t> bytes(70000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 >> 2);
  int64_t photo_id = 0, clip_id = 0;
  std::u16string photo_url, clip_url;
  EXPECT_TRUE(UploadPhoto(bytes, 0, &photo_id, &photo_url));
  EXPECT_TRUE(UploadAudio(bytes, &clip_id, &clip_url));
  EXPECT_EQ(0u, photo_url.find(UTF8ToWide(server_url_)));
  EXPECT_EQ(0u, clip_url.find(UTF8ToWide(server_url_)));
}

// A second phone starts signed in as its account, a registered one, as a
// login of it on the login page leaves it.
TEST_F(DemoTest, AFolderSignedInAsADemoAccountRestoresItsLogin) {
  ASSERT_TRUE(ResetFolder());
  DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=http://127.0.0.1:1/",
                       "--seed=" + SeedPath(), "--sign-in=13800000002"});
  ASSERT_EQ(0, prepare.Wait());
  base::AtExitManager at_exit;
  LoginService* login = LoginService::GetInstance();
  EXPECT_EQ(LoginService::LOGIN_RESTORED, login->login_state());
  EXPECT_EQ(kPeerUid, login->user_id());
  EXPECT_EQ(3, login->user_status());
  EXPECT_EQ(u"小明", Profile::GetInstance()->GetString(profile_key::WUZO_REALNAME));
  EXPECT_EQ(u"13800000002", Profile::GetInstance()->GetString(profile_key::WUZO_USERNAME));
}

TEST_F(DemoTest, TheScriptedPhoneAnswersTheDemoAccount) {
  REQUIRE_TEST_BROKER();
  DemoProcess service({"service", "--seed=" + SeedPath()});
  const std::string server_url = StartService(&service);
  ASSERT_FALSE(server_url.empty());

  const std::string host = broker_testing::TestBroker::Host();
  const std::string port = std::to_string(broker_testing::TestBroker::Port());
  platform::ScopedTestFolder peer_folder;
  DemoProcess prepare({"folder", "--folder=" + peer_folder.Native(), "--server=" + server_url,
                       "--mq-host=" + host, "--mq-port=" + port, "--seed=" + SeedPath(),
                       "--sign-in=13800000002"});
  ASSERT_EQ(0, prepare.Wait());
  DemoProcess peer({"peer", "--folder=" + peer_folder.Native()});
  ASSERT_NE(std::string::npos, peer.ReadLine(kStartMs).find("answers"));

  msg_testing::Owner demo;
  demo.uid = kDemoUid;
  demo.token = "demo-token-20001";
  demo.secret = "demo-secret-20001";
  demo.qname = "demo-queue-20001";
  demo.real_name = u"演示用户";
  ASSERT_NO_FATAL_FAILURE(LogIn(demo, host, broker_testing::TestBroker::Port()));
  base::MessageLoopForUI loop;
  Collector collector;
  MsgPump* pump = MsgPump::GetInstance();
  pump->AddObserver(&collector);
  ASSERT_TRUE(pump->Start());
  std::u16string id;
  MsgPump::NewMessageId(&id);
  pump->SendMessage(u"20002", u"你好", CHAT_FILE_TEXT, u"", id);
  // The broker is shared by the whole run: answers to messages an earlier
  // test left for 小明 (one whose phone was ended mid-walk) may come first.
  const auto answered = [&] {
    return std::find(collector.answers.begin(), collector.answers.end(), u"收到：你好") !=
           collector.answers.end();
  };
  EXPECT_TRUE(msg_testing::RunLoopUntil(&loop, answered, kAnswerMs));
  pump->RemoveObserver(&collector);
  pump->Stop();
}

}  // namespace
