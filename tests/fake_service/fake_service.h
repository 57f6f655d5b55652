// A fake of the service's REST API for tests, on loopback only. It records
// every request, checks what the client must send (user agent, content type,
// accepted encoding, compact JSON bodies with the exact field types, no
// signature on the unsigned paths and a valid one on every other path),
// answers from per-path scripts that can inject faults per attempt, and keeps
// a small account table for the login flow. A second listener plays the
// operator's WAP gateway: requests that carry "X-Online-Host" are passed on
// to the main listener.
//
// Thread safe: the listeners run on threads of their own; every public
// method may be called from any thread.
#ifndef FAKE_SERVICE_FAKE_SERVICE_H_
#define FAKE_SERVICE_FAKE_SERVICE_H_

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_service/header_preserving_relay.h"
#include "fake_service/oauth_verifier.h"
#include "fake_service/reply.h"
#include "fake_service/update_package.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace fake_service {

struct FakeServiceOptions {
  // The pair signed requests must be signed with. Tests use their own.
  std::string consumer_key;
  std::string consumer_secret;
  // URL path under which the REST paths lie; starts and ends with "/".
  std::string rest_prefix = "/";
  // Answer a request that fails a check with 401 (signature) or 400 (any
  // other check) and {"error": ...}; otherwise only record the problem.
  bool reject_problems = true;
};

// A user the login answers for. Tokens are the account's own, fixed.
struct Account {
  std::string zone_code = "86";
  std::string mobile;
  std::string password;
  int64_t uid = 0;
  std::string name;
  std::string avatar;
  std::string token;
  std::string token_secret;
  std::string qname;
  std::string status = "1";
  // The "user/show.json" reply; {"user_id": uid, "name": name} when null.
  nlohmann::json card;
};

// A newer version the service offers through "upgrade.json".
struct UpdateRelease {
  std::string version = "1.02";
  std::string remark = "bug fixes";
  // A patch package ("updater.zip") or a full one ("wuzo.cab").
  bool patch = true;
  // The package's bytes; when empty, a patch package is made of `contents`.
  std::string package;
  UpdatePackageContents contents;
  // The digest the reply announces; empty: the package's real SHA-256.
  std::string announced_sha256;
};

struct RecordedRequest {
  std::string method;
  // The REST path below the prefix ("user/login.json"); paths outside the
  // prefix keep their leading "/".
  std::string path;
  std::string query;   // raw, without "?"
  std::string target;  // raw request target as sent
  std::multimap<std::string, std::string> headers;
  std::string body;
  bool via_gateway = false;
  // 1 for the first request to this path, counting both listeners.
  int attempt = 0;
  // The token of a verified signature, empty otherwise.
  std::string token;
  // What failed the checks; empty for a sound request.
  std::vector<std::string> problems;

  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

class FakeService {
 public:
  // Makes the reply of a path from the request and, on signed paths, the
  // account whose token verified (null otherwise).
  using Handler =
      std::function<Reply(const RecordedRequest& request, const Account* account)>;

  explicit FakeService(FakeServiceOptions options);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // Binds both listeners to 127.0.0.1 (port 0: any free port) and starts
  // serving. Returns false when a port cannot be bound, or on a second call.
  bool Start(int port = 0, int gateway_port = 0);
  // Opens every gate, stops both listeners and joins their threads.
  void Stop();

  int port() const { return port_; }
  int gateway_port() const { return gateway_port_; }
  // Connections clients opened to the main listener since Start().
  int ConnectionsAccepted() const;
  // Closes every open client connection of both listeners at once, without
  // answering what they carry (as a service that fails or restarts would);
  // both keep listening.
  void CutConnections();

  // "http://127.0.0.1:<port><rest prefix>": the server URL setting.
  std::string ServerUrl() const;
  // "http://127.0.0.1:<gateway port>": the gateway prefix.
  std::string GatewayPrefix() const;

  void AddAccount(const Account& account);
  // Every account the service answers for, in the order they came.
  std::vector<Account> Accounts() const;
  // Changes the account whose token is |token|; false when there is none.
  bool UpdateAccount(const std::string& token,
                     const std::function<void(Account*)>& change);

