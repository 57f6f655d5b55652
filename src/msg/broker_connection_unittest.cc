// The broker connection against the test broker: its log-in over plain TCP
// and TLS, and the broker's word on what it publishes.
#include "msg/broker_connection.h"

#include <stdlib.h>

#include <string>

#include "broker/test_broker.h"
#include "gtest/gtest.h"

namespace {

using broker_testing::BrokerIdentity;
using broker_testing::TestBroker;

class BrokerConnectionTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_BROKER();
    ASSERT_TRUE(TestBroker::NewIdentity(&user_));
  }

  // The TLS listener and its CA, or a skip when the script made none.
  bool Tls(int* port, std::string* ca_file) {
    const char* port_text = getenv("WUZO_BROKER_TLS_PORT");
    const char* ca = getenv("WUZO_BROKER_CA_FILE");
    if (!port_text || !ca) return false;
    *port = atoi(port_text);
    *ca_file = ca;
    return true;
  }

  std::unique_ptr<BrokerConnection> Open(int port, const std::string& secret,
                                         const std::string& ca_file) {
    return BrokerConnection::Open(TestBroker::Host(), port, "/", user_.token, secret, ca_file);
  }

  BrokerIdentity user_;
};

TEST_F(BrokerConnectionTest, LogInNeedsTheSecret) {
  EXPECT_TRUE(Open(TestBroker::Port(), user_.secret, ""));
  EXPECT_FALSE(Open(TestBroker::Port(), user_.secret + "x", ""));
}

TEST_F(BrokerConnectionTest, TlsChecksTheBrokersCertificate) {
  int port = 0;
  std::string ca_file;
  if (!Tls(&port, &ca_file)) GTEST_SKIP() << "the test broker has no TLS listener";
  std::unique_ptr<BrokerConnection> connection = Open(port, user_.secret, ca_file);
  ASSERT_TRUE(connection);
  EXPECT_TRUE(connection->DeclareBindConsume(user_.qname, "wuzo_im",
                                             "#." + std::to_string(user_.uid) + ".#"));
  // A CA that did not sign the broker's certificate.
  EXPECT_FALSE(Open(port, user_.secret, "/etc/ssl/certs/ca-certificates.crt"));
  EXPECT_FALSE(Open(port, user_.secret, ca_file + ".missing"));
  // A TLS client on the plain port gets no connection.
  EXPECT_FALSE(Open(TestBroker::Port(), user_.secret, ca_file));
}

TEST_F(BrokerConnectionTest, PublishesAreNumberedAndConfirmed) {
  std::unique_ptr<BrokerConnection> connection = Open(TestBroker::Port(), user_.secret, "");
  ASSERT_TRUE(connection);
  const std::string own = std::to_string(user_.uid);
  ASSERT_TRUE(connection->DeclareBindConsume(user_.qname, "wuzo_im", "#." + own + ".#"));
  // The owner's own queue takes both, mandatory or not.
  for (uint64_t number : {1u, 2u}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(number, connection->Publish("wuzo_im", own + ".1", "body", number == 1));
    // Its echo and its confirmation, in either order.
    bool confirmed = false, echoed = false;
    while (!confirmed || !echoed) {
      BrokerConnection::Incoming incoming;
      BrokerConnection::ReadResult result = connection->Read(1024, &incoming);
      ASSERT_NE(BrokerConnection::READ_FAILED, result);
      ASSERT_NE(BrokerConnection::READ_RETURNED, result);
      if (result == BrokerConnection::READ_CONFIRMED) {
        EXPECT_EQ(number, incoming.tag);
        confirmed = true;
      } else if (result == BrokerConnection::READ_DELIVERY) {
        EXPECT_EQ("body", incoming.body);
        EXPECT_FALSE(incoming.redelivered);
        EXPECT_TRUE(connection->Ack(incoming.tag));
        echoed = true;
      }
    }
  }
}

}  // namespace
