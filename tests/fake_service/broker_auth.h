// The broker's side of the fake service: the four questions RabbitMQ's HTTP
// auth backend asks (may this token/secret log in, enter this virtual host,
// use this queue or exchange, publish or bind with this routing key), the
// way a real deployment would ask the service.
//
// Rules, per registered account (token, secret, uid, queue name):
//   - log-in only with the account's secret;
//   - virtual host "/" only;
//   - the account's own queue only (declare, bind, consume);
//   - exchange "wuzo_im": publish and bind, never declare;
//   - publish only with a routing key whose first word is the account's
//     uid (so nobody can send as somebody else), bind only with the key
//     "#.<uid>.#" (so nobody can read somebody else's messages);
//   - a relay account (the service's own) binds only with "#" and may
//     publish under any key.
// The set-up account (given at construction) may only declare "wuzo_im".
//
// Accounts are registered in-process (AddAccount) or over HTTP with
// POST /accounts {"token", "secret", "uid", "qname", "relay"?}, so that test programs
// can bring their own identities to a broker that the test script started.
//
// Thread safe: serves on a thread of its own.
#ifndef FAKE_SERVICE_BROKER_AUTH_H_
#define FAKE_SERVICE_BROKER_AUTH_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace fake_service {

struct BrokerAccount {
  std::string token;
  std::string secret;
  int64_t uid = 0;
  std::string qname;
  bool relay = false;
};

// One question of the auth backend: the form fields it posted.
using BrokerQuestion = std::map<std::string, std::string>;

class BrokerAuth {
 public:
  static constexpr char kExchange[] = "wuzo_im";

  BrokerAuth(std::string setup_token, std::string setup_secret);
  ~BrokerAuth();
  BrokerAuth(const BrokerAuth&) = delete;
  BrokerAuth& operator=(const BrokerAuth&) = delete;

  // Listens on 127.0.0.1 (port 0: any free port). False when the port
  // cannot be bound, or on a second call.
  bool Start(int port = 0);
  void Stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>": the prefix of the four paths.
  std::string Url() const;

  // Replaces an account with the same token.
  void AddAccount(const BrokerAccount& account);

  // The answers, "allow" or "deny", to the questions posted to /user,
  // /vhost, /resource and /topic.
  std::string AnswerUser(const BrokerQuestion& question) const;
  std::string AnswerVhost(const BrokerQuestion& question) const;
  std::string AnswerResource(const BrokerQuestion& question) const;
  std::string AnswerTopic(const BrokerQuestion& question) const;

 private:
  // The account named by the question's "username", or null.
  const BrokerAccount* Find(const BrokerQuestion& question) const;
  bool IsSetup(const BrokerQuestion& question) const;

  const std::string setup_token_;
  const std::string setup_secret_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, BrokerAccount> accounts_;
};

// Decodes an application/x-www-form-urlencoded body. Later repeats of a
// field win.
BrokerQuestion ParseForm(const std::string& body);

}  // namespace fake_service

#endif  // FAKE_SERVICE_BROKER_AUTH_H_
