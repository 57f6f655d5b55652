// The rules the test broker enforces through the fake service's answers:
// these are what make a forged sender impossible on the wire.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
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

// The broker listens on its ports seconds after they were chosen; ports
// the kernel hands out to connections and to binds of port 0 meanwhile must
// not be among them, and each must still be free for the broker.
TEST(FreePortsTest, ThePortsAreFreeDistinctAndBelowTheKernelsOwnRange) {
  int low = 0, high = 0;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
  ASSERT_GT(low, 11000) << "the kernel hands out ports from " << low << " on";
  FILE* chooser = popen(WUZO_BROKER_SETUP " free-ports 3", "r");
  ASSERT_NE(nullptr, chooser);
  std::set<int> ports;
  for (int port = 0; fscanf(chooser, "%d", &port) == 1;) ports.insert(port);
  ASSERT_EQ(0, pclose(chooser));
  ASSERT_EQ(3u, ports.size());
  for (int port : ports) {
    SCOPED_TRACE(port);
    EXPECT_GE(port, 1024);
    EXPECT_LT(port, low);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    close(fd);
  }
}

}  // namespace
}  // namespace broker_testing
