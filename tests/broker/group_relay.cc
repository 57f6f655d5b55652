/*
 * Relay loop of GroupRelay. Start registers a relay identity, connects the listening and the
 * publishing peer, and runs Run on a new thread. The thread runs until Stop sets stop_ and joins
 * it.
 */
#include "broker/group_relay.h"

namespace broker_testing {

testing::AssertionResult GroupRelay::Start() {
  // Refuses a second Start while the thread runs, since the peers and identity are in use.
  if (thread_.joinable()) return testing::AssertionFailure() << "already relaying";
  identity_ = BrokerIdentity();
  identity_.relay = true;
  testing::AssertionResult made = TestBroker::NewIdentity(&identity_);
  if (!made) return made;
  if (!listener_.Connect(identity_.token, identity_.secret) || !listener_.Listen(identity_))
    return testing::AssertionFailure() << "relay cannot listen: " << listener_.error();
  if (!publisher_.Connect(identity_.token, identity_.secret))
    return testing::AssertionFailure() << "relay cannot publish: " << publisher_.error();
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return testing::AssertionSuccess();
}

void GroupRelay::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void GroupRelay::Run() {
  while (!stop_) {
    std::string key, body;
    // The 100 ms timeout bounds how long Stop waits for the loop to notice stop_.
    if (!listener_.Receive(100, &key, &body)) continue;
    if (observer_) observer_(key, body);
    const size_t dot = key.find('.');
    if (dot == std::string::npos) continue;
    const std::string receivers = key.substr(dot + 1);
    // Only keys with a comma and no further dot are relayed. A relayed "<sender>.<uid>" comes back
    // through the "#" binding but has no comma, so it is never relayed again.
    if (receivers.find(',') == std::string::npos || receivers.find('.') != std::string::npos)
      continue;
    size_t start = 0;
    // Example: "7.1,,2" publishes "7.1" and "7.2", and skips the empty piece. Using <= lets the
    // last piece end at size(), and start = size()+1 ends the loop.
    while (start <= receivers.size()) {
      size_t comma = receivers.find(',', start);
      if (comma == std::string::npos) comma = receivers.size();
      if (comma > start &&
          publisher_.Publish(key.substr(0, dot) + "." + receivers.substr(start, comma - start),
                             body))
        ++relayed_;
      start = comma + 1;
    }
  }
}

}  // namespace broker_testing
