// The messaging pump against the real broker the test script starts: the
// owner ("alice") runs the pump; "bob" is a bare AMQP peer.
#include "msg/msg_pump.h"

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sql/connection.h"
#include "base/json/json_reader.h"
#include "base/values.h"
#include "broker/test_broker.h"
#include "contact/wuzo_user_manager.h"
#include "gtest/gtest.h"
#include "msg/broker_connection.h"
#include "msg/msg_manager.h"
#include "msg/msg_test_support.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"
#include "testing/child_process.h"
#include "testing/test_time.h"

namespace {

using broker_testing::BrokerIdentity;
using broker_testing::BrokerPeer;
using broker_testing::TestBroker;

const int kWaitMs = wuzo_testing::StretchedMs(20000);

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
    const msg_testing::Owner owner = msg_testing::OwnerOf(alice_);
    ASSERT_NO_FATAL_FAILURE(LogIn(owner, TestBroker::Host(), TestBroker::Port()));
    // The service makes each user's queue; messages wait there until the
    // pump consumes them.
    ASSERT_NO_FATAL_FAILURE(MakeOwnersQueue());
    ASSERT_TRUE(bob_peer_.Connect(bob_.token, bob_.secret)) << bob_peer_.error();
    ASSERT_TRUE(bob_peer_.Listen(bob_)) << bob_peer_.error();
    if (busy_timeout_ms_)
      Profile::GetInstance()->SetInt(profile_key::BUSY_TIMEOUT, busy_timeout_ms_);
    pump_ = MsgPump::GetInstance();
    pump_->AddObserver(&about_me_);
    // Whatever is held wakes this thread, which may wait for it.
    pump_->SetHoldHookForTesting([this, waiting = GetCurrentThreadId()](MsgPump::Held held) {
      if (held == MsgPump::HELD_ANSWER) {
        if (!hold_answers_) return false;
        ++answers_held_;
      } else {
        if (!hold_echoes_) return false;
        ++echoes_held_;
        if (cut_at_held_echo_.exchange(false)) {
          // The broker is left with the echo unacknowledged and the answers
          // unsent: the next connection brings the echo again.
          hold_echoes_ = false;
          shutdown(pump_->broker_socket_for_testing(), SHUT_RDWR);
        }
      }
      PostThreadMessageW(waiting, WM_NULL, 0, 0);
      return true;
    });
  }

  // As the service does at registration.
  virtual void MakeOwnersQueue() {
    BrokerPeer alice_setup;
    ASSERT_TRUE(alice_setup.Connect(alice_.token, alice_.secret)) << alice_setup.error();
    ASSERT_TRUE(alice_setup.Bind(alice_)) << alice_setup.error();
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

  // The broker node (rabbitmqctl reaches it by name), or a skip.
  static std::string Node() {
    const char* node = getenv("WUZO_BROKER_NODE");
    return node ? node : "";
  }

  // The broker's word on `queue`: {durable, messages}; {"", ""} when it
  // has no such queue.
  static std::pair<std::string, std::string> QueueFacts(const std::string& queue) {
    std::string command = "rabbitmqctl -q -n '" + Node() +
                          "' list_queues name durable messages --no-table-headers 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return {};
    char line[512];
    std::pair<std::string, std::string> facts;
    while (fgets(line, sizeof(line), out)) {
      std::istringstream fields(line);
      std::string name, durable, messages;
      if (fields >> name >> durable >> messages && name == queue) facts = {durable, messages};
    }
    pclose(out);
    return facts;
  }

  // True once the pump has dealt with everything queued for the owner so
  // far, the echoes of the receipts it published among them (a receipt's
  // key starts with the owner's uid, so the owner's binding takes it too):
  // bob's "aboutme", queued behind them, reaches the observers. A stop then
  // finds the queue empty, unless a stored delivery was never acknowledged.
  bool PumpCatchesUp() {
    const int before = about_me_.count;
    return bob_peer_.Publish(BobKey(), R"({"kind":"aboutme","data":1})") &&
           RunUntil([&] { return about_me_.count > before; });
  }

  // True once the pump thread has looked at its sends' times and run the
  // tasks handed to it before (a release of what it holds among them): a
  // task handed over now runs and wakes this thread.
  bool PumpThreadIdle() {
    class MarkTask : public MsgPumpTask {
     public:
      MarkTask(std::shared_ptr<std::atomic<bool>> ran, DWORD waiting)
          : ran_(std::move(ran)), waiting_(waiting) {}
      void Run(MsgPump*) override {
        *ran_ = true;
        PostThreadMessageW(waiting_, WM_NULL, 0, 0);
      }

     private:
      const std::shared_ptr<std::atomic<bool>> ran_;
      const DWORD waiting_;
    };
    auto ran = std::make_shared<std::atomic<bool>>(false);
    return pump_->PostTask(std::make_unique<MarkTask>(ran, GetCurrentThreadId())) &&
           RunUntil([&] { return ran->load(); });
  }

  // A user whose queue refuses whatever is routed to it.
  void NewRefusingUser(BrokerIdentity* user) {
    ASSERT_TRUE(TestBroker::NewIdentity(user));
    BrokerPeer setup;
    ASSERT_TRUE(setup.Connect(user->token, user->secret)) << setup.error();
    ASSERT_TRUE(setup.BindRefusingAll(*user)) << setup.error();
  }

  // Has the broker close every connection of the owner's, as an operator
  // (or a broker restart) would.
  void CloseOwnersConnections() {
    std::string command = "rabbitmqctl -q -n '" + Node() + "' close_all_user_connections '" +
                          alice_.token + "' 'test closes it' >/dev/null 2>&1";
    ASSERT_EQ(0, system(command.c_str()));
  }

  // The owner's own message `id` to bob, stored as sending and then failed
  // as a time-out or a pump without a thread leaves it.
  ChatMessage FailedOwnMessage(const std::u16string& id) {
    ChatMessage message;
    message.id = id;
    message.sender_id = alice_.uid;
    message.conversation_id = UTF8ToWide(Uid(bob_.uid));
    message.content = u"hello again";
    EXPECT_TRUE(MsgManager().AddMessage(message));
    EXPECT_TRUE(MsgManager().MarkMessageFailed(id));
    EXPECT_EQ(CHAT_STATE_FAILED, StoredState(alice_.uid, WideToUTF8(id)));
    return message;
  }

  // The "received" receipts bob got so far, by message id.
  bool BobGotReceiptFor(const std::string& id, int timeout_ms = kWaitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!receipts_seen_.count(id)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return false;
      std::string key;
      std::unique_ptr<DictionaryValue> body = BobReceives(&key, static_cast<int>(left));
      std::string confirmed;
      if (body && body->GetString(u"data.status.msg_receive.id", &confirmed))
        receipts_seen_.insert(confirmed);
    }
    return true;
  }

  BrokerIdentity alice_, bob_;
  BrokerPeer bob_peer_;
  MsgPump* pump_ = nullptr;
  AboutMeCounter about_me_;
  std::set<std::string> receipts_seen_;
  // Non-zero: the databases' busy time-out, set before the pump is made.
  int busy_timeout_ms_ = 0;
  // What the pump thread holds back while set, and how much it held.
  std::atomic<bool> hold_echoes_{false};
  std::atomic<bool> hold_answers_{false};
  std::atomic<int> echoes_held_{0};
  std::atomic<int> answers_held_{0};
  // Set: the connection is cut as the next echo is held.
  std::atomic<bool> cut_at_held_echo_{false};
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

