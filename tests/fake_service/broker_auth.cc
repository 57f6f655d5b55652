/*
 * Answers the authorisation questions of a message broker's HTTP auth backend from a table of
 * accounts. Start runs an HTTP server on its own thread with one POST route per question. Each
 * route decodes the form body with ParseForm and hands the map to an Answer method, which replies
 * with the plain text "allow" or "deny"; a fifth route, /accounts, adds accounts sent as JSON. The
 * accounts map is shared by the server thread and in-process callers and guarded by mutex_, while
 * the set-up token and secret are constant. Stop, also run by the destructor, ends the server and
 * joins its thread.
 */
#include "fake_service/broker_auth.h"

#include <httplib.h>

#include <utility>

#include <nlohmann/json.hpp>

namespace fake_service {

namespace {

constexpr char kAllow[] = "allow";
constexpr char kDeny[] = "deny";

// Returns -1 for a non-hex character so Decode can tell a valid escape from a lone percent sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes text[begin, end): '+' becomes a space, and %XY with two hex digits becomes that byte. A
// percent sign without two hex digits inside the range is kept as is. Because '+' is handled
// before escapes, "a%2Bb" decodes to "a+b", not "a b".
std::string Decode(const std::string& text, size_t begin, size_t end) {
  std::string out;
  for (size_t i = begin; i < end; ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < end && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Missing fields read as empty, so the checks below compare with "" rather than testing for
// presence.
std::string Field(const BrokerQuestion& question, const char* name) {
  auto it = question.find(name);
  return it == question.end() ? std::string() : it->second;
}

// Returns the text before the first dot, or the whole key when there is no dot: "100.200" and
// "100" both give "100".
std::string FirstWord(const std::string& routing_key) {
  return routing_key.substr(0, routing_key.find('.'));
}

}  // namespace

// Splits on '&', then on the first '=' in each pair. An '=' found past the next '&' belongs to a
// later pair, so the current pair gets "". Pairs with an empty name, such as those from "&&", are
// dropped. For example, "x=1+2&empty=" gives x "1 2" and empty "".
BrokerQuestion ParseForm(const std::string& body) {
  BrokerQuestion fields;
  size_t pos = 0;
  while (pos < body.size()) {
    size_t amp = body.find('&', pos);
    if (amp == std::string::npos) amp = body.size();
    size_t eq = body.find('=', pos);
    if (eq == std::string::npos || eq > amp) eq = amp;
    std::string name = Decode(body, pos, eq);
    if (!name.empty()) fields[name] = eq < amp ? Decode(body, eq + 1, amp) : std::string();
    pos = amp + 1;
  }
  return fields;
}

BrokerAuth::BrokerAuth(std::string setup_token, std::string setup_secret)
    : setup_token_(std::move(setup_token)), setup_secret_(std::move(setup_secret)) {}

BrokerAuth::~BrokerAuth() { Stop(); }

bool BrokerAuth::Start(int port) {
  // A running server is never replaced; a second Start returns false.
  if (server_) return false;
  server_ = std::make_unique<httplib::Server>();
  // Makes a handler that calls one const Answer method on this object with the parsed form and
  // sends back its text, leaving the status at its default.
  auto answer = [](std::string (BrokerAuth::*method)(const BrokerQuestion&) const,
                   BrokerAuth* self) {
    return [method, self](const httplib::Request& request, httplib::Response& response) {
      response.set_content((self->*method)(ParseForm(request.body)), "text/plain");
    };
  };
  server_->Post("/user", answer(&BrokerAuth::AnswerUser, this));
  server_->Post("/vhost", answer(&BrokerAuth::AnswerVhost, this));
  server_->Post("/resource", answer(&BrokerAuth::AnswerResource, this));
  server_->Post("/topic", answer(&BrokerAuth::AnswerTopic, this));
  server_->Post("/accounts", [this](const httplib::Request& request,
                                    httplib::Response& response) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    BrokerAccount account;
    // Each of the four required fields must exist with the right JSON type. value() with a null
    // default makes a missing key fail the type test instead of throwing.
    bool ok = body.is_object() && body.value("token", nlohmann::json()).is_string() &&
              body.value("secret", nlohmann::json()).is_string() &&
              body.value("qname", nlohmann::json()).is_string() &&
              body.value("uid", nlohmann::json()).is_number_integer();
    if (ok) {
      account.token = body["token"].get<std::string>();
      account.secret = body["secret"].get<std::string>();
      account.qname = body["qname"].get<std::string>();
      account.uid = body["uid"].get<int64_t>();
      // relay is set only by a boolean true; a missing or non-boolean value registers an ordinary
      // account.
      account.relay = body.contains("relay") && body["relay"].is_boolean() &&
                      body["relay"].get<bool>();
      // An empty token, the set-up token or a uid below 1 is refused, so the set-up identity
      // cannot be shadowed over HTTP.
      ok = !account.token.empty() && account.token != setup_token_ && account.uid > 0;
    }
    if (!ok) {
      response.status = 400;
      response.set_content(R"({"error":"bad account"})", "application/json");
      return;
    }
    AddAccount(account);
    response.set_content("{}", "application/json");
  });
  // Binds the loopback address only. Any failure leaves the object unstarted, so Start may be
  // called again.
  int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                        : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    server_.reset();
    return false;
  }
  port_ = bound;
  // listen_after_bind blocks on the new thread. Waiting for is_running means requests sent right
  // after Start returns are served.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
  return true;
}

void BrokerAuth::Stop() {
  if (!server_) return;
  // stop makes listen_after_bind return, so the join ends. Resetting server_ afterwards lets a
  // later Start succeed.
  server_->stop();
  thread_.join();
  server_.reset();
}

std::string BrokerAuth::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void BrokerAuth::AddAccount(const BrokerAccount& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  accounts_[account.token] = account;
}

// Reads accounts_ without locking, so callers must hold mutex_. The pointer is only good while
// that lock is held, because AddAccount can replace the entry.
const BrokerAccount* BrokerAuth::Find(const BrokerQuestion& question) const {
  auto it = accounts_.find(Field(question, "username"));
  return it == accounts_.end() ? nullptr : &it->second;
}

// An empty set-up token never matches, so such an object has no set-up user.
bool BrokerAuth::IsSetup(const BrokerQuestion& question) const {
  return !setup_token_.empty() && Field(question, "username") == setup_token_;
}

std::string BrokerAuth::AnswerUser(const BrokerQuestion& question) const {
  std::string password = Field(question, "password");
  // The set-up check comes first and takes no lock, as it reads only constant members.
  if (IsSetup(question)) return password == setup_secret_ ? kAllow : kDeny;
  std::lock_guard<std::mutex> lock(mutex_);
  const BrokerAccount* account = Find(question);
  // An empty password is denied even for an account whose secret is empty.
  return account && !password.empty() && password == account->secret ? kAllow : kDeny;
}

std::string BrokerAuth::AnswerVhost(const BrokerQuestion& question) const {
  if (Field(question, "vhost") != "/") return kDeny;
  if (IsSetup(question)) return kAllow;
  std::lock_guard<std::mutex> lock(mutex_);
  return Find(question) ? kAllow : kDeny;
}

std::string BrokerAuth::AnswerResource(const BrokerQuestion& question) const {
  if (Field(question, "vhost") != "/") return kDeny;
  std::string resource = Field(question, "resource");
  std::string name = Field(question, "name");
  std::string permission = Field(question, "permission");
  if (IsSetup(question)) {
    // The set-up user may only configure the exchange; every other resource or permission is
    // denied.
    return resource == "exchange" && name == kExchange && permission == "configure" ? kAllow
                                                                                    : kDeny;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const BrokerAccount* account = Find(question);
  if (!account) return kDeny;
  // Queue rights go by name alone, so any permission on the account's own queue is allowed.
  if (resource == "queue") return name == account->qname ? kAllow : kDeny;
  if (resource == "exchange") {
    return name == kExchange && (permission == "read" || permission == "write") ? kAllow
                                                                                : kDeny;
  }
  return kDeny;
}

// There is no set-up branch here, so the set-up user is answered only if an account with its token
// exists.
std::string BrokerAuth::AnswerTopic(const BrokerQuestion& question) const {
  if (Field(question, "vhost") != "/" || Field(question, "name") != kExchange) return kDeny;
  std::lock_guard<std::mutex> lock(mutex_);
  const BrokerAccount* account = Find(question);
  if (!account) return kDeny;
  std::string uid = std::to_string(account->uid);
  std::string key = Field(question, "routing_key");
  std::string permission = Field(question, "permission");
  // A relay account may publish under any key, but may bind only to "#".
  if (account->relay) {
    if (permission == "write") return kAllow;
    return permission == "read" && key == "#" ? kAllow : kDeny;
  }
  // The first word is compared whole, so for uid 100 the key "1000.2" is denied even though it
  // starts with "100".
  if (permission == "write") return FirstWord(key) == uid ? kAllow : kDeny;
  // A bind must be exactly "#.<uid>.#", for example "#.100.#" for uid 100.
  if (permission == "read") return key == "#." + uid + ".#" ? kAllow : kDeny;
  return kDeny;
}

}  // namespace fake_service