  // The n-th request to |path| after this call gets replies[n-1]; the last
  // one answers every later request. Replaces an earlier script; an empty
  // list removes it, and the path's handler answers again.
  void SetReplies(const std::string& path, std::vector<Reply> replies);
  // Answers |path| when no script does (replaces the built-in handler).
  void SetHandler(const std::string& path, Handler handler);
  // Answers every path that starts with |prefix| and has neither a script
  // nor a handler of its own ("contact/update/" for "contact/update/7.json").
  void SetPrefixHandler(const std::string& prefix, Handler handler);
  // Serves |bytes| at |path| as a file download: no "Accept-Encoding" and no
  // signature are expected there.
  void ServeFile(const std::string& path, std::string bytes);
  // Serves |bytes| at |path| as media fetched with a plain GET (images,
  // voice clips): "Accept-Encoding: gzip" is expected, no signature.
  void ServeMedia(const std::string& path, std::string bytes);

  // Answers "upgrade.json" with `release` and serves its package at
  // "downloads/updater.zip" or "downloads/wuzo.cab"; the reply names the
  // package's URL, size and SHA-256 digest (lower-case hex) in the "patch_"
  // fields for a patch, else in the plain ones.
  void PublishUpdate(const UpdateRelease& release);

  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
  // Every problem of every request, each prefixed with its path.
  std::vector<std::string> Problems() const;
  // Waits until at least |count| requests have arrived (before their replies
  // are sent) or |timeout_ms| has passed; returns whether they have.
  bool WaitForRequests(size_t count, int timeout_ms) const;
  // Called with every request once it is checked, before it is answered.
  void SetRequestObserver(std::function<void(const RecordedRequest&)> observer);
  // Called with every request that a handler or script answers, once its
  // reply is made and before the reply is sent: what the handler changed is
  // there to see. Not called for a request the checks refused.
  void SetReplyObserver(std::function<void(const RecordedRequest&)> observer);

  // Loads accounts and scripts from a seed:
  //   {"accounts": [{"mobile": .., "password": .., "uid": .., "name": ..,
  //     "avatar": .., "oauth_token": .., "oauth_token_secret": ..,
  //     "qname": .., "status": .., "zone_code": .., "card": {..}}],
  //    "replies": {"<path>": [<reply>, ...]},
  //    "files": {"<path>": "<text>"}}
  // (replies as ReplyFromJson reads them). Returns false with a reason.
  bool LoadSeed(const nlohmann::json& seed, std::string* error);

 private:
  struct Route {
    std::vector<Reply> replies;
    // Requests to the path before the script was set.
    int script_start = 0;
    Handler handler;
    bool download = false;
    bool media = false;
    int attempts = 0;
  };

  void Serve(const httplib::Request& request, httplib::Response* response,
             bool via_gateway);
  // Fills the checks of a request; *account is set for a verified signature.
  void Check(const httplib::Request& request, const std::string& path,
             bool download, bool media, RecordedRequest* record,
             Account* account, bool* signed_ok);
  Reply LoginReply(const RecordedRequest& request) const;
  Reply ShowReply(const Account* account) const;
  bool FindTokenSecret(const std::string& token, std::string* secret) const;
  void Send(const Reply& reply, httplib::Response* response);

  const FakeServiceOptions options_;
  const OAuthVerifier verifier_;
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<httplib::Server> gateway_;
  std::thread server_thread_;
  std::thread gateway_thread_;
  // The listeners clients reach; the servers above listen on ports of their
  // own behind them.
  HeaderPreservingRelay server_relay_;
  HeaderPreservingRelay gateway_relay_;
  int port_ = 0;
  int gateway_port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable request_arrived_;
  std::map<std::string, Route> routes_;
  std::map<std::string, Handler> prefix_handlers_;
  std::vector<Account> accounts_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::shared_ptr<Gate>> gates_;
  // Opened by Stop(): ends the delays of replies being held.
  Gate stop_gate_;
  std::function<void(const RecordedRequest&)> observer_;
  std::function<void(const RecordedRequest&)> reply_observer_;
  bool stopping_ = false;
};

// The paths the client calls without a signature.
bool IsUnsignedPath(const std::string& path);

}  // namespace fake_service

#endif  // FAKE_SERVICE_FAKE_SERVICE_H_
