// The messaging pump against the real broker the test script starts: the
// owner ("alice") runs the pump; "bob" is a bare AMQP peer.
#include "msg/msg_pump.h"

#include <signal.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json_reader.h"
#include "base/values.h"
#include "broker/test_broker.h"
#include "gtest/gtest.h"
#include "msg/msg_manager.h"
#include "msg/msg_test_support.h"
#include "platform/user/message.h"
#include "testing/child_process.h"

namespace {

using broker_testing::BrokerIdentity;
using broker_testing::BrokerPeer;
using broker_testing::TestBroker;

constexpr int kWaitMs = 20000;

using msg_testing::RunUntil;

std::string Uid(int64_t uid) { return std::to_string(uid); }

std::string Sms(int64_t sender, const std::string& id, int64_t receiver,
                const std::string& text = "hi") {
  return R"({"kind":"sms","data":{"id":")" + id + R"(","sender":{"id":)" + Uid(sender) +
         R"(},"receiver":[{"id":)" + Uid(receiver) + R"(}],"content":{"text":")" + text +
         R"("}}})";
}

class AboutMeCounter : public MsgPumpObserver {
 public:
  int count = 0;
  void OnMessage(const ChatMessage&) override {}
  void OnReceipt(const RogerReceipt&) override {}
  void OnAboutMe(const int32_t&) override { ++count; }
  void OnSendTimeout(const std::u16string&) override {}
};

// Publishes one body from the pump thread.
class PublishTask : public MsgPumpTask {
 public:
  PublishTask(std::string key, std::string body, bool* published)
      : key_(std::move(key)), body_(std::move(body)), published_(published) {}
  void Run(MsgPump* pump) override { *published_ = pump->MqPublish(key_, body_); }

 private:
  const std::string key_, body_;
  bool* const published_;
};

class MsgPumpTest : public msg_testing::LoggedInPhoneTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_BROKER();
    ASSERT_TRUE(TestBroker::NewIdentity(&alice_));
    ASSERT_TRUE(TestBroker::NewIdentity(&bob_));
    msg_testing::Owner owner;
    owner.uid = alice_.uid;
    owner.token = alice_.token;
    owner.secret = alice_.secret;
    owner.qname = alice_.qname;
    ASSERT_NO_FATAL_FAILURE(LogIn(owner, TestBroker::Host(), TestBroker::Port()));
    // The service makes each user's queue; messages wait there until the
    // pump consumes them.
    BrokerPeer alice_setup;
    ASSERT_TRUE(alice_setup.Connect(alice_.token, alice_.secret)) << alice_setup.error();
    ASSERT_TRUE(alice_setup.Bind(alice_)) << alice_setup.error();
    ASSERT_TRUE(bob_peer_.Connect(bob_.token, bob_.secret)) << bob_peer_.error();
    ASSERT_TRUE(bob_peer_.Listen(bob_)) << bob_peer_.error();
    pump_ = MsgPump::GetInstance();
    pump_->AddObserver(&about_me_);
  }

  void TearDown() override {
    if (pump_) pump_->RemoveObserver(&about_me_);
    msg_testing::LoggedInPhoneTest::TearDown();
  }

  // Starts the pump and waits until it consumes: bob's "aboutme" arrives.
  void StartAndWaitConsuming() {
    ASSERT_TRUE(pump_->Start());
    int before = about_me_.count;
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), R"({"kind":"aboutme","data":1})"));
    ASSERT_TRUE(RunUntil([&] { return about_me_.count > before; })) << "the pump never consumed";
  }

  std::string BobKey() const { return Uid(bob_.uid) + "." + Uid(alice_.uid); }

  // The next delivery to bob from somebody else (his own binding brings
  // his own messages back too), parsed.
  std::unique_ptr<DictionaryValue> BobReceives(std::string* key, int timeout_ms = kWaitMs) {
    std::string body;
    do {
      if (!bob_peer_.Receive(timeout_ms, key, &body)) return nullptr;
    } while (key->compare(0, Uid(bob_.uid).size() + 1, Uid(bob_.uid) + ".") == 0);
    Value* value = JSONReader::Read(body, false);
    if (!value || !value->IsType(Value::TYPE_DICTIONARY)) {
      delete value;
      return nullptr;
    }
    return std::unique_ptr<DictionaryValue>(static_cast<DictionaryValue*>(value));
  }

  BrokerIdentity alice_, bob_;
  BrokerPeer bob_peer_;
  MsgPump* pump_ = nullptr;
  AboutMeCounter about_me_;
};