TEST_F(MsgPumpTest, AFailedMessageSentAgainIsSendingUntilTheBrokerSettlesIt) {
  // Sent while no pump thread ran: it failed at once.
  const std::u16string bob = UTF8ToWide(Uid(bob_.uid));
  EXPECT_FALSE(pump_->SendMessage(bob, u"once more", CHAT_FILE_TEXT, u"", u"again"));
  ASSERT_EQ(CHAT_STATE_FAILED, StoredState(alice_.uid, "again"));
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  // The bubble sends it again under its own id.
  EXPECT_TRUE(pump_->SendMessage(bob, u"once more", CHAT_FILE_TEXT, u"", u"again"));
  EXPECT_EQ(CHAT_STATE_SENDING, StoredState(alice_.uid, "again"));
  EXPECT_TRUE(RunUntil([&] { return StoredState(alice_.uid, "again") == CHAT_STATE_SENT; }));
  std::string key;
  std::unique_ptr<DictionaryValue> received = BobReceives(&key);
  ASSERT_TRUE(received);
  std::string id;
  EXPECT_TRUE(received->GetString(u"data.id", &id));
  EXPECT_EQ("again", id);
  EXPECT_EQ(1, RowCount());
}

TEST_F(MsgPumpTest, TheEchoOfAFailedOwnMessageMakesItSent) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  ChatMessage message = FailedOwnMessage(u"late");
  bool published = false;
  ASSERT_TRUE(pump_->PostTask(std::make_unique<PublishTask>(
      Uid(alice_.uid) + "." + Uid(bob_.uid), MsgPump::BuildMessageBody(message), &published)));
  EXPECT_TRUE(RunUntil([&] { return StoredState(alice_.uid, "late") == CHAT_STATE_SENT; }));
  EXPECT_TRUE(published);
}

TEST_F(MsgPumpTest, ALostConnectionIsMadeAgainAtOnce) {
  if (Node().empty()) GTEST_SKIP() << "WUZO_BROKER_NODE is unset";
  // Far beyond this test: only an attempt at once brings the connection back.
  pump_->SetReconnectIntervalForTesting(3600);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  ASSERT_NO_FATAL_FAILURE(CloseOwnersConnections());
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "after-loss", alice_.uid)));
  EXPECT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "after-loss") != 0; }));
}

TEST_F(MsgPumpTest, AMessageTheStoreRefusesIsDroppedAloneAndAcknowledged) {
  if (Node().empty()) GTEST_SKIP() << "WUZO_BROKER_NODE is unset";
  int refusals = 0;
  pump_->SetStepHookForTesting([&](MsgPump::Step step) {
    if (step == MsgPump::STEP_DELIVERY_REFUSED) ++refusals;
  });
  // Waiting together in the queue, they come in one batch: first the
  // owner's own message to a receiver that is no uid (it has no
  // conversation), then bob's.
  BrokerPeer alice_phone;
  ASSERT_TRUE(alice_phone.Connect(alice_.token, alice_.secret)) << alice_phone.error();
  std::string nowhere = Sms(alice_.uid, "nowhere", bob_.uid);
  nowhere.replace(nowhere.find("\"receiver\":[{\"id\":") + 18, Uid(bob_.uid).size(), "\"x\"");
  ASSERT_TRUE(alice_phone.Publish(Uid(alice_.uid) + "." + Uid(bob_.uid), nowhere));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "beside", alice_.uid)));
  ASSERT_TRUE(pump_->Start());
  ASSERT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "beside") != 0; }));
  EXPECT_TRUE(BobGotReceiptFor("beside"));
  EXPECT_EQ(1, RowCount());
  EXPECT_EQ(0, refusals);
  EXPECT_TRUE(PumpCatchesUp());
  EXPECT_TRUE(pump_->Stop());
  EXPECT_EQ("0", QueueFacts(alice_.qname).second);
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
  ASSERT_NO_FATAL_FAILURE(CloseOwnersConnections());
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

// The steps at which a phone of its own process may be ended, by name.
bool StepNamed(const std::string& name, MsgPump::Step* step) {
  static const std::pair<const char*, MsgPump::Step> kSteps[] = {
      {"arrived", MsgPump::STEP_DELIVERY_ARRIVED},
      {"stored", MsgPump::STEP_DELIVERY_STORED},
      {"receipt", MsgPump::STEP_RECEIPT_PUBLISHED},
      {"acknowledged", MsgPump::STEP_BATCH_ACKNOWLEDGED},
      {"publishing", MsgPump::STEP_MESSAGE_PUBLISHING},
      {"confirmed", MsgPump::STEP_SEND_CONFIRMED},
  };
  for (const auto& named : kSteps) {
    if (name == named.first) {
      *step = named.second;
      return true;
    }
  }
  return false;
}

// Ends this process at `step`, or nowhere for "live". `acknowledged`, when
// given, is set once a batch was acknowledged.
bool DieAt(const std::string& name, std::atomic<bool>* acknowledged = nullptr) {
  MsgPump::Step step = MsgPump::STEP_DELIVERY_ARRIVED;
  const bool live = name == "live";
  if (!live && !StepNamed(name, &step)) return false;
  MsgPump::GetInstance()->SetStepHookForTesting([=](MsgPump::Step reached) {
    if (!live && reached == step) raise(SIGKILL);
    if (acknowledged && reached == MsgPump::STEP_BATCH_ACKNOWLEDGED) *acknowledged = true;
  });
  return true;
}

// A phone of its own process: logs in from the program folder it is given
// and runs the pump until (sender, id) is stored and a batch was
// acknowledged (a message stored by an earlier run comes again, and is
// confirmed to its sender once more), ended at the step named by its third
// argument ("live": never).
WUZO_CHILD_MAIN(pump_phone) {
  if (argc != 4) return 2;
  base::AtExitManager at_exit;
  const int64_t sender = atoll(argv[1]);
  const std::string id = argv[2];
  std::atomic<bool> acknowledged{false};
  if (!DieAt(argv[3], &acknowledged)) return 2;
  if (!MsgPump::GetInstance()->Start()) return 3;
  bool stored = RunUntil([&] {
    return acknowledged && msg_testing::LoggedInPhoneTest::StoredState(sender, id) != 0;
  });
  MsgPump::GetInstance()->Stop();
  return stored ? 0 : 4;
}

TEST_F(MsgPumpTest, ClientKilledBeforeStoringGetsTheMessageAgain) {
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "once", alice_.uid)));
  std::vector<std::pair<std::string, std::string>> env = {{"WUZO_PROGRAM_DIR", Folder()}};
  EXPECT_EQ(128 + SIGKILL,
            wuzo_testing::RunChild("pump_phone", {Uid(bob_.uid), "once", "arrived"}, env));
  EXPECT_EQ(0, RowCount());
  EXPECT_EQ(0, wuzo_testing::RunChild("pump_phone", {Uid(bob_.uid), "once", "live"}, env));
  EXPECT_EQ(1, RowCount());
  EXPECT_EQ(CHAT_STATE_RECEIVED, StoredState(bob_.uid, "once"));
}

