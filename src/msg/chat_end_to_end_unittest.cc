// Two phones chatting through the real broker the test script starts and
// the fake service: this process is alice's phone; bob's phone is a child
// process of its own with its own program folder; carol is a bare AMQP
// peer; the service's relay passes group messages on and keeps the history
// it saw.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/sql/statement.h"
#include "base/message_loop.h"
#include "base/string_number_conversions.h"
#include "base/utf_string_conversions.h"
#include "broker/group_relay.h"
#include "broker/test_broker.h"
#include "contact/wuzo_user_manager.h"
#include "fake_service/message_history.h"
#include "gtest/gtest.h"
#include "msg/media/amr_wav.h"
#include "msg/media/download_queue.h"
#include "msg/media/wav_writer.h"
#include "msg/media/wave_in_input.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "platform/kernel/clock.h"
#include "platform/storage/file_name_mapping.h"
#include "testing/child_process.h"
#include "testing/test_time.h"
#include "tools/database_install.h"

namespace {

using broker_testing::BrokerIdentity;
using broker_testing::BrokerPeer;
using broker_testing::TestBroker;

const int kChildWaitMs = wuzo_testing::StretchedMs(90000);
const int kWaitMs = wuzo_testing::StretchedMs(30000);

const char kText[] = "t-hello";
const char kPicture[] = "t-picture";
const char kVoice[] = "t-voice";
const char kCard[] = "t-card";
const char kGroup[] = "t-group";
const char kReply[] = "b-reply";

using msg_testing::OwnerOf;

std::string Native(const std::u16string& path) {
  std::string native;
  platform::NativePath(path.c_str(), &native);
  return native;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One stored row's (file type, file path); type -1 when there is none.
std::pair<int, std::string> StoredFile(int64_t sender, const std::string& id) {
  sql::Statement statement(Profile::GetInstance()->GetMainDatabase()->GetUniqueStatement(
      "SELECT file_type, file_path FROM chat_message WHERE sender_id=? AND id=?"));
  statement.BindInt64(0, sender);
  statement.BindString(1, id);
  if (!statement.Step()) return {-1, std::string()};
  return {statement.ColumnInt(0), Native(UTF8ToWide(statement.ColumnString(1)))};
}

bool FileIs(const std::string& path, const std::string& bytes) {
  return !path.empty() && std::filesystem::exists(path) && ReadAll(path) == bytes;
}

// What bob's phone is told on its command line.
struct PhoneArgs {
  std::string mode;  // "chat" or "history"
  int64_t alice = 0;
  BrokerIdentity bob;
  std::string server_url;
  std::string picture_file;  // alice's picture: what must arrive
  int voice_ms = 0;          // the length of alice's recording

  std::vector<std::string> ToArgv() const {
    return {mode,
            std::to_string(alice),
            std::to_string(bob.uid),
            bob.token,
            bob.secret,
            bob.qname,
            server_url,
            picture_file,
            std::to_string(voice_ms)};
  }
  static bool FromArgv(int argc, char** argv, PhoneArgs* args) {
    if (argc != 10) return false;
    args->mode = argv[1];
    args->alice = atoll(argv[2]);
    args->bob.uid = atoll(argv[3]);
    args->bob.token = argv[4];
    args->bob.secret = argv[5];
    args->bob.qname = argv[6];
    args->server_url = argv[7];
    args->picture_file = argv[8];
    args->voice_ms = atoi(argv[9]);
    return true;
  }
};

// Alice's messages as bob must hold them, media files included.
bool BobHasAlicesMessages(const PhoneArgs& args, std::string* missing) {
  const int64_t alice = args.alice;
  for (const char* id : {kText, kCard, kGroup}) {
    if (msg_testing::LoggedInPhoneTest::StoredState(alice, id) == 0) {
      *missing = id;
      return false;
    }
  }
  auto picture = StoredFile(alice, kPicture);
  if (picture.first != CHAT_FILE_PICTURE || !FileIs(picture.second, ReadAll(args.picture_file))) {
    *missing = "the picture";
    return false;
  }
  auto voice = StoredFile(alice, kVoice);
  if (voice.first != CHAT_FILE_VOICE || !std::filesystem::exists(voice.second + ".wav") ||
      std::abs(GetWavDurationMs(voice.second + ".wav") - args.voice_ms) > 20) {
    *missing = "the voice clip";
    return false;
  }
  if (StoredFile(alice, kCard).first != CHAT_FILE_NAMECARD) {
    *missing = "the namecard's type";
    return false;
  }
  return true;
}

int Fail(const std::string& why, int code) {
  fprintf(stderr, "bob's phone: %s\n", why.c_str());
  return code;
}

// Bob's phone. "chat": waits for alice's messages with their media,
// answers, and sends a read receipt. "history" (a fresh program folder,
// after a restart): fetches the service's history and alice's conversation.
WUZO_CHILD_MAIN(chat_phone) {
  PhoneArgs args;
  if (!PhoneArgs::FromArgv(argc, argv, &args)) return Fail("bad arguments", 2);
  base::AtExitManager at_exit;
  base::MessageLoopForUI loop;
  if (!msg_testing::SignIn(OwnerOf(args.bob, u"Bob"), TestBroker::Host(), TestBroker::Port()))
    return Fail("cannot sign in", 3);
  wuzo_testing::ConfigureClient(msg_testing::ServicePhoneTest::kConsumerKey,
                                msg_testing::ServicePhoneTest::kConsumerSecret, args.server_url,
                                "");
  const std::u16string alice = UTF8ToWide(std::to_string(args.alice));
  std::string missing;

  if (args.mode == "history") {
    MsgManager manager;
    if (!manager.FetchHistory()) return Fail("history fetch did not start", 10);
    const bool fetched = msg_testing::RunLoopUntil(
        &loop,
        [&] {
          return !(LoginService::GetInstance()->GetStateFlags() &
                   LoginService::BUSY_HISTORY_FETCH) &&
                 DownloadQueue::GetInstance()->IsIdle() && BobHasAlicesMessages(args, &missing);
        },
        kWaitMs);
    if (!fetched) return Fail("history lacks " + missing, 11);
    if (msg_testing::LoggedInPhoneTest::StoredState(args.bob.uid, kReply) == 0)
      return Fail("history lacks bob's own reply", 12);
    // Bob read everything before the restart.
    if (!Profile::GetInstance()->GetUnreadId().empty()) return Fail("unread ids remain", 13);
    // The conversation again (alice's five and bob's reply), its media fetched
    // at once, replacing the rows.
    std::filesystem::remove_all(
        Native(Profile::GetInstance()->GetDataDir().Append(u"cache").ToWString()));
    ChatMessageList older;
    if (!manager.FetchOlderMessages(&older, args.alice)) return Fail("older messages failed", 14);
    if (older.size() != 6) return Fail("older page holds " + std::to_string(older.size()), 15);
    if (!BobHasAlicesMessages(args, &missing)) return Fail("older page lacks " + missing, 16);
    return 0;
  }

  MsgPump* pump = MsgPump::GetInstance();
  if (!pump->Start()) return Fail("pump did not start", 20);
  if (!msg_testing::RunLoopUntil(
          &loop, [&] { return BobHasAlicesMessages(args, &missing); }, kChildWaitMs)) {
    return Fail("never got " + missing, 21);
  }
  pump->SendMessage(alice, u"hello alice", CHAT_FILE_TEXT, u"", u"b-reply");
  if (!msg_testing::RunLoopUntil(&loop, [&] {
        return msg_testing::LoggedInPhoneTest::StoredState(args.bob.uid, kReply) == CHAT_STATE_SENT;
      })) {
    return Fail("the reply never came back from the broker", 22);
  }
  pump->PostReadReceipt(args.alice);
  if (!msg_testing::RunLoopUntil(&loop, [&] { return pump->HasNoPendingTasks(); }))
    return Fail("the read receipt never went", 23);
  pump->Stop();
  return 0;
}

// Writes the microphone's stereo recording as the chat screen does.
class WavSink : public AudioInputSink {
 public:
  explicit WavSink(WavWriter* writer) : writer_(writer) {}
  void OnData(WaveInInput*, const uint8_t* data, uint32_t size, uint32_t) override {
    std::lock_guard<std::mutex> hold(lock_);
    writer_->Write(data, size);
  }
  void OnClose(WaveInInput*) override {}
  void OnError(WaveInInput*, int32_t) override {}
  int32_t recorded() {
    std::lock_guard<std::mutex> hold(lock_);
    return writer_->data_length();
  }

 private:
  std::mutex lock_;
  WavWriter* writer_;
};

class ChatEndToEndTest : public msg_testing::ServicePhoneTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_BROKER();
    ASSERT_TRUE(TestBroker::NewIdentity(&alice_));
    ASSERT_TRUE(TestBroker::NewIdentity(&bob_));
    ASSERT_TRUE(TestBroker::NewIdentity(&carol_));
    ASSERT_NO_FATAL_FAILURE(
        LogInWithService(OwnerOf(alice_, u"Alice"), TestBroker::Host(), TestBroker::Port()));
    AddServiceAccount(OwnerOf(bob_, u"Bob"));
    history_ = std::make_unique<fake_service::MessageHistory>(service_.get());
    service_->SetReplies("user/send_card.json", {fake_service::Reply::Json(200, {})});
    relay_ = std::make_unique<broker_testing::GroupRelay>(
        [this](const std::string& key, const std::string& body) { history_->Record(key, body); });
    ASSERT_TRUE(relay_->Start());

    // Every user's queue exists before anything is sent, as the service
    // makes them at registration.
    for (const BrokerIdentity* identity : {&alice_, &bob_}) {
      BrokerPeer setup;
      ASSERT_TRUE(setup.Connect(identity->token, identity->secret)) << setup.error();
      ASSERT_TRUE(setup.Bind(*identity)) << setup.error();
    }
    ASSERT_TRUE(carol_peer_.Connect(carol_.token, carol_.secret)) << carol_peer_.error();
    ASSERT_TRUE(carol_peer_.Listen(carol_)) << carol_peer_.error();
    ASSERT_TRUE(bob_folder_.valid());
    ASSERT_TRUE(tools::InstallDatabases(bob_folder_.Native(), nullptr));
  }