TEST_F(MsgPumpTest, ReceivedMessageIsStoredAndConfirmedToItsSender) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "m1", alice_.uid)));
  ASSERT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "m1") == CHAT_STATE_RECEIVED; }));

  std::string key;
  std::unique_ptr<DictionaryValue> receipt = BobReceives(&key);
  ASSERT_TRUE(receipt) << bob_peer_.error();
  EXPECT_EQ(Uid(alice_.uid) + "." + Uid(bob_.uid), key);
  std::string kind, id;
  EXPECT_TRUE(receipt->GetString(u"kind", &kind));
  EXPECT_EQ("roger", kind);
  EXPECT_TRUE(receipt->GetString(u"data.status.msg_receive.id", &id));
  EXPECT_EQ("m1", id);
  int64_t sender = 0;
  EXPECT_TRUE(receipt->GetInteger64(u"data.sender", &sender));
  EXPECT_EQ(alice_.uid, sender);

  // A second copy is stored once and confirmed once.
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "m1", alice_.uid)));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), R"({"kind":"aboutme","data":2})"));
  int before = about_me_.count;
  ASSERT_TRUE(RunUntil([&] { return about_me_.count > before; }));
  EXPECT_EQ(1, RowCount());
  EXPECT_FALSE(BobReceives(&key, 1000)) << "a second receipt";
}

TEST_F(MsgPumpTest, ForgedSenderIsDropped) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  // Bob may only publish as bob, so he names somebody else in the body.
  const int64_t carol = bob_.uid + 500;
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(carol, "forged", alice_.uid)));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(alice_.uid, "own", bob_.uid)));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "real", alice_.uid)));
  ASSERT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "real") != 0; }));
  EXPECT_EQ(0, StoredState(carol, "forged"));
  EXPECT_EQ(0, StoredState(alice_.uid, "own"));
  EXPECT_EQ(1, RowCount());
}

TEST_F(MsgPumpTest, OwnMessageEchoMarksItSent) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  ChatMessage message;
  message.id = u"own-1";
  message.sender_id = alice_.uid;
  message.conversation_id = UTF8ToWide(Uid(bob_.uid));
  message.content = u"hello bob";
  ASSERT_TRUE(MsgManager().AddMessage(message));
  ASSERT_EQ(CHAT_STATE_SENDING, StoredState(alice_.uid, "own-1"));

  bool published = false;
  ASSERT_TRUE(pump_->PostTask(std::make_unique<PublishTask>(
      Uid(alice_.uid) + "." + Uid(bob_.uid), MsgPump::BuildMessageBody(message), &published)));
  ASSERT_TRUE(RunUntil([&] { return StoredState(alice_.uid, "own-1") == CHAT_STATE_SENT; }));
  EXPECT_TRUE(published);
  EXPECT_TRUE(pump_->HasNoPendingTasks());
  std::string key;
  std::unique_ptr<DictionaryValue> received = BobReceives(&key);
  ASSERT_TRUE(received);
  std::string text;
  EXPECT_TRUE(received->GetString(u"data.content.text", &text));
  EXPECT_EQ("hello bob", text);
}

TEST_F(MsgPumpTest, ReadReceiptReachesThePeer) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  ASSERT_TRUE(pump_->PostReadReceipt(bob_.uid));
  std::string key;
  std::unique_ptr<DictionaryValue> receipt = BobReceives(&key);
  ASSERT_TRUE(receipt) << bob_peer_.error();
  DictionaryValue* read = nullptr;
  EXPECT_TRUE(receipt->GetDictionary(u"data.status.msg_read", &read));
}

TEST_F(MsgPumpTest, LargeBodiesAreTakenAndOverSizeOnesDroppedWithoutReconnecting) {
  // A connection torn down would not come back within this test.
  pump_->SetReconnectIntervalForTesting(3600);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  std::string big = Sms(bob_.uid, "big", alice_.uid, "");
  big.insert(big.find("\"}}}"), std::string(8192 - big.size(), 'x'));
  ASSERT_EQ(8192u, big.size());
  std::string huge = Sms(bob_.uid, "huge", alice_.uid, std::string(MsgPump::kMaxBodySize, 'y'));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), big));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), huge));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "after", alice_.uid)));
  ASSERT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "after") != 0; }));
  EXPECT_NE(0, StoredState(bob_.uid, "big"));
  EXPECT_EQ(0, StoredState(bob_.uid, "huge"));
}

TEST_F(MsgPumpTest, StopServesTheHandOverInFlight) {
  for (int round = 0; round < 5; ++round) {
    ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
    std::string id = "stop-" + std::to_string(round);
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, id, alice_.uid)));
    // Wait, without serving it, until the pump thread is blocked handing
    // the delivery over; then stop.
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0),
              MsgWaitForMultipleObjectsEx(0, nullptr, kWaitMs, QS_SENDMESSAGE, 0));
    EXPECT_TRUE(pump_->Stop());
    EXPECT_FALSE(pump_->IsRunning());
    EXPECT_EQ(CHAT_STATE_RECEIVED, StoredState(bob_.uid, id)) << id;
  }
  EXPECT_EQ(5, RowCount());
}