TEST_F(MsgPumpTest, ClientKilledBeforeAcknowledgingStillConfirmsTheMessageToItsSender) {
  std::vector<std::pair<std::string, std::string>> env = {{"WUZO_PROGRAM_DIR", Folder()}};
  // Where the first run ends: before storing, after storing, after the
  // receipt went out; each time before the acknowledgement.
  for (const char* step : {"arrived", "stored", "receipt"}) {
    SCOPED_TRACE(step);
    const std::string id = std::string("kill-") + step;
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, id, alice_.uid)));
    EXPECT_EQ(128 + SIGKILL,
              wuzo_testing::RunChild("pump_phone", {Uid(bob_.uid), id, step}, env));
    EXPECT_EQ(0, wuzo_testing::RunChild("pump_phone", {Uid(bob_.uid), id, "live"}, env));
    EXPECT_EQ(CHAT_STATE_RECEIVED, StoredState(bob_.uid, id));
    EXPECT_TRUE(BobGotReceiptFor(id));
  }
  EXPECT_EQ(3, RowCount());
}

TEST_F(MsgPumpTest, ClientKilledRightAfterAcknowledgingHasConfirmedTheMessageToItsSender) {
  std::vector<std::pair<std::string, std::string>> env = {{"WUZO_PROGRAM_DIR", Folder()}};
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "acked", alice_.uid)));
  EXPECT_EQ(128 + SIGKILL,
            wuzo_testing::RunChild("pump_phone", {Uid(bob_.uid), "acked", "acknowledged"}, env));
  EXPECT_EQ(CHAT_STATE_RECEIVED, StoredState(bob_.uid, "acked"));
  // Nothing comes again to be confirmed later: the receipt went out first.
  EXPECT_TRUE(BobGotReceiptFor("acked"));
}

// A phone of its own process that sends one message to the given peer once
// its pump consumes (an "aboutme" waits in its queue), and is ended at the
// step named by its third argument.
WUZO_CHILD_MAIN(send_phone) {
  if (argc != 4) return 2;
  base::AtExitManager at_exit;
  const std::u16string peer = UTF8ToWide(argv[1]);
  const std::u16string id = UTF8ToWide(argv[2]);
  if (!DieAt(argv[3])) return 2;
  MsgPump* pump = MsgPump::GetInstance();
  AboutMeCounter about_me;
  pump->AddObserver(&about_me);
  if (!pump->Start()) return 3;
  if (!RunUntil([&] { return about_me.count > 0; })) return 4;
  pump->SendMessage(peer, u"left behind?", CHAT_FILE_TEXT, u"", id);
  RunUntil([] { return false; }, kWaitMs);
  return 5;
}

TEST_F(MsgPumpTest, AMessageLeftSendingByAKilledRunIsSettledAtStart) {
  std::vector<std::pair<std::string, std::string>> env = {{"WUZO_PROGRAM_DIR", Folder()}};
  struct Case {
    const char* step;
    int state;
  } cases[] = {
      // Never published: it failed, and the user may send it again.
      {"publishing", CHAT_STATE_FAILED},
      // The broker had it: its echo waits in the owner's queue.
      {"confirmed", CHAT_STATE_SENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const std::string id = std::string("left-") + c.step;
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), R"({"kind":"aboutme","data":1})"));
    EXPECT_EQ(128 + SIGKILL,
              wuzo_testing::RunChild("send_phone", {Uid(bob_.uid), id, c.step}, env));
    ASSERT_EQ(CHAT_STATE_SENDING, StoredState(alice_.uid, id));
    ASSERT_TRUE(pump_->Start());
    EXPECT_TRUE(RunUntil([&] { return StoredState(alice_.uid, id) != CHAT_STATE_SENDING; }));
    EXPECT_EQ(c.state, StoredState(alice_.uid, id));
    EXPECT_TRUE(pump_->Stop());
  }
}

// The owner's queue is made non-durable here: the broker then confirms a
// publish once it is queued, not once the copy waiting behind the backlog
// is on its disk, whose sync a busy machine can hold back for longer than
// the pump takes for a send's time-out worth of deliveries.
class MsgPumpBacklogTest : public MsgPumpTest {
 protected:
  void MakeOwnersQueue() override {
    BrokerPeer alice_setup;
    ASSERT_TRUE(alice_setup.Connect(alice_.token, alice_.secret)) << alice_setup.error();
    ASSERT_TRUE(alice_setup.Bind(alice_, false)) << alice_setup.error();
  }
};

TEST_F(MsgPumpBacklogTest, OwnSendsBehindABacklogOfDeliveriesAreSent) {
  // The whole backlog takes 30 s of the virtual clock, 10 s more than a send
  // may wait; each delivery's share is kept small, so that the broker, whose
  // confirm runs on the real clock, may lag up to two thirds of the backlog
  // behind on a busy machine.
  constexpr int kBacklog = 1000;
  constexpr int kDeliveryMs = 30;
  for (int i = 0; i < kBacklog; ++i)
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "b" + std::to_string(i), alice_.uid)));
  // The phone comes online to a full queue, and the deliveries take it
  // longer than a send may wait, what the broker sends ahead of an
  // acknowledgement does not.
  platform::UseVirtualClock(1000, FILETIME{});
  pump_->SetStepHookForTesting([](MsgPump::Step step) {
    if (step == MsgPump::STEP_DELIVERY_ARRIVED) platform::AdvanceVirtualClock(kDeliveryMs);
  });
  ASSERT_TRUE(pump_->Start());
  ASSERT_TRUE(RunUntil([&] { return RowCount() > 0; }));
  const std::vector<std::string> answers = {"answer-1", "answer-2", "answer-3"};
  for (const std::string& id : answers)
    pump_->SendMessage(UTF8ToWide(Uid(bob_.uid)), u"answer", CHAT_FILE_TEXT, u"", UTF8ToWide(id));
  const bool drained = RunUntil(
      [&] { return RowCount() == kBacklog + static_cast<int>(answers.size()); }, 60000);
  platform::UseRealClock();
  ASSERT_TRUE(drained) << RowCount();
  // On a busy machine the confirms may come after the time-out; the echoes,
  // queued right behind the backlog, then settle the sends all the same.
  EXPECT_TRUE(RunUntil([&] {
    for (const std::string& id : answers)
      if (StoredState(alice_.uid, id) != CHAT_STATE_SENT) return false;
    return true;
  }));
  for (const std::string& id : answers) EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, id)) << id;
}

// Holds the pump thread until the test opens it.
class GateTask : public MsgPumpTask {
 public:
  explicit GateTask(std::shared_ptr<std::promise<void>> open) : open_(open->get_future()) {}
  void Run(MsgPump*) override { open_.wait_for(std::chrono::milliseconds(kWaitMs)); }

 private:
  std::future<void> open_;
};