  void TearDown() override {
    if (pump_) pump_->Stop();
    if (relay_) relay_->Stop();
    msg_testing::ServicePhoneTest::TearDown();
  }

  // Records a second of the stand-in microphone's tone (on the virtual
  // clock, so it takes no real second) as the chat screen does: a stereo
  // WAV, then AMR beside it. Returns the AMR clip's path.
  std::u16string RecordVoice(int32_t* wav_ms) {
    const std::u16string clip =
        Profile::GetInstance()->GetDataDir().Append(u"cache").Append(u"{clip}").ToWString();
    std::filesystem::create_directories(
        Native(Profile::GetInstance()->GetDataDir().Append(u"cache").ToWString()));
    platform::UseVirtualClock(1000, FILETIME{});
    WavWriter* writer = WavWriter::Open(Native(clip + u".wav"), 8000, 16, 2);
    EXPECT_NE(nullptr, writer);
    if (!writer) return clip;
    WavSink sink(writer);
    WaveInInput input(
        AudioParameters(AudioParameters::kLinearPcm, AudioParameters::kLayoutStereo, 8000, 16, 400),
        3, WAVE_MAPPER);
    EXPECT_TRUE(input.Open());
    input.Start(&sink);
    EXPECT_TRUE(msg_testing::RunUntil([&] { return sink.recorded() >= 32000; }));
    input.Stop();
    input.Close();
    EXPECT_TRUE(WavWriter::Close(writer));
    platform::UseRealClock();
    *wav_ms = GetWavDurationMs(Native(clip + u".wav"));
    EXPECT_EQ(0, WavToAmr(Native(clip + u".wav"), Native(clip)));
    return clip;
  }

