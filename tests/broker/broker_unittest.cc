// The rules the test broker enforces through the fake service's answers:
// these are what make a forged sender impossible on the wire.
#include <string>

#include "broker/test_broker.h"
#include "gtest/gtest.h"

namespace broker_testing {
namespace {

class BrokerTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_BROKER();
    ASSERT_TRUE(TestBroker::NewIdentity(&alice_));
    ASSERT_TRUE(TestBroker::NewIdentity(&bob_));
  }

  BrokerIdentity alice_, bob_;
};

TEST_F(BrokerTest, LogInNeedsTheTokensOwnSecret) {
  BrokerPeer peer;
  EXPECT_TRUE(peer.Connect(alice_.token, alice_.secret)) << peer.error();
  EXPECT_FALSE(peer.Connect(alice_.token, bob_.secret));
  EXPECT_FALSE(peer.Connect("unknown-token", alice_.secret));
}

TEST_F(BrokerTest, OwnKeyReachesTheReceiverAndTheSender) {
  BrokerPeer alice, bob;
  ASSERT_TRUE(alice.Connect(alice_.token, alice_.secret)) << alice.error();
  ASSERT_TRUE(alice.Listen(alice_)) << alice.error();
  ASSERT_TRUE(bob.Connect(bob_.token, bob_.secret)) << bob.error();
  ASSERT_TRUE(bob.Listen(bob_)) << bob.error();

  std::string key = std::to_string(alice_.uid) + "." + std::to_string(bob_.uid);
  ASSERT_TRUE(alice.Publish(key, "hello")) << alice.error();
  std::string got_key, body;
  ASSERT_TRUE(bob.Receive(10000, &got_key, &body)) << bob.error();
  EXPECT_EQ(key, got_key);
  EXPECT_EQ("hello", body);
  ASSERT_TRUE(alice.Receive(10000, &got_key, &body)) << "no echo: " << alice.error();
  EXPECT_EQ("hello", body);
}

TEST_F(BrokerTest, KeyNamingAnotherSenderIsRefused) {
  BrokerPeer mallory;
  ASSERT_TRUE(mallory.Connect(bob_.token, bob_.secret)) << mallory.error();
  std::string forged = std::to_string(alice_.uid) + "." + std::to_string(bob_.uid);
  EXPECT_FALSE(mallory.Publish(forged, "forged"));
  EXPECT_EQ(403, mallory.close_code()) << mallory.error();
}

TEST_F(BrokerTest, AnotherUsersQueueOrBindingIsRefused) {
  BrokerPeer mallory;
  ASSERT_TRUE(mallory.Connect(bob_.token, bob_.secret)) << mallory.error();
  EXPECT_FALSE(mallory.Listen(alice_));
  EXPECT_EQ(403, mallory.close_code()) << mallory.error();

  // Its own queue, bound to somebody else's messages.
  BrokerIdentity spying = bob_;
  spying.uid = alice_.uid;
  ASSERT_TRUE(mallory.Connect(bob_.token, bob_.secret)) << mallory.error();
  EXPECT_FALSE(mallory.Listen(spying));
  EXPECT_EQ(403, mallory.close_code()) << mallory.error();
}

}  // namespace
}  // namespace broker_testing