TEST_F(MsgPumpBacklogTest, AnAnswerThatCameWhileThePumpWasBusyCountsBeforeTheTimeOut) {
  // The broker answers the first publish while the pump thread is still
  // busy with the second message (a picture's upload, a namecard call) for
  // longer than a send may wait.
  platform::UseVirtualClock(1000, FILETIME{});
  int publishing = 0;
  bool answer_came = false;
  pump_->SetStepHookForTesting([&](MsgPump::Step step) {
    if (step != MsgPump::STEP_MESSAGE_PUBLISHING || ++publishing != 2) return;
    pollfd socket = {pump_->broker_socket_for_testing(), POLLIN, 0};
    answer_came = poll(&socket, 1, kWaitMs) == 1;
    platform::AdvanceVirtualClock(MsgPump::kSendTimeoutMs + 1000);
  });
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  // Both sends run in one go on the pump thread, with no look at the
  // socket between them.
  auto open = std::make_shared<std::promise<void>>();
  ASSERT_TRUE(pump_->PostTask(std::make_unique<GateTask>(open)));
  const std::u16string bob = UTF8ToWide(Uid(bob_.uid));
  pump_->SendMessage(bob, u"first", CHAT_FILE_TEXT, u"", u"first");
  pump_->SendMessage(bob, u"second", CHAT_FILE_TEXT, u"", u"second");
  open->set_value();
  const bool settled = RunUntil([&] {
    return StoredState(alice_.uid, "first") != CHAT_STATE_SENDING &&
           StoredState(alice_.uid, "second") != CHAT_STATE_SENDING;
  });
  platform::UseRealClock();
  ASSERT_TRUE(settled);
  EXPECT_TRUE(answer_came);
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, "first"));
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, "second"));
}

// Records the states the observers are told for each message id.
class StateRecorder : public MsgPumpObserver {
 public:
  std::map<std::u16string, std::vector<int32_t>> states;
  void OnMessage(const ChatMessage& message) override {
    states[message.id].push_back(message.state);
  }
  void OnReceipt(const RogerReceipt&) override {}
  void OnAboutMe(const int32_t&) override {}
  void OnSendTimeout(const std::u16string& id) override {
    states[id].push_back(CHAT_STATE_FAILED);
  }
};

TEST_F(MsgPumpTest, TheBrokersWordSettlesASend) {
  // Carol's queue refuses whatever is routed to it; the owner's own queue
  // takes the echo all the same.
  BrokerIdentity carol;
  ASSERT_TRUE(TestBroker::NewIdentity(&carol));
  BrokerPeer carol_setup;
  ASSERT_TRUE(carol_setup.Connect(carol.token, carol.secret)) << carol_setup.error();
  ASSERT_TRUE(carol_setup.BindRefusingAll(carol)) << carol_setup.error();
  struct Case {
    const char* id;
    int64_t receiver;
    int state;
  } cases[] = {
      {"to-bob", bob_.uid, CHAT_STATE_SENT},
      {"to-carol", carol.uid, CHAT_STATE_REFUSED},
  };
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    pump_->SendMessage(UTF8ToWide(Uid(c.receiver)), u"hello", CHAT_FILE_TEXT, u"",
                       UTF8ToWide(c.id));
    EXPECT_TRUE(RunUntil([&] { return StoredState(alice_.uid, c.id) != CHAT_STATE_SENDING; }));
    // The echo, queued before this, has come too by the time this does.
    int before = about_me_.count;
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), R"({"kind":"aboutme","data":1})"));
    ASSERT_TRUE(RunUntil([&] { return about_me_.count > before; }));
    EXPECT_EQ(c.state, StoredState(alice_.uid, c.id));
  }
}

// Fails the store connection's next `count` commits (the commit itself, not
// a statement before it).
class FailingCommits {
 public:
  FailingCommits(sql::Connection* db, int count) : db_(db->db()), left_(count) {
    sqlite3_commit_hook(db_, &FailingCommits::OnCommit, this);
  }
  ~FailingCommits() { sqlite3_commit_hook(db_, nullptr, nullptr); }
  int failed() const { return failed_; }

 private:
  static int OnCommit(void* self) {
    auto* failing = static_cast<FailingCommits*>(self);
    if (failing->left_ == 0) return 0;
    --failing->left_;
    ++failing->failed_;
    return 1;
  }
  sqlite3* const db_;
  int left_;
  int failed_ = 0;
};

TEST_F(MsgPumpTest, ABatchWhoseCommitFailsComesAgainAndIsStoredOnce) {
  if (Node().empty()) GTEST_SKIP() << "WUZO_BROKER_NODE is unset";
  pump_->SetReconnectIntervalForTesting(0.2);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  FailingCommits failing(pump_->store_database_for_testing(), 1);
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "c1", alice_.uid)));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "c2", alice_.uid)));
  ASSERT_TRUE(RunUntil([&] {
    return StoredState(bob_.uid, "c1") != 0 && StoredState(bob_.uid, "c2") != 0;
  }));
  EXPECT_EQ(1, failing.failed());
  EXPECT_TRUE(BobGotReceiptFor("c1"));
  EXPECT_TRUE(BobGotReceiptFor("c2"));
  EXPECT_TRUE(PumpCatchesUp());
  EXPECT_TRUE(pump_->Stop());
  EXPECT_EQ(2, RowCount());
  EXPECT_EQ("0", QueueFacts(alice_.qname).second);
}

TEST_F(MsgPumpTest, AMessageThatFailsToStoreHoldsBackTheRestOfItsBatchUntilItIsStored) {
  if (Node().empty()) GTEST_SKIP() << "WUZO_BROKER_NODE is unset";
  sql::Connection* store = pump_->store_database_for_testing();
  // The database fails the first one's row once (not for what it holds).
  ASSERT_TRUE(store->Execute(
      "CREATE TEMP TRIGGER fail_once BEFORE INSERT ON main.chat_message "
      "WHEN NEW.id='fails' BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
  int refusals = 0;
  pump_->SetStepHookForTesting([&](MsgPump::Step step) {
    if (step == MsgPump::STEP_DELIVERY_REFUSED && refusals++ == 0) {
      EXPECT_TRUE(store->Execute("DROP TRIGGER temp.fail_once"));
    }
  });
  pump_->SetReconnectIntervalForTesting(0.2);
  // Waiting together, they come in one batch.
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "fails", alice_.uid)));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "stores", alice_.uid)));
  ASSERT_TRUE(pump_->Start());
  ASSERT_TRUE(RunUntil([&] {
    return StoredState(bob_.uid, "fails") != 0 && StoredState(bob_.uid, "stores") != 0;
  }));
  EXPECT_LE(1, refusals);
  EXPECT_TRUE(BobGotReceiptFor("fails"));
  EXPECT_TRUE(BobGotReceiptFor("stores"));
  EXPECT_TRUE(PumpCatchesUp());
  EXPECT_TRUE(pump_->Stop());
  EXPECT_EQ(2, RowCount());
  EXPECT_EQ("0", QueueFacts(alice_.qname).second);
}

TEST_F(MsgPumpTest, AnEchoAtTheEndOfALongBacklogMakesTheMessageAKilledRunLeftSendingSent) {
  // A killed run left the message sending; its echo waits in the queue
  // behind more deliveries than one batch holds.
  ChatMessage left;
  left.id = u"left";
  left.sender_id = alice_.uid;
  left.conversation_id = UTF8ToWide(Uid(bob_.uid));
  left.content = u"before the kill";
  ASSERT_TRUE(MsgManager().AddMessage(left));
  constexpr int kBacklog = BrokerConnection::kPrefetch * 3 / 2;
  static_assert(kBacklog > BrokerConnection::kPrefetch, "one batch would hold it");
  for (int i = 0; i < kBacklog; ++i)
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "b" + std::to_string(i), alice_.uid)));
  BrokerPeer alice_phone;
  ASSERT_TRUE(alice_phone.Connect(alice_.token, alice_.secret)) << alice_phone.error();
  ASSERT_TRUE(alice_phone.Publish(Uid(alice_.uid) + "." + Uid(bob_.uid),
                                  MsgPump::BuildMessageBody(left)));
  StateRecorder seen;
  pump_->AddObserver(&seen);
  ASSERT_TRUE(pump_->Start());
  const bool settled =
      RunUntil([&] { return StoredState(alice_.uid, "left") != CHAT_STATE_SENDING; });
  pump_->RemoveObserver(&seen);
  EXPECT_TRUE(pump_->Stop());
  ASSERT_TRUE(settled);
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, "left"));
  EXPECT_EQ(0, std::count(seen.states[u"left"].begin(), seen.states[u"left"].end(),
                          CHAT_STATE_FAILED))
      << "shown failed before its echo came";
}

