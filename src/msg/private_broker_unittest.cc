// Messaging against a broker of its own: these tests restart it, or need
// that no other test's queue takes a message. ctest runs them as
// msg_private_broker, under tests/broker/test_broker.sh with
// WUZO_BROKER_PRIVATE=1; anywhere else they skip.
#include <stdlib.h>

#include <memory>
#include <set>
#include <string>

#include "broker/test_broker.h"
#include "gtest/gtest.h"
#include "msg/broker_connection.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"

namespace {

using broker_testing::BrokerIdentity;
using broker_testing::BrokerPeer;
using broker_testing::TestBroker;
using msg_testing::RunUntil;

std::string Uid(int64_t uid) { return std::to_string(uid); }

std::string Sms(int64_t sender, const std::string& id, int64_t receiver) {
  return R"({"kind":"sms","data":{"id":")" + id + R"(","sender":{"id":)" + Uid(sender) +
         R"(},"receiver":[{"id":)" + Uid(receiver) + R"(}],"content":{"text":"hi"}}})";
}

class AboutMeCounter : public MsgPumpObserver {
 public:
  int count = 0;
  void OnMessage(const ChatMessage&) override {}
  void OnAboutMe(const int32_t&) override { ++count; }
};

class PrivateBrokerTest : public msg_testing::LoggedInPhoneTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!TestBroker::Configured(&why)) GTEST_SKIP() << why;
    const char* own = getenv("WUZO_BROKER_PRIVATE");
    const char* node = getenv("WUZO_BROKER_NODE");
    if (!own || std::string(own) != "1" || !node || !*node)
      GTEST_SKIP() << "needs a broker of its own: ctest runs it as msg_private_broker";
    node_ = node;
    ASSERT_TRUE(TestBroker::NewIdentity(&alice_));
    ASSERT_TRUE(TestBroker::NewIdentity(&bob_));
    const msg_testing::Owner owner = msg_testing::OwnerOf(alice_);
    ASSERT_NO_FATAL_FAILURE(LogIn(owner, TestBroker::Host(), TestBroker::Port()));
    // As the service does at registration.
    BrokerPeer alice_setup;
    ASSERT_TRUE(alice_setup.Connect(alice_.token, alice_.secret)) << alice_setup.error();
    ASSERT_TRUE(alice_setup.Bind(alice_)) << alice_setup.error();
    pump_ = MsgPump::GetInstance();
    pump_->SetReconnectIntervalForTesting(0.2);
    pump_->AddObserver(&about_me_);
  }

  void TearDown() override {
    if (pump_) {
      pump_->Stop();
      pump_->RemoveObserver(&about_me_);
    }
    msg_testing::LoggedInPhoneTest::TearDown();
  }

  // Stops the broker's application and starts it again, as an operator
  // does; true when both went through.
  bool RestartBroker() {
    for (const char* action : {"stop_app", "start_app"}) {
      std::string command =
          "rabbitmqctl -q -n '" + node_ + "' " + action + " >/dev/null 2>&1";
      if (system(command.c_str()) != 0) return false;
    }
    return true;
  }

  // Bob, connected with confirms.
  testing::AssertionResult ConnectBob(BrokerPeer* bob) {
    if (!bob->Connect(bob_.token, bob_.secret) || !bob->SelectConfirms())
      return testing::AssertionFailure() << bob->error();
    return testing::AssertionSuccess();
  }

  std::string BobKey() const { return Uid(bob_.uid) + "." + Uid(alice_.uid); }

  std::string node_;
  BrokerIdentity alice_, bob_;
  MsgPump* pump_ = nullptr;
  AboutMeCounter about_me_;
};

TEST_F(PrivateBrokerTest, WhatTheBrokerTookOutlivesARestartInTheMiddleOfABurst) {
  constexpr int kBurst = 200;
  constexpr int kRestartAt = 100;
  struct Case {
    const char* name;
    // The receiver's pump runs through the burst (it is then blocked
    // handing a delivery over, so most of the burst waits in its queue).
    bool online;
  } cases[] = {{"offline", false}, {"online", true}};
  std::set<std::string> accepted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrokerPeer bob;
    ASSERT_TRUE(ConnectBob(&bob));
    if (c.online) {
      ASSERT_TRUE(pump_->Start());
      const int before = about_me_.count;
      ASSERT_TRUE(bob.PublishConfirmed(BobKey(), R"({"kind":"aboutme","data":1})"));
      ASSERT_TRUE(RunUntil([&] { return about_me_.count > before; }));
    }
    for (int i = 0; i < kBurst; ++i) {
      if (i == kRestartAt) {
        ASSERT_TRUE(RestartBroker());
        ASSERT_TRUE(ConnectBob(&bob));
      }
      const std::string id = std::string(c.name) + "-" + std::to_string(i);
      if (bob.PublishConfirmed(BobKey(), Sms(bob_.uid, id, alice_.uid))) accepted.insert(id);
    }
    if (!c.online) {
      ASSERT_TRUE(pump_->Start());
    }
    EXPECT_TRUE(RunUntil([&] { return RowCount() == static_cast<int>(accepted.size()); }, 60000))
        << RowCount() << " of " << accepted.size();
    EXPECT_TRUE(pump_->Stop());
  }
  // Every publish was confirmed, and each one was stored, once.
  EXPECT_EQ(2u * kBurst, accepted.size());
  for (const std::string& id : accepted)
    EXPECT_EQ(CHAT_STATE_RECEIVED, StoredState(bob_.uid, id)) << id;
}

TEST_F(PrivateBrokerTest, AMandatoryPublishNoQueueTakesComesBackAndIsThenConfirmed) {
  std::unique_ptr<BrokerConnection> connection =
      BrokerConnection::Open(TestBroker::Host(), TestBroker::Port(), "/", bob_.token,
                             bob_.secret, "");
  ASSERT_TRUE(connection);
  // Bob has no queue, and only alice's is bound.
  const std::string key = Uid(bob_.uid) + "." + Uid(bob_.uid + 1);
  ASSERT_EQ(1u, connection->Publish(MsgPump::kExchange, key, "lost", true));
  BrokerConnection::Incoming incoming;
  ASSERT_EQ(BrokerConnection::READ_RETURNED, connection->Read(1024, &incoming));
  EXPECT_EQ(key, incoming.routing_key);
  EXPECT_EQ("lost", incoming.body);
  ASSERT_EQ(BrokerConnection::READ_CONFIRMED, connection->Read(1024, &incoming));
  EXPECT_EQ(1u, incoming.tag);
}

}  // namespace
