// GroupRelay: plays the service's side of group messages. A group message
// goes out under "<sender>.<uid>,<uid>,...", which no receiver's binding
// ("#.<uid>.#") matches; the service takes every delivery (its queue is
// bound with "#") and publishes each group message again under
// "<sender>.<uid>" for every receiver. Every delivery it sees is also handed
// to an observer (the service's message history).
//
// Runs on a thread of its own between Start and Stop (or destruction).
#ifndef BROKER_GROUP_RELAY_H_
#define BROKER_GROUP_RELAY_H_

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "broker/test_broker.h"

namespace broker_testing {

class GroupRelay {
 public:
  using Observer = std::function<void(const std::string& routing_key, const std::string& body)>;

  // `observer` (may be empty) is called on the relay's thread.
  explicit GroupRelay(Observer observer) : observer_(std::move(observer)) {}
  ~GroupRelay() { Stop(); }
  GroupRelay(const GroupRelay&) = delete;
  GroupRelay& operator=(const GroupRelay&) = delete;

  // Registers a relay identity, binds its queue and starts relaying.
  testing::AssertionResult Start();
  void Stop();
  // Group messages passed on so far (one per receiver).
  int relayed() const { return relayed_.load(); }

 private:
  void Run();

  Observer observer_;
  BrokerIdentity identity_;
  // One connection consumes, the other publishes, so that a publish never
  // waits behind deliveries.
  BrokerPeer listener_;
  BrokerPeer publisher_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> relayed_{0};
};

}  // namespace broker_testing

#endif  // BROKER_GROUP_RELAY_H_