// The owner's queue as the service made it before the phone first comes
// online.
enum class ServiceQueue { kDurable, kNotDurable, kNone };

struct QueueCase {
  const char* name;
  ServiceQueue made;
  // How the broker holds the queue once the phone consumes.
  const char* durable;
};

void PrintTo(const QueueCase& queue_case, std::ostream* out) { *out << queue_case.name; }

class OwnersQueueTest : public MsgPumpTest, public testing::WithParamInterface<QueueCase> {
 protected:
  void MakeOwnersQueue() override {
    if (GetParam().made == ServiceQueue::kNone) return;
    BrokerPeer alice_setup;
    ASSERT_TRUE(alice_setup.Connect(alice_.token, alice_.secret)) << alice_setup.error();
    ASSERT_TRUE(alice_setup.Bind(alice_, GetParam().made == ServiceQueue::kDurable))
        << alice_setup.error();
  }
};

TEST_P(OwnersQueueTest, ThePumpConsumesTheQueueAsTheServiceMadeIt) {
  if (Node().empty()) GTEST_SKIP() << "WUZO_BROKER_NODE is unset";
  ASSERT_TRUE(pump_->Start());
  // Until the pump has made the queue, nothing waits there: knock again.
  bool consuming = false;
  for (int attempt = 0; attempt < 40 && !consuming; ++attempt) {
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), R"({"kind":"aboutme","data":1})"));
    consuming = RunUntil([&] { return about_me_.count > 0; }, 500);
  }
  ASSERT_TRUE(consuming) << "the pump never consumed";
  EXPECT_EQ(GetParam().durable, QueueFacts(alice_.qname).first);
}

INSTANTIATE_TEST_SUITE_P(
    , OwnersQueueTest,
    testing::Values(QueueCase{"MadeDurable", ServiceQueue::kDurable, "true"},
                    // An older service: the queue is used as it is.
                    QueueCase{"MadeNotDurable", ServiceQueue::kNotDurable, "false"},
                    QueueCase{"NotMadeYet", ServiceQueue::kNone, "true"}),
    [](const testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

// The chat store refuses to write: its database is locked by another
// connection, or read-only.
class RefusingStoreTest : public MsgPumpTest, public testing::WithParamInterface<bool> {
 protected:
  RefusingStoreTest() { busy_timeout_ms_ = 200; }

  // Makes the store refuse (true) or work again (false).
  void Refuse(bool refuse) {
    sql::Connection* store = pump_->store_database_for_testing();
    if (!GetParam()) {
      ASSERT_TRUE(store->Execute(refuse ? "PRAGMA query_only=1" : "PRAGMA query_only=0"));
      return;
    }
    if (refuse) {
      ASSERT_EQ(SQLITE_OK, sqlite3_open((Folder() + "/wuzo.db").c_str(), &locker_));
      ASSERT_EQ(SQLITE_OK, sqlite3_exec(locker_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    } else {
      ASSERT_EQ(SQLITE_OK, sqlite3_exec(locker_, "ROLLBACK", nullptr, nullptr, nullptr));
      sqlite3_close(locker_);
      locker_ = nullptr;
    }
  }

  void TearDown() override {
    if (locker_) sqlite3_close(locker_);
    MsgPumpTest::TearDown();
  }

  sqlite3* locker_ = nullptr;
};

TEST_P(RefusingStoreTest, ARefusedMessageIsNotAcknowledgedComesAgainAndIsStoredOnce) {
  if (Node().empty()) GTEST_SKIP() << "WUZO_BROKER_NODE is unset";
  int refusals = 0;
  pump_->SetStepHookForTesting([&](MsgPump::Step step) {
    if (step == MsgPump::STEP_DELIVERY_REFUSED) ++refusals;
  });
  pump_->SetReconnectIntervalForTesting(0.2);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  ASSERT_NO_FATAL_FAILURE(Refuse(true));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "refused", alice_.uid)));
  ASSERT_TRUE(RunUntil([&] { return refusals >= 2; })) << "it did not come again";
  EXPECT_EQ(0, StoredState(bob_.uid, "refused"));
  ASSERT_NO_FATAL_FAILURE(Refuse(false));
  ASSERT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "refused") != 0; }));
  EXPECT_TRUE(BobGotReceiptFor("refused"));
  EXPECT_TRUE(PumpCatchesUp());
  EXPECT_TRUE(pump_->Stop());
  EXPECT_EQ(1, RowCount());
  // Acknowledged once stored: nothing waits in the queue.
  EXPECT_EQ("0", QueueFacts(alice_.qname).second);
}

INSTANTIATE_TEST_SUITE_P(, RefusingStoreTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Locked" : "ReadOnly");
                         });

class ForeignTransactionTest : public MsgPumpTest {
 protected:
  ForeignTransactionTest() { busy_timeout_ms_ = 200; }
};

TEST_F(ForeignTransactionTest, ADeliveryIsAcknowledgedOnlyAfterACommitOfItsOwn) {
  pump_->SetReconnectIntervalForTesting(0.2);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  // Another thread writes in a transaction on the shared connection (as the
  // chat screen's refresh does) and rolls it back once the delivery was
  // dealt with.
  std::mutex lock;
  std::condition_variable changed;
  bool holding = false, dealt_with = false;
  pump_->SetStepHookForTesting([&](MsgPump::Step step) {
    if (step != MsgPump::STEP_DELIVERY_STORED && step != MsgPump::STEP_DELIVERY_REFUSED) return;
    std::lock_guard<std::mutex> hold(lock);
    dealt_with = true;
    changed.notify_all();
  });
  std::thread refresh([&] {
    sql::Connection* db = Profile::GetInstance()->GetMainDatabase();
    ASSERT_TRUE(db->BeginTransaction());
    EXPECT_TRUE(db->Execute("INSERT INTO chat_message (id, conversation_id, sender_id, state) "
                            "VALUES ('refresh', '1', 1, 1)"));
    std::unique_lock<std::mutex> hold(lock);
    holding = true;
    changed.notify_all();
    changed.wait_for(hold, std::chrono::seconds(30), [&] { return dealt_with; });
    db->RollbackTransaction();
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return holding; }));
  }
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "beside", alice_.uid)));
  ASSERT_TRUE(RunUntil([&] { return dealt_with; }));
  refresh.join();
  EXPECT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "beside") != 0; }));
  EXPECT_EQ(0, StoredState(1, "refresh"));
}

// The virtual clock for the scope.
class VirtualClockScope {
 public:
  VirtualClockScope() { platform::UseVirtualClock(1000, FILETIME{}); }
  ~VirtualClockScope() { platform::UseRealClock(); }
};

