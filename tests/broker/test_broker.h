// The private RabbitMQ broker that scripts/test.sh starts, as tests see it:
// where it listens, how to give it an identity, and a bare AMQP client
// (BrokerPeer) that plays another user or a forger.
//
// The script exports WUZO_BROKER_HOST, WUZO_BROKER_PORT and
// WUZO_BROKER_AUTH_URL. Without WUZO_BROKER_PORT the broker tests are
// skipped with a message saying so; with it, a broker that cannot be
// reached fails them.
#ifndef BROKER_TEST_BROKER_H_
#define BROKER_TEST_BROKER_H_

#include <amqp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace broker_testing {

// One identity on the broker, unique to the calling process.
struct BrokerIdentity {
  std::string token;
  std::string secret;
  int64_t uid = 0;
  std::string qname;
  // The service's relay: binds its queue with "#" and publishes under any
  // key.
  bool relay = false;
};

class TestBroker {
 public:
  // False with `why` set when the script started no broker.
  static bool Configured(std::string* why);
  static std::string Host();
  static int Port();

  // A fresh identity (uid, token, secret and queue name no other process
  // uses), registered with the broker's auth service.
  static testing::AssertionResult NewIdentity(BrokerIdentity* identity);
  static testing::AssertionResult Register(const BrokerIdentity& identity);
};

// In a test body: skips when no broker was started, fails when one was
// started but does not answer.
#define REQUIRE_TEST_BROKER()                                              \
  do {                                                                     \
    std::string why_no_broker;                                             \
    if (!::broker_testing::TestBroker::Configured(&why_no_broker))         \
      GTEST_SKIP() << why_no_broker;                                       \
  } while (0)

// A bare AMQP 0-9-1 client on channel 1. Not thread safe.
class BrokerPeer {
 public:
  BrokerPeer() = default;
  ~BrokerPeer();
  BrokerPeer(const BrokerPeer&) = delete;
  BrokerPeer& operator=(const BrokerPeer&) = delete;

  // Connects and logs in; false (with the reason in error()) when refused.
  bool Connect(const std::string& token, const std::string& secret);
  // Declares the identity's queue durable, as the service makes it at
  // registration (`durable` false: as an older service made it), and binds
  // it with "#.<uid>.#" ("#" for the relay), so that messages wait there
  // for whoever consumes it.
  bool Bind(const BrokerIdentity& identity, bool durable = true);
  // Bind, with a queue that holds nothing and refuses every publish routed
  // to it (x-max-length 0, x-overflow "reject-publish"): a publisher in
  // confirm mode gets a refusal for it.
  bool BindRefusingAll(const BrokerIdentity& identity);
  // Deletes the identity's queue with whatever it holds.
  bool Delete(const BrokerIdentity& identity);
  // Bind, then consume the queue without acknowledgements.
  bool Listen(const BrokerIdentity& identity);
  // Publishes and then makes a round trip, so that a refusal of the
  // publish (the broker closes the channel) is seen here: false then.
  bool Publish(const std::string& routing_key, const std::string& body);
  // Puts the channel in confirm mode: from then on PublishConfirmed may be
  // used (and Publish no longer).
  bool SelectConfirms();
  // Publishes and waits for the broker's confirmation; true when it took
  // the message. REQUIRES: SelectConfirms, and not consuming.
  bool PublishConfirmed(const std::string& routing_key, const std::string& body);
  // Publishes every body, then waits until the broker confirmed them all;
  // true when it took every one. REQUIRES: as PublishConfirmed.
  bool PublishConfirmed(const std::string& routing_key, const std::vector<std::string>& bodies);
  // The next delivery within `timeout_ms`; false when none came.
  bool Receive(int timeout_ms, std::string* routing_key, std::string* body);
  // The reply code with which the broker closed the channel or connection
  // (403 for a refusal), 0 when it did not.
  int close_code() const { return close_code_; }
  const std::string& error() const { return error_; }

 private:
  bool Check(amqp_rpc_reply_t reply, const char* what);
  bool DeclareAndBind(const BrokerIdentity& identity, bool durable, amqp_table_t arguments);
  // basic.publish of a persistent text body to "wuzo_im".
  bool SendPublish(const std::string& routing_key, const std::string& body);
  void Close();

  amqp_connection_state_t connection_ = nullptr;
  bool channel_open_ = false;
  // Publishes on the channel since SelectConfirms.
  uint64_t published_ = 0;
  int close_code_ = 0;
  std::string error_;
};

}  // namespace broker_testing

#endif  // BROKER_TEST_BROKER_H_