  int RunBob(const PhoneArgs& args) {
    int pid = wuzo_testing::SpawnChild("chat_phone", args.ToArgv(),
                                       {{"WUZO_PROGRAM_DIR", bob_folder_.Native()}});
    if (pid < 0) return -1;
    int status = 0;
    bool ended = msg_testing::RunUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                       kChildWaitMs + 10000);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  BrokerIdentity alice_, bob_, carol_;
  BrokerPeer carol_peer_;
  std::unique_ptr<fake_service::MessageHistory> history_;
  std::unique_ptr<broker_testing::GroupRelay> relay_;
  platform::ScopedTestFolder bob_folder_;
  MsgPump* pump_ = nullptr;
};

TEST_F(ChatEndToEndTest, TwoPhonesChatWithMediaReceiptsGroupsAndHistory) {
  int32_t voice_ms = 0;
  const std::u16string clip = RecordVoice(&voice_ms);
  // A second, and what the buffers in flight add while it stops.
  ASSERT_GE(voice_ms, 1000);
  ASSERT_LE(voice_ms, 1400);

  // A picture of a few upload chunks.
  std::string picture = "\xFF\xD8\xFF\xE0";
  std::mt19937 random(29);
  while (picture.size() < 120000) picture += static_cast<char>(random());
  const std::string picture_file = Folder() + "/photo.jpg";
  std::ofstream(picture_file, std::ios::binary) << picture;

  pump_ = MsgPump::GetInstance();
  ASSERT_TRUE(pump_->Start());
  const std::u16string bob = UTF8ToWide(std::to_string(bob_.uid));
  const std::u16string group = bob + u"," + UTF8ToWide(std::to_string(carol_.uid));
  pump_->SendMessage(bob, u"hello bob", CHAT_FILE_TEXT, u"", UTF8ToWide(kText));
  pump_->SendMessage(bob, u"", CHAT_FILE_PICTURE, platform::PlatformPath(picture_file),
                     UTF8ToWide(kPicture));
  pump_->SendMessage(bob, u"", CHAT_FILE_VOICE, clip, UTF8ToWide(kVoice));
  pump_->SendMessage(bob, u"", CHAT_FILE_NAMECARD, u"", UTF8ToWide(kCard));
  pump_->SendMessage(group, u"hello both", CHAT_FILE_TEXT, u"", UTF8ToWide(kGroup));

  PhoneArgs args;
  args.mode = "chat";
  args.alice = alice_.uid;
  args.bob = bob_;
  args.server_url = service_->ServerUrl();
  args.picture_file = picture_file;
  args.voice_ms = voice_ms;
  ASSERT_EQ(0, RunBob(args));

  // Bob's answer arrived; bob read alice's messages.
  ASSERT_TRUE(msg_testing::RunUntil([&] { return StoredState(bob_.uid, kReply) != 0; }, kWaitMs));
  ASSERT_TRUE(msg_testing::RunUntil(
      [&] { return StoredState(alice_.uid, kCard) == CHAT_STATE_READ; }, kWaitMs));
  for (const char* id : {kText, kPicture, kVoice, kCard})
    EXPECT_EQ(CHAT_STATE_READ, StoredState(alice_.uid, id)) << id;
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, kGroup));
  // Bob's answer introduced him to alice's user cache under the name his
  // phone sends.
  WuzoUser known;
  ASSERT_TRUE(WuzoUserManager().GetStoredUser(bob_.uid, &known));
  EXPECT_EQ(u"Bob", known.realname);
  // The uploaded clip is gone, its WAV stays for playback.
  EXPECT_FALSE(std::filesystem::exists(Native(clip)));
  EXPECT_TRUE(std::filesystem::exists(Native(clip + u".wav")));

  // Carol got the group message through the relay, from alice.
  std::string key, body;
  // Other deliveries may come first: they are passed over until the group
  // message comes or the wait limit ends.
  bool got_group = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!got_group && std::chrono::steady_clock::now() < give_up) {
    if (!carol_peer_.Receive(200, &key, &body)) continue;
    got_group = body.find("\"group_sms\"") != std::string::npos &&
                key == std::to_string(alice_.uid) + "." + std::to_string(carol_.uid);
  }
  EXPECT_TRUE(got_group);
  EXPECT_GE(relay_->relayed(), 2);

  // Bob's phone starts again from nothing and finds it all in the history.
  std::filesystem::remove_all(bob_folder_.Native());
  std::filesystem::create_directories(bob_folder_.Native());
  ASSERT_TRUE(tools::InstallDatabases(bob_folder_.Native(), nullptr));
  args.mode = "history";
  EXPECT_EQ(0, RunBob(args));
}

}  // namespace