TEST_F(MsgPumpTest, ARefusalOutlastsTheEchoInEitherOrder) {
  // Carol's queue refuses the message; the owner's own queue takes its echo.
  BrokerIdentity carol;
  ASSERT_NO_FATAL_FAILURE(NewRefusingUser(&carol));
  StateRecorder seen;
  pump_->AddObserver(&seen);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  struct Case {
    const char* id;
    // Held back until the other word is stored.
    MsgPump::Held kind;
    std::atomic<bool>* hold;
    std::atomic<int>* held;
    int stored_before;
    // What the observers are told, in order.
    std::vector<int32_t> told;
  } cases[] = {
      {"refusal-first", MsgPump::HELD_ECHO, &hold_echoes_, &echoes_held_, CHAT_STATE_REFUSED,
       {CHAT_STATE_SENDING, CHAT_STATE_REFUSED}},
      {"echo-first", MsgPump::HELD_ANSWER, &hold_answers_, &answers_held_, CHAT_STATE_SENT,
       {CHAT_STATE_SENDING, CHAT_STATE_RECEIVED, CHAT_STATE_REFUSED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const int held_before = *c.held;
    *c.hold = true;
    pump_->SendMessage(UTF8ToWide(Uid(carol.uid)), u"hello", CHAT_FILE_TEXT, u"",
                       UTF8ToWide(c.id));
    EXPECT_TRUE(RunUntil([&] {
      return *c.held > held_before && StoredState(alice_.uid, c.id) == c.stored_before;
    }));
    *c.hold = false;
    ASSERT_TRUE(pump_->ReleaseHeldForTesting(c.kind));
    ASSERT_TRUE(PumpThreadIdle());
    EXPECT_EQ(CHAT_STATE_REFUSED, StoredState(alice_.uid, c.id));
    EXPECT_EQ(c.told, seen.states[UTF8ToWide(c.id)]);
  }
  pump_->RemoveObserver(&seen);
}

TEST_F(MsgPumpTest, ARefusalOutlivesAStopAndStartOfThePump) {
  BrokerIdentity carol;
  ASSERT_NO_FATAL_FAILURE(NewRefusingUser(&carol));
  StateRecorder seen;
  pump_->AddObserver(&seen);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  hold_echoes_ = true;
  pump_->SendMessage(UTF8ToWide(Uid(carol.uid)), u"hello", CHAT_FILE_TEXT, u"", u"refused");
  EXPECT_TRUE(RunUntil([&] {
    return echoes_held_ > 0 && StoredState(alice_.uid, "refused") == CHAT_STATE_REFUSED;
  }));
  // The echo, never acknowledged, waits in the owner's queue for the next
  // run, which knows nothing of this one but its rows.
  EXPECT_TRUE(pump_->Stop());
  hold_echoes_ = false;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  EXPECT_EQ(CHAT_STATE_REFUSED, StoredState(alice_.uid, "refused"));
  EXPECT_EQ(std::vector<int32_t>({CHAT_STATE_SENDING, CHAT_STATE_REFUSED}),
            seen.states[u"refused"]);
  pump_->RemoveObserver(&seen);
}

// A phone of its own process that sends one message to the given peer once
// its pump consumes (an "aboutme" waits in its queue), holding every echo
// back, and is killed once the broker's refusal of it is stored.
WUZO_CHILD_MAIN(refused_phone) {
  if (argc != 3) return 2;
  base::AtExitManager at_exit;
  const std::u16string peer = UTF8ToWide(argv[1]);
  const std::string id = argv[2];
  MsgPump* pump = MsgPump::GetInstance();
  AboutMeCounter about_me;
  pump->AddObserver(&about_me);
  pump->SetHoldHookForTesting([](MsgPump::Held held) { return held == MsgPump::HELD_ECHO; });
  if (!pump->Start()) return 3;
  if (!RunUntil([&] { return about_me.count > 0; })) return 4;
  pump->SendMessage(peer, u"refused?", CHAT_FILE_TEXT, u"", UTF8ToWide(id));
  const int64_t owner = LoginService::GetInstance()->user_id();
  if (!RunUntil([&] {
        return msg_testing::LoggedInPhoneTest::StoredState(owner, id) == CHAT_STATE_REFUSED;
      })) {
    return 5;
  }
  raise(SIGKILL);
  return 6;
}

TEST_F(MsgPumpTest, ARefusalOutlivesTheProgram) {
  BrokerIdentity carol;
  ASSERT_NO_FATAL_FAILURE(NewRefusingUser(&carol));
  ASSERT_TRUE(bob_peer_.Publish(BobKey(), R"({"kind":"aboutme","data":1})"));
  std::vector<std::pair<std::string, std::string>> env = {{"WUZO_PROGRAM_DIR", Folder()}};
  EXPECT_EQ(128 + SIGKILL,
            wuzo_testing::RunChild("refused_phone", {Uid(carol.uid), "refused"}, env));
  ASSERT_EQ(CHAT_STATE_REFUSED, StoredState(alice_.uid, "refused"));
  // The next run takes the echo, queued ahead of this "aboutme".
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  EXPECT_EQ(CHAT_STATE_REFUSED, StoredState(alice_.uid, "refused"));
}

// How many of the owner's messages `ids` are not stored in `state`; the
// first of them in `first`.
int NotIn(int state, const std::vector<std::string>& ids, int64_t owner, std::string* first) {
  int count = 0;
  for (const std::string& id : ids) {
    if (msg_testing::LoggedInPhoneTest::StoredState(owner, id) == state) continue;
    if (count++ == 0) *first = id;
  }
  return count;
}

// A stop as closing the window makes it, at once after a burst of sends:
// the broker's answers to them are stored before what is still waiting is
// marked failed, so that their echoes, which the owner's own queue took
// whatever the receiver's did, settle nothing at the next start.
TEST_F(MsgPumpTest, AStopStoresTheBrokersAnswersToABurstBeforeFailingWhatWaits) {
  BrokerIdentity carol;
  ASSERT_NO_FATAL_FAILURE(NewRefusingUser(&carol));
  // More than the broker hands out unacknowledged: echoes held back leave
  // the last ones in the owner's queue.
  constexpr int kBurst = 130;
  static_assert(kBurst > BrokerConnection::kPrefetch, "every echo could be held");
  struct Case {
    const char* name;
    // Carol's queue refuses every message; bob's takes them.
    bool to_carol;
    // The answers are read only once the stop was asked for; otherwise
    // all of them were stored before it.
    bool answers_after_stop;
    // The echoes come with the next start; otherwise they were all stored
    // before the stop.
    bool echoes_at_next_start;
    int state;
  } cases[] = {
      {"refused-after-next", true, true, true, CHAT_STATE_REFUSED},
      {"refused-after-echoed", true, true, false, CHAT_STATE_REFUSED},
      {"refused-before-next", true, false, true, CHAT_STATE_REFUSED},
      {"taken-after-next", false, true, true, CHAT_STATE_SENT},
      {"taken-before-next", false, false, true, CHAT_STATE_SENT},
  };
  // Only the broker's answers end the stop's wait, however slow the
  // machine: its bound is on this clock.
  VirtualClockScope clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> published{0};
    pump_->SetStepHookForTesting([&](MsgPump::Step step) {
      if (step == MsgPump::STEP_MESSAGE_PUBLISHING) ++published;
      if (step == MsgPump::STEP_STOP_AWAITS_ANSWERS) hold_answers_ = false;
    });
    ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
    hold_answers_ = c.answers_after_stop;
    hold_echoes_ = c.echoes_at_next_start;
    const std::u16string receiver = UTF8ToWide(Uid(c.to_carol ? carol.uid : bob_.uid));
    std::vector<std::string> ids;
    for (int i = 0; i < kBurst; ++i) {
      ids.push_back(std::string(c.name) + "-" + std::to_string(i));
      pump_->SendMessage(receiver, u"hello", CHAT_FILE_TEXT, u"", UTF8ToWide(ids.back()));
    }
    std::string first;
    if (!c.answers_after_stop) {
      ASSERT_TRUE(RunUntil([&] { return NotIn(c.state, ids, alice_.uid, &first) == 0; }))
          << first << " unsettled before the stop";
    } else if (!c.echoes_at_next_start) {
      ASSERT_TRUE(RunUntil([&] { return NotIn(CHAT_STATE_SENT, ids, alice_.uid, &first) == 0; }))
          << "no echo of " << first;
    } else {
      ASSERT_TRUE(RunUntil([&] { return published == kBurst; }));
    }
    EXPECT_TRUE(pump_->Stop());
    hold_echoes_ = false;
    hold_answers_ = false;
    EXPECT_EQ(0, NotIn(c.state, ids, alice_.uid, &first)) << first << " after the stop";
    ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
    ASSERT_TRUE(PumpCatchesUp());
    EXPECT_EQ(0, NotIn(c.state, ids, alice_.uid, &first)) << first << " after the next start";
    EXPECT_TRUE(pump_->Stop());
  }
}

TEST_F(MsgPumpTest, AStopWaitsForAnswersOnlyWhileSomeAreOwedAndNotPastItsBound) {
  VirtualClockScope clock;
  int waits = 0;
  pump_->SetStepHookForTesting([&](MsgPump::Step step) {
    if (step != MsgPump::STEP_STOP_AWAITS_ANSWERS) return;
    ++waits;
    // Virtual time passes; the broker's answers stay held for good.
    platform::AdvanceVirtualClock(MsgPump::kStopWaitMs);
  });
  const std::u16string bob = UTF8ToWide(Uid(bob_.uid));
  // Idle: nothing was sent, or what was sent the broker confirmed (its
  // echo held back, so only the confirmation makes it sent).
  for (bool sent : {false, true}) {
    SCOPED_TRACE(sent);
    ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
    if (sent) {
      hold_echoes_ = true;
      pump_->SendMessage(bob, u"hello", CHAT_FILE_TEXT, u"", u"confirmed");
      ASSERT_TRUE(
          RunUntil([&] { return StoredState(alice_.uid, "confirmed") == CHAT_STATE_SENT; }));
    }
    EXPECT_TRUE(pump_->Stop());
    hold_echoes_ = false;
    EXPECT_EQ(0, waits);
  }
  // Its answer never comes: the stop ends at its bound, and the message
  // fails; its echo, at the next start, makes it sent.
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  hold_answers_ = true;
  hold_echoes_ = true;
  const int answers_before = answers_held_, echoes_before = echoes_held_;
  pump_->SendMessage(bob, u"hello", CHAT_FILE_TEXT, u"", u"unanswered");
  ASSERT_TRUE(RunUntil([&] {
    return answers_held_ > answers_before && echoes_held_ > echoes_before;
  }));
  EXPECT_TRUE(pump_->Stop());
  EXPECT_EQ(1, waits);
  EXPECT_EQ(CHAT_STATE_FAILED, StoredState(alice_.uid, "unanswered"));
  hold_answers_ = false;
  hold_echoes_ = false;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  EXPECT_TRUE(RunUntil([&] { return StoredState(alice_.uid, "unanswered") == CHAT_STATE_SENT; }));
}

TEST_F(MsgPumpTest, RefusedSendsStayFailedHoweverLateTheirEchoesCome) {
  BrokerIdentity carol;
  ASSERT_NO_FATAL_FAILURE(NewRefusingUser(&carol));
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  // More refusals than any memory of recent ones would keep, published
  // behind more deliveries than one batch holds: the refusals come at once,
  // the echoes only once the backlog ahead of them was read.
  constexpr int kBacklog = 3 * BrokerConnection::kPrefetch;
  constexpr int kRefused = 100;
  // The pump thread waits while the backlog queues and the sends are handed
  // over, then publishes them all in one go.
  auto open = std::make_shared<std::promise<void>>();
  ASSERT_TRUE(pump_->PostTask(std::make_unique<GateTask>(open)));
  for (int i = 0; i < kBacklog; ++i)
    ASSERT_TRUE(bob_peer_.Publish(BobKey(), Sms(bob_.uid, "b" + std::to_string(i), alice_.uid)));
  std::vector<std::string> refused;
  for (int i = 0; i < kRefused; ++i) {
    refused.push_back("refused-" + std::to_string(i));
    pump_->SendMessage(UTF8ToWide(Uid(carol.uid)), u"hello", CHAT_FILE_TEXT, u"",
                       UTF8ToWide(refused.back()));
  }
  pump_->SendMessage(UTF8ToWide(Uid(bob_.uid)), u"hello", CHAT_FILE_TEXT, u"", u"taken");
  open->set_value();
  auto settled = [&] {
    for (const std::string& id : refused)
      if (StoredState(alice_.uid, id) == CHAT_STATE_SENDING) return false;
    return StoredState(alice_.uid, "taken") != CHAT_STATE_SENDING;
  };
  ASSERT_TRUE(RunUntil(settled));
  // Every echo, behind the backlog, has come.
  ASSERT_TRUE(PumpCatchesUp());
  EXPECT_EQ(kBacklog + kRefused + 1, RowCount());
  for (const std::string& id : refused) EXPECT_EQ(CHAT_STATE_REFUSED, StoredState(alice_.uid, id)) << id;
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, "taken"));
}