TEST_F(MsgPumpTest, ConnectionClosedByTheBrokerComesBackWithoutLoss) {
  const char* node = getenv("WUZO_BROKER_NODE");
  if (!node || !*node) GTEST_SKIP() << "WUZO_BROKER_NODE is unset";
  pump_->SetReconnectIntervalForTesting(0.2);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  std::string command = std::string("rabbitmqctl -q -n '") + node +
                        "' close_all_user_connections '" + alice_.token +
                        "' 'test closes it' >/dev/null 2>&1";
  ASSERT_EQ(0, system(command.c_str()));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "while-away", alice_.uid)));
  ASSERT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "while-away") != 0; }));
}

TEST_F(MsgPumpTest, MessagesFlowOverTls) {
  const char* port = getenv("WUZO_BROKER_TLS_PORT");
  const char* ca_file = getenv("WUZO_BROKER_CA_FILE");
  if (!port || !ca_file) GTEST_SKIP() << "the test broker has no TLS listener";
  Profile* profile = Profile::GetInstance();
  profile->SetString(profile_key::WUZO_MQ_PORT, UTF8ToWide(port));
  profile->SetInt(kMqTlsSetting, 1);
  profile->SetString(kMqCaFileSetting, UTF8ToWide(ca_file));
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "tls", alice_.uid)));
  ASSERT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "tls") != 0; }));
}

TEST_F(MsgPumpTest, TasksWithoutAPumpThreadFailAtOnce) {
  EXPECT_FALSE(pump_->PostReadReceipt(bob_.uid));
  EXPECT_TRUE(pump_->HasNoPendingTasks());
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  EXPECT_TRUE(pump_->Stop());
  EXPECT_FALSE(pump_->PostReadReceipt(bob_.uid));
  EXPECT_TRUE(pump_->HasNoPendingTasks());
}

TEST_F(MsgPumpTest, StopMarksWaitingMessagesFailed) {
  ChatMessage message;
  message.id = u"waiting";
  message.sender_id = alice_.uid;
  message.conversation_id = UTF8ToWide(Uid(bob_.uid));
  ASSERT_TRUE(MsgManager().AddMessage(message));
  ASSERT_TRUE(pump_->Start());
  EXPECT_TRUE(pump_->Stop());
  EXPECT_EQ(CHAT_STATE_FAILED, StoredState(alice_.uid, "waiting"));
}

TEST_F(MsgPumpTest, StartIsRefusedWhileLoggedOut) {
  LoginService::GetInstance()->Logout();
  EXPECT_FALSE(pump_->Start());
  EXPECT_FALSE(pump_->IsRunning());
}

// A phone of its own process: logs in from the program folder it is given
// and runs the pump until (sender, id) is stored. With "die", it is killed
// the moment the delivery reaches the UI thread, before anything is stored.
WUZO_CHILD_MAIN(pump_phone) {
  if (argc != 4) return 2;
  base::AtExitManager at_exit;
  const int64_t sender = atoll(argv[1]);
  const std::string id = argv[2];
  if (std::string(argv[3]) == "die")
    MsgPump::GetInstance()->SetStepHookForTesting([](MsgPump::Step step) {
      if (step == MsgPump::STEP_DELIVERY_ARRIVED) raise(SIGKILL);
    });
  if (!MsgPump::GetInstance()->Start()) return 3;
  bool stored = RunUntil([&] {
    return msg_testing::LoggedInPhoneTest::StoredState(sender, id) != 0;
  });
  MsgPump::GetInstance()->Stop();
  return stored ? 0 : 4;
}

TEST_F(MsgPumpTest, ClientKilledBeforeStoringGetsTheMessageAgain) {
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "once", alice_.uid)));
  std::vector<std::pair<std::string, std::string>> env = {{"WUZO_PROGRAM_DIR", Folder()}};
  EXPECT_EQ(128 + SIGKILL,
            wuzo_testing::RunChild("pump_phone", {Uid(bob_.uid), "once", "die"}, env));
  EXPECT_EQ(0, RowCount());
  EXPECT_EQ(0, wuzo_testing::RunChild("pump_phone", {Uid(bob_.uid), "once", "live"}, env));
  EXPECT_EQ(1, RowCount());
  EXPECT_EQ(CHAT_STATE_RECEIVED, StoredState(bob_.uid, "once"));
}

}  // namespace