TEST_F(MsgPumpTest, AnEchoEndsTheWaitForTheBrokersAnswer) {
  struct Case {
    const char* id;
    // The connection is cut once the echo came: the broker's answer goes
    // with it, and the echo comes again on the next connection.
    bool cut;
  } cases[] = {{"answer-held", false}, {"connection-cut", true}};
  StateRecorder seen;
  pump_->AddObserver(&seen);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  VirtualClockScope clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hold_answers_ = true;
    hold_echoes_ = c.cut;
    cut_at_held_echo_ = c.cut;
    pump_->SendMessage(UTF8ToWide(Uid(bob_.uid)), u"hello", CHAT_FILE_TEXT, u"",
                       UTF8ToWide(c.id));
    EXPECT_TRUE(RunUntil([&] { return StoredState(alice_.uid, c.id) == CHAT_STATE_SENT; }));
    // Its time runs out, and the pump thread looks.
    platform::AdvanceVirtualClock(MsgPump::kSendTimeoutMs + 1000);
    ASSERT_TRUE(PumpThreadIdle());
    hold_answers_ = false;
    ASSERT_TRUE(pump_->ReleaseHeldForTesting(MsgPump::HELD_ANSWER));
    ASSERT_TRUE(PumpThreadIdle());
    EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, c.id));
    EXPECT_EQ(std::vector<int32_t>({CHAT_STATE_SENDING, CHAT_STATE_RECEIVED}),
              seen.states[UTF8ToWide(c.id)]);
  }
  pump_->RemoveObserver(&seen);
}

TEST_F(MsgPumpTest, TheBrokersAnswerAfterTheTimeOutStillSettlesTheSend) {
  BrokerIdentity carol;
  ASSERT_NO_FATAL_FAILURE(NewRefusingUser(&carol));
  struct Case {
    const char* id;
    int64_t receiver;
    int state;
  } cases[] = {{"confirmed-late", bob_.uid, CHAT_STATE_SENT},
               {"refused-late", carol.uid, CHAT_STATE_REFUSED}};
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  VirtualClockScope clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Only the answer is to settle it: the echo waits behind it.
    hold_answers_ = true;
    hold_echoes_ = true;
    const int answers_before = answers_held_, echoes_before = echoes_held_;
    pump_->SendMessage(UTF8ToWide(Uid(c.receiver)), u"hello", CHAT_FILE_TEXT, u"",
                       UTF8ToWide(c.id));
    EXPECT_TRUE(RunUntil([&] {
      return answers_held_ > answers_before && echoes_held_ > echoes_before;
    }));
    platform::AdvanceVirtualClock(MsgPump::kSendTimeoutMs + 1000);
    ASSERT_TRUE(PumpThreadIdle());
    EXPECT_EQ(CHAT_STATE_FAILED, StoredState(alice_.uid, c.id));
    // The answer, then the echo.
    hold_answers_ = false;
    ASSERT_TRUE(pump_->ReleaseHeldForTesting(MsgPump::HELD_ANSWER));
    ASSERT_TRUE(PumpThreadIdle());
    EXPECT_EQ(c.state, StoredState(alice_.uid, c.id));
    hold_echoes_ = false;
    ASSERT_TRUE(pump_->ReleaseHeldForTesting(MsgPump::HELD_ECHO));
    ASSERT_TRUE(PumpThreadIdle());
    EXPECT_EQ(c.state, StoredState(alice_.uid, c.id));
  }
}

TEST_F(MsgPumpTest, AMessageSentAgainAfterItsTimeRanOutWaitsOnlyForTheNewAttempt) {
  StateRecorder seen;
  pump_->AddObserver(&seen);
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  VirtualClockScope clock;
  hold_answers_ = true;
  hold_echoes_ = true;
  const std::u16string bob = UTF8ToWide(Uid(bob_.uid));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    pump_->SendMessage(bob, u"hello", CHAT_FILE_TEXT, u"", u"twice");
    EXPECT_TRUE(RunUntil([&] { return answers_held_ >= attempt && echoes_held_ >= attempt; }));
    if (attempt == 2) break;
    platform::AdvanceVirtualClock(MsgPump::kSendTimeoutMs + 1000);
    ASSERT_TRUE(PumpThreadIdle());
    EXPECT_EQ(CHAT_STATE_FAILED, StoredState(alice_.uid, "twice"));
  }
  // Both echoes come; the second attempt's time then runs out, and its
  // answers come last.
  hold_echoes_ = false;
  ASSERT_TRUE(pump_->ReleaseHeldForTesting(MsgPump::HELD_ECHO));
  ASSERT_TRUE(PumpThreadIdle());
  platform::AdvanceVirtualClock(MsgPump::kSendTimeoutMs + 1000);
  ASSERT_TRUE(PumpThreadIdle());
  hold_answers_ = false;
  ASSERT_TRUE(pump_->ReleaseHeldForTesting(MsgPump::HELD_ANSWER));
  ASSERT_TRUE(PumpThreadIdle());
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, "twice"));
  EXPECT_EQ(std::vector<int32_t>({CHAT_STATE_SENDING, CHAT_STATE_FAILED, CHAT_STATE_SENDING,
                                  CHAT_STATE_RECEIVED, CHAT_STATE_RECEIVED}),
            seen.states[u"twice"]);
  pump_->RemoveObserver(&seen);
}

TEST_F(MsgPumpTest, AMessageTheBrokerRefusedIsSendingWhenSentAgainAndThenSent) {
  BrokerIdentity carol;
  ASSERT_NO_FATAL_FAILURE(NewRefusingUser(&carol));
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  const std::u16string to_carol = UTF8ToWide(Uid(carol.uid));
  pump_->SendMessage(to_carol, u"once more", CHAT_FILE_TEXT, u"", u"again");
  ASSERT_TRUE(RunUntil([&] { return StoredState(alice_.uid, "again") == CHAT_STATE_REFUSED; }));
  // Its echo has come too; then carol's queue takes what comes.
  ASSERT_TRUE(PumpCatchesUp());
  BrokerPeer carol_setup;
  ASSERT_TRUE(carol_setup.Connect(carol.token, carol.secret)) << carol_setup.error();
  ASSERT_TRUE(carol_setup.Delete(carol)) << carol_setup.error();
  ASSERT_TRUE(carol_setup.Bind(carol)) << carol_setup.error();
  // The bubble sends it again under its own id; its echo, not the broker's
  // confirmation, is to settle it.
  hold_answers_ = true;
  EXPECT_TRUE(pump_->SendMessage(to_carol, u"once more", CHAT_FILE_TEXT, u"", u"again"));
  EXPECT_EQ(CHAT_STATE_SENDING, StoredState(alice_.uid, "again"));
  EXPECT_TRUE(RunUntil([&] { return StoredState(alice_.uid, "again") == CHAT_STATE_SENT; }));
  hold_answers_ = false;
  ASSERT_TRUE(pump_->ReleaseHeldForTesting(MsgPump::HELD_ANSWER));
  ASSERT_TRUE(PumpThreadIdle());
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, "again"));
  EXPECT_EQ(1, RowCount());
}

TEST_F(MsgPumpTest, TheEchoOfAnOwnMessageKeepsTheNameThePeersAnswerBrought) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitConsuming());
  // The owner's cache does not know bob yet: the message names him with
  // nothing, and its echo waits.
  hold_echoes_ = true;
  const std::u16string bob = UTF8ToWide(Uid(bob_.uid));
  pump_->SendMessage(bob, u"你好", CHAT_FILE_TEXT, u"", u"ask");
  ASSERT_TRUE(RunUntil([&] { return echoes_held_ > 0; }));
  // Bob's answer comes first, with his name.
  ASSERT_TRUE(bob_peer_.Publish(
      BobKey(), R"({"kind":"sms","data":{"id":"answer","sender":{"id":)" + Uid(bob_.uid) +
                    R"(,"name":"小明"},"receiver":[{"id":)" + Uid(alice_.uid) +
                    R"(}],"content":{"text":"在"}}})"));
  ASSERT_TRUE(RunUntil([&] { return StoredState(bob_.uid, "answer") != 0; }));
  hold_echoes_ = false;
  ASSERT_TRUE(pump_->ReleaseHeldForTesting(MsgPump::HELD_ECHO));
  ASSERT_TRUE(PumpThreadIdle());
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(alice_.uid, "ask"));
  WuzoUser known;
  ASSERT_TRUE(WuzoUserManager().GetStoredUser(bob_.uid, &known));
  EXPECT_EQ(u"小明", known.realname);
  std::u16string title;
  EXPECT_TRUE(MsgManager::GetConversationTitle(bob, &title));
  EXPECT_EQ(u"小明", title);
}

}  // namespace
