/*
 * Runs an HTTP fake of the service on loopback for tests: two cpp-httplib servers, one reached
 * directly and one as a gateway, each behind a relay whose port is the one handed out. Every
 * request goes through Serve, which records it, picks its route's scripted reply or handler, runs
 * Check to list what the request gets wrong (headers, body, gateway host, signature) and then
 * writes the reply through Send. Routes, accounts, recorded requests, gates and observers share
 * mutex_, which is held only in short spans; handlers and observers run outside it. Start must
 * succeed before any request is served, and Stop opens every gate and cuts every delay before
 * stopping the servers.
 */
#include "fake_service/fake_service.h"

#include <httplib.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "fake_service/body_checks.h"

namespace fake_service {

namespace {

// Problems beginning with this text count as signature problems, which a rejecting service answers
// with status 401 rather than the usual error.
constexpr char kSignaturePrefix[] = "signature: ";

// Requests one kept connection may carry, and the listeners' workers.
constexpr size_t kRequestsPerConnection = 100000;
constexpr size_t kWorkers = 64;

bool IsAuthProblem(const std::string& problem) {
  // sizeof counts the terminating NUL, so one is taken off to compare only the visible prefix.
  return problem.compare(0, sizeof(kSignaturePrefix) - 1, kSignaturePrefix) == 0;
}

// "host:port" -> port, or -1 when the text names no port.
int PortOf(const std::string& authority) {
  size_t colon = authority.rfind(':');
  // A missing colon or a colon at the very end ("host" or "host:") gives -1.
  if (colon == std::string::npos || colon + 1 == authority.size()) return -1;
  int port = 0;
  for (size_t i = colon + 1; i < authority.size(); ++i) {
    char c = authority[i];
    // The check comes before the next digit is added, which keeps the sum from overflowing an int;
    // any non-digit, as in "host:80a", gives -1.
    if (c < '0' || c > '9' || port > 65535) return -1;
    port = port * 10 + (c - '0');
  }
  return port;
}

// cpp-httplib files the connection's addresses among the request headers.
bool IsServerAddedHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" ||
         name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// The chunks of a resumable upload are posted as raw bytes, the upload
// named in the query; every other POST body is a JSON object.
bool IsUploadChunk(const std::string& query) {
  // Looks at the start of each '&'-separated field, so "a=1&upload_id=7" is a chunk while
  // "xupload_id=7" is not; `pos <= size` lets an empty query run the loop once and end.
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    if (amp == std::string::npos) amp = query.size();
    if (query.compare(pos, 10, "upload_id=") == 0) return true;
    pos = amp + 1;
  }
  return false;
}

nlohmann::json DefaultCard(const Account& account) {
  return {{"user_id", account.uid}, {"name", account.name}};
}

}  // namespace

bool IsUnsignedPath(const std::string& path) {
  return path == "user/login.json" || path == "register/exp.json" ||
         path == "upgrade.json";
}

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& header : headers) {
    if (strcasecmp(header.first.c_str(), name.c_str()) == 0) {
      return header.second;
    }
  }
  return std::string();
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  for (const auto& header : headers) {
    if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

FakeService::FakeService(FakeServiceOptions options)
    : options_(std::move(options)),
      verifier_(options_.consumer_key, options_.consumer_secret) {}

FakeService::~FakeService() { Stop(); }

bool FakeService::Start(int port, int gateway_port) {
  // stopping_ is never cleared, so a service that has been stopped cannot be started again.
  if (server_ || stopping_) return false;
  server_ = std::make_unique<httplib::Server>();
  gateway_ = std::make_unique<httplib::Server>();
  auto serve = [this](const httplib::Request& request,
                      httplib::Response& response) {
    Serve(request, &response, false);
  };
  auto serve_gateway = [this](const httplib::Request& request,
                              httplib::Response& response) {
    Serve(request, &response, true);
  };
  // Both servers get the same routes and settings; only the gateway flag passed to Serve differs.
  for (auto& pair : {std::make_pair(server_.get(), httplib::Server::Handler(serve)),
                     std::make_pair(gateway_.get(),
                                    httplib::Server::Handler(serve_gateway))}) {
    httplib::Server* server = pair.first;
    server->Get(".*", pair.second);
    server->Post(".*", pair.second);
    server->Put(".*", pair.second);
    server->Delete(".*", pair.second);
    // Connections stay open for request after request, as the service's
    // front end keeps them; an idle one holds a worker until it closes, so
    // there are workers enough for every thread of a test to keep one.
    server->set_keep_alive_max_count(kRequestsPerConnection);
    // new_task_queue is called by httplib for each listen, so every server gets its own pool of
    // kWorkers threads.
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // A reply's head and body go out as two writes.
    server->set_tcp_nodelay(true);
  }

  const char kLoopback[] = "127.0.0.1";
  // Each server binds a free loopback port; the relays started below listen on the ports the
  // caller asked for and forward to these, so clients only ever see the relay ports.
  int server_port = server_->bind_to_any_port(kLoopback);
  int gateway_server_port = gateway_->bind_to_any_port(kLoopback);
  if (server_port <= 0 || gateway_server_port <= 0 ||
      !server_relay_.Start(port, server_port) ||
      !gateway_relay_.Start(gateway_port, gateway_server_port)) {
    server_relay_.Stop();
    server_.reset();
    gateway_.reset();
    return false;
  }
  port_ = server_relay_.port();
  gateway_port_ = gateway_relay_.port();
  // listen_after_bind blocks, so each server runs on its own thread until Stop.
  server_thread_ = std::thread([this] { server_->listen_after_bind(); });
  gateway_thread_ = std::thread([this] { gateway_->listen_after_bind(); });
  // stop() is a no-op on a server that is not running yet, so wait for both
  // before handing out a service that may be stopped at once.
  while (!server_->is_running() || !gateway_->is_running()) {
    std::this_thread::yield();
  }
  return true;
}

void FakeService::Stop() {
  if (!server_) return;
  // The gates are copied under the lock and opened outside it, so a worker that is registering a
  // new gate in Send is not blocked meanwhile.
  std::vector<std::shared_ptr<Gate>> gates;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    gates = gates_;
  }
  // Opening stop_gate_ ends every pending delay in Send, and opening the gates releases workers
  // held there; without this, stopping the servers and joining their threads could wait on a
  // worker that never returns.
  stop_gate_.Open();
  for (auto& gate : gates) gate->Open();
  server_relay_.Stop();
  gateway_relay_.Stop();
  server_->stop();
  gateway_->stop();
  server_thread_.join();
  gateway_thread_.join();
  server_.reset();
  gateway_.reset();
}

int FakeService::ConnectionsAccepted() const { return server_relay_.accepted(); }

void FakeService::CutConnections() {
  server_relay_.CutConnections();
  gateway_relay_.CutConnections();
}

std::string FakeService::ServerUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + options_.rest_prefix;
}

std::string FakeService::GatewayPrefix() const {
  return "http://127.0.0.1:" + std::to_string(gateway_port_);
}

void FakeService::AddAccount(const Account& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  accounts_.push_back(account);
}

std::vector<Account> FakeService::Accounts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accounts_;
}

bool FakeService::UpdateAccount(const std::string& token,
                                const std::function<void(Account*)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Account& account : accounts_) {
    if (account.token != token) continue;
    change(&account);
    return true;
  }
  return false;
}

void FakeService::SetReplies(const std::string& path,
                             std::vector<Reply> replies) {
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] creates the route if it is new, so a script may be set before any request has
  // reached the path.
  Route& route = routes_[path];
  route.replies = std::move(replies);
  // The script is counted from the next attempt: a route already hit twice gets script_start 2, so
  // its third request takes replies[0].
  route.script_start = route.attempts;
}

void FakeService::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path].handler = std::move(handler);
}

void FakeService::SetPrefixHandler(const std::string& prefix, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  prefix_handlers_[prefix] = std::move(handler);
}

void FakeService::ServeFile(const std::string& path, std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  Route& route = routes_[path];
  // A download route is checked differently: it must not carry Accept-Encoding and needs no
  // signature.
  route.download = true;
  route.handler = [bytes](const RecordedRequest&, const Account*) {
    return Reply::Raw(200, bytes, "application/octet-stream");
  };
}

void FakeService::PublishUpdate(const UpdateRelease& release) {
  const std::string file = release.patch ? "updater.zip" : "wuzo.cab";
  // A patch with no ready package gets one built from its contents; otherwise the given package is
  // served as it is.
  const std::string package = release.package.empty() && release.patch
                                  ? MakeUpdatePackage(release.contents)
                                  : release.package;
  // An announced digest, when given, is sent in place of the package's real one, so the two need
  // not agree.
  const std::string digest =
      release.announced_sha256.empty() ? Sha256Hex(package) : release.announced_sha256;
  // A patch release writes its fields under "patch_"-prefixed keys; current_version is never
  // prefixed.
  const std::string prefix = release.patch ? "patch_" : "";
  nlohmann::json reply = {{"current_version", release.version}};
  reply[prefix + "file_size"] = package.size();
  reply[prefix + "publish_date"] = "2026-12-01";
  reply[prefix + "download_url"] = ServerUrl() + "downloads/" + file;
  reply[prefix + "remark"] = release.remark;
  reply[prefix + "sha256"] = digest;
  ServeFile("downloads/" + file, package);
  // The update check answers with this one reply for every later request, since a script repeats
  // its last reply.
  SetReplies("upgrade.json", {Reply::Json(200, reply)});
}

void FakeService::ServeMedia(const std::string& path, std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  Route& route = routes_[path];
  // A media route needs no signature and must not carry Authorization, but unlike a download it
  // must still ask for gzip.
  route.media = true;
  route.handler = [bytes](const RecordedRequest&, const Account*) {
    return Reply::Raw(200, bytes, "application/octet-stream");
  };
}

std::vector<RecordedRequest> FakeService::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> FakeService::RequestsTo(
    const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RecordedRequest> result;
  for (const RecordedRequest& request : requests_) {
    if (request.path == path) result.push_back(request);
  }
  return result;
}

std::vector<std::string> FakeService::Problems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> result;
  for (const RecordedRequest& request : requests_) {
    for (const std::string& problem : request.problems) {
      result.push_back(request.path + ": " + problem);
    }
  }
  return result;
}

bool FakeService::WaitForRequests(size_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts every recorded request on every path, and returns false if fewer than `count` have
  // arrived when the timeout runs out.
  return request_arrived_.wait_for(
      lock, std::chrono::milliseconds(timeout_ms),
      [this, count] { return requests_.size() >= count; });
}

void FakeService::SetRequestObserver(
    std::function<void(const RecordedRequest&)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_ = std::move(observer);
}

void FakeService::SetReplyObserver(
    std::function<void(const RecordedRequest&)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply_observer_ = std::move(observer);
}

bool FakeService::LoadSeed(const nlohmann::json& seed, std::string* error) {
  if (!seed.is_object()) {
    *error = "the seed is not a JSON object";
    return false;
  }
  std::vector<Account> accounts;
  // A missing key leaves the field as it was and succeeds; a key that is present but not a string
  // fails the account.
  auto text = [](const nlohmann::json& object, const char* key,
                 std::string* out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string()) return false;
    *out = it->get<std::string>();
    return true;
  };
  auto account_list = seed.find("accounts");
  if (account_list != seed.end()) {
    if (!account_list->is_array()) {
      *error = "\"accounts\" is not a list";
      return false;
    }
    for (const nlohmann::json& item : *account_list) {
      Account account;
      bool ok = item.is_object() && text(item, "zone_code", &account.zone_code) &&
                text(item, "mobile", &account.mobile) &&
                text(item, "password", &account.password) &&
                text(item, "name", &account.name) &&
                text(item, "avatar", &account.avatar) &&
                text(item, "oauth_token", &account.token) &&
                text(item, "oauth_token_secret", &account.token_secret) &&
                text(item, "qname", &account.qname) &&
                text(item, "status", &account.status);
      if (ok && item.contains("uid")) {
        // "uid" must be a JSON integer; a float or a string fails the account.
        ok = item["uid"].is_number_integer();
        if (ok) account.uid = item["uid"].get<int64_t>();
      }
      if (ok && item.contains("card")) {
        ok = item["card"].is_object();
        if (ok) account.card = item["card"];
      }
      if (!ok) {
        *error = "bad account " + item.dump();
        return false;
      }
      accounts.push_back(account);
    }
  }
  std::vector<std::pair<std::string, std::vector<Reply>>> scripts;
  auto reply_map = seed.find("replies");
  if (reply_map != seed.end()) {
    if (!reply_map->is_object()) {
      *error = "\"replies\" is not an object";
      return false;
    }
    // Each key is a path and each value a list of replies, applied later with SetReplies, so the
    // script starts from the next request to that path.
    for (auto it = reply_map->begin(); it != reply_map->end(); ++it) {
      if (!it.value().is_array()) {
        *error = "the replies of " + it.key() + " are not a list";
        return false;
      }
      std::vector<Reply> replies;
      for (const nlohmann::json& item : it.value()) {
        Reply reply;
        if (!ReplyFromJson(item, &reply, error)) return false;
        replies.push_back(std::move(reply));
      }
      scripts.emplace_back(it.key(), std::move(replies));
    }
  }
  std::vector<std::pair<std::string, std::string>> file_list;
  auto files = seed.find("files");
  if (files != seed.end()) {
    if (!files->is_object()) {
      *error = "\"files\" is not an object";
      return false;
    }
    for (auto it = files->begin(); it != files->end(); ++it) {
      if (!it.value().is_string()) {
        *error = "file " + it.key() + " is not a text";
        return false;
      }
      file_list.emplace_back(it.key(), it.value().get<std::string>());
    }
  }
  // Nothing is applied unless the whole seed is sound.
  for (const Account& account : accounts) AddAccount(account);
  // Each call takes the lock by itself, so the seed is applied one item at a time, not in one
  // step.
  for (auto& script : scripts) SetReplies(script.first, std::move(script.second));
  for (auto& file : file_list) ServeFile(file.first, std::move(file.second));
  return true;
}

void FakeService::Serve(const httplib::Request& request,
                        httplib::Response* response, bool via_gateway) {
  RecordedRequest record;
  record.method = request.method;
  record.target = request.target;
  record.via_gateway = via_gateway;
  record.body = request.body;
  for (const auto& header : request.headers) {
    // Headers that httplib adds for the connection are not part of what the client sent, so they
    // stay out of the record.
    if (IsServerAddedHeader(header.first)) continue;
    if (strcasecmp(header.first.c_str(),
                   HeaderPreservingRelay::kRelayedAcceptEncoding) == 0) {
      // The relay's header of this name is recorded as Accept-Encoding, so Check sees the client's
      // value under its usual name.
      record.headers.emplace("Accept-Encoding", header.second);
    } else {
      record.headers.insert(header);
    }
  }
  std::string raw_path = request.target;
  size_t question = raw_path.find('?');
  if (question != std::string::npos) {
    record.query = raw_path.substr(question + 1);
    raw_path.resize(question);
  }
  const std::string& prefix = options_.rest_prefix;
  // A path outside the REST prefix is kept whole, so downloads and media may be served at any
  // path.
  record.path = raw_path.compare(0, prefix.size(), prefix) == 0
                    ? raw_path.substr(prefix.size())
                    : raw_path;

  // A route with no script is answered by its handler; a script entry may itself ask for the
  // handler with from_handler.
  Reply reply = Reply::FromHandler();
  Handler handler;
  bool download = false;
  bool media = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] makes a route for every path requested, so attempts are counted for unknown paths
    // too.
    Route& route = routes_[record.path];
    record.attempt = ++route.attempts;
    if (!route.replies.empty()) {
      size_t index =
          std::min(route.replies.size(),
                   static_cast<size_t>(record.attempt - route.script_start)) - 1;
      reply = route.replies[index];
    }
    handler = route.handler;
    if (!handler) {
      // Every prefix that begins the path is a prefix of every longer one, so in the map's order
      // the longest sorts last and is the one kept.
      for (const auto& prefixed : prefix_handlers_) {
        if (record.path.compare(0, prefixed.first.size(), prefixed.first) == 0)
          handler = prefixed.second;
      }
    }
    download = route.download;
    media = route.media;
  }

  Account account;
  bool signed_ok = false;
  // Runs outside the lock because Check and the token lookup it triggers take mutex_ themselves.
  Check(request, record.path, download, media, &record, &account, &signed_ok);

  std::function<void(const RecordedRequest&)> observer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The request is recorded before its reply is made, so WaitForRequests and the observer see it
    // even when the reply is held by a gate or a delay.
    requests_.push_back(record);
    observer = observer_;
  }
  request_arrived_.notify_all();
  if (observer) observer(record);

  if (!record.problems.empty() && options_.reject_problems) {
    bool auth = std::any_of(record.problems.begin(), record.problems.end(),
                            IsAuthProblem);
    Reply refusal = Reply::Error(record.problems.front());
    // Any signature problem among the problems turns the refusal into 401; otherwise the status is
    // the one Reply::Error gives, with the first problem as its text.
    if (auth) refusal.status = 401;
    Send(refusal, response);
    return;
  }
  if (reply.from_handler) {
    // Handlers get the account only when its signature was verified and its token belongs to a
    // known account; otherwise they get null.
    const Account* signer = signed_ok ? &account : nullptr;
    Reply made;
    if (handler) {
      made = handler(record, signer);
    } else if (record.path == "user/login.json") {
      made = LoginReply(record);
    } else if (record.path == "user/show.json") {
      made = ShowReply(signer);
    } else {
      made = Reply::Json(404, {{"error", "nothing at " + record.path}});
    }
    // The handler's status, body and type replace the script's; headers add up, flags set by
    // either side stay set, the script's encoding and gate win, and the longer delay is kept, so a
    // script delay of 200 ms with a handler delay of 50 ms waits 200 ms.
    reply.status = made.status;
    reply.body = std::move(made.body);
    reply.content_type = std::move(made.content_type);
    reply.headers.insert(reply.headers.end(), made.headers.begin(),
                         made.headers.end());
    if (made.gzip) reply.gzip = true;
    if (reply.content_encoding.empty()) reply.content_encoding = made.content_encoding;
    if (made.cut_mid_body) reply.cut_mid_body = true;
    if (made.chunked) reply.chunked = true;
    if (!reply.gate) reply.gate = std::move(made.gate);
    reply.delay_ms = std::max(reply.delay_ms, made.delay_ms);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    observer = reply_observer_;
  }
  if (observer) observer(record);
  Send(reply, response);
}

void FakeService::Check(const httplib::Request& request,
                        const std::string& path, bool download, bool media,
                        RecordedRequest* record, Account* account,
                        bool* signed_ok) {
  std::vector<std::string>& problems = record->problems;
  if (record->Header("User-Agent") != "wuzo 1.0") {
    problems.push_back("User-Agent is not \"wuzo 1.0\"");
  }
  bool is_post = request.method == "POST";
  // The body check below still runs on a POST with the wrong type, so one request can collect
  // several problems.
  if (is_post && record->Header("Content-Type") != "text") {
    problems.push_back("Content-Type of a POST is not \"text\"");
  }
  if (download) {
    if (record->HasHeader("Accept-Encoding")) {
      problems.push_back("a file download carries Accept-Encoding");
    }
  } else if (record->Header("Accept-Encoding") != "gzip") {
    problems.push_back("Accept-Encoding is not \"gzip\"");
  }
  // The user lookup path has a body of its own kind; upload chunks and download routes are raw
  // bytes, and every other POST body is checked as JSON against the fields known for its path.
  if (is_post && path == "contact/create_at.json") {
    CheckUserQueryBody(request.body, &problems);
  } else if (is_post && !download && !IsUploadChunk(record->query)) {
    CheckJsonBody(request.body, KnownRequestFields(path), &problems);
  }

  std::string host = record->Header("Host");
  if (record->via_gateway) {
    std::string online_host = record->Header("X-Online-Host");
    if (online_host.empty()) {
      problems.push_back("a request to the gateway without X-Online-Host");
    } else {
      int port = PortOf(online_host);
      // Without a port the gateway could only reach port 80; this fake has
      // one service behind it, so it takes the service's own port.
      if (port < 0) {
        host = online_host + ":" + std::to_string(port_);
      } else if (port == port_) {
        host = online_host;
      } else {
        problems.push_back("X-Online-Host names another port: " + online_host);
      }
    }
  } else if (record->HasHeader("X-Online-Host")) {
    problems.push_back("X-Online-Host on a request that is not to the gateway");
  }

  bool has_authorization = record->HasHeader("Authorization");
  // Unsigned paths and media stop here, after the header checks, since they have no signature to
  // check.
  if (IsUnsignedPath(path) || media) {
    if (has_authorization) {
      problems.push_back("Authorization on an unsigned path");
    }
    return;
  }
  // A download has no signature check, but it does not carry Authorization into the unsigned-path
  // problem either.
  if (download) return;
  if (!has_authorization) {
    problems.push_back(std::string(kSignaturePrefix) + "no Authorization");
    return;
  }
  // The signed URL is rebuilt from the Host, or from the gateway's host worked out above, plus the
  // raw target with its query, so a signature made for another host or port fails.
  std::string url = "http://" + host + request.target;
  std::string token, error;
  auto lookup = [this](const std::string& t, std::string* secret) {
    return FindTokenSecret(t, secret);
  };
  if (!verifier_.Verify(request.method, url,
                        record->Header("Authorization"), lookup, &token,
                        &error)) {
    problems.push_back(kSignaturePrefix + error);
    return;
  }
  record->token = token;
  // signed_ok stays false when the verified token names no account in accounts_; the problems list
  // stays empty in that case.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Account& candidate : accounts_) {
    if (candidate.token == token) {
      *account = candidate;
      *signed_ok = true;
      break;
    }
  }
}

bool FakeService::FindTokenSecret(const std::string& token,
                                  std::string* secret) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Account& account : accounts_) {
    // An empty token never matches, even an account whose token is empty.
    if (!token.empty() && account.token == token) {
      *secret = account.token_secret;
      return true;
    }
  }
  return false;
}

Reply FakeService::LoginReply(const RecordedRequest& request) const {
  // parse with exceptions off gives a discarded value for a bad body, which is not an object and
  // so gets the error reply.
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return Reply::Error("请求格式错误");
  auto text = [&body](const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>()
                                               : std::string();
  };
  std::lock_guard<std::mutex> lock(mutex_);
  // The first account whose mobile, password and zone code all match is answered with its whole
  // sign-in record.
  for (const Account& account : accounts_) {
    if (account.mobile == text("mobile") &&
        account.password == text("password") &&
        account.zone_code == text("zone_code")) {
      return Reply::Json(200, {{"uid", account.uid},
                               {"name", account.name},
                               {"avatar", account.avatar},
                               {"oauth_token", account.token},
                               {"oauth_token_secret", account.token_secret},
                               {"qname", account.qname},
                               {"status", account.status}});
    }
  }
  return Reply::Error("用户名或密码错误");
}

Reply FakeService::ShowReply(const Account* account) const {
  if (!account) return Reply::Json(401, {{"error", "not signed in"}});
  // An account with no card set is shown with just its uid and name.
  return Reply::Json(
      200, account->card.is_null() ? DefaultCard(*account) : account->card);
}

void FakeService::Send(const Reply& reply, httplib::Response* response) {
  // The body is compressed before any wait, so the gzip size is what the length and a cut are
  // worked from.
  std::string body = reply.gzip ? GzipCompress(reply.body) : reply.body;
  if (reply.gate) {
    {
      // A handler's gate is new to Stop(), which must be able to open it.
      std::lock_guard<std::mutex> lock(mutex_);
      // Stop may already have copied gates_, so a gate registered after stopping is opened here or
      // its worker would never be let go.
      if (stopping_) reply.gate->Open();
      gates_.push_back(reply.gate);
    }
    // Waits in one-hour steps until the gate is opened; there is no limit.
    while (!reply.gate->Wait(std::chrono::hours(1))) {
    }
  }
  if (reply.delay_ms > 0) {
    // Waits on stop_gate_ rather than sleeping, so Stop cuts the delay short.
    stop_gate_.Wait(std::chrono::milliseconds(reply.delay_ms));
  }
  response->status = reply.status;
  // These carry no body: on a kept connection a client would take one for
  // the start of the next reply.
  if (reply.status == 204 || reply.status == 304) return;
  for (const auto& header : reply.headers) {
    response->set_header(header.first, header.second);
  }
  if (!reply.content_encoding.empty()) {
    response->set_header("Content-Encoding", reply.content_encoding);
  }
  // Chunked bodies go out in pieces of at most 4096 bytes: 10000 bytes go as 4096, 4096 and 1808;
  // cut, they stop at 5000 after 4096 and 904, and returning false drops the connection.
  if (reply.chunked) {
    auto shared = std::make_shared<std::string>(std::move(body));
    bool cut = reply.cut_mid_body;
    size_t end = cut ? shared->size() / 2 : shared->size();
    response->set_chunked_content_provider(
        reply.content_type,
        [shared, end, cut](size_t offset, httplib::DataSink& sink) {
          if (offset < end) {
            // Small chunks, so that the body arrives in several pieces.
            size_t length = std::min<size_t>(4096, end - offset);
            return sink.write(shared->data() + offset, length);
          }
          if (cut) return false;
          sink.done();
          return true;
        });
    return;
  }
  // An empty body that is not cut is sent as plain empty content.
  if (body.empty() && !reply.cut_mid_body) {
    response->set_content("", reply.content_type);
    return;
  }
  // A provider of known length keeps the server from compressing on its own
  // and lets a cut reply stop half-way.
  auto shared = std::make_shared<std::string>(std::move(body));
  // The announced length is never zero, so an empty body that is cut still promises one byte and
  // sends none.
  size_t announced = std::max<size_t>(shared->size(), 1);
  size_t end = reply.cut_mid_body ? shared->size() / 2 : shared->size();
  response->set_content_provider(
      announced, reply.content_type,
      [shared, end](size_t offset, size_t, httplib::DataSink& sink) {
        // Once `end` is reached the provider returns false; for a cut 10-byte body that is after 5
        // of the 10 bytes announced, so the client sees a short body.
        if (offset >= end) return false;
        return sink.write(shared->data() + offset, end - offset);
      });
}

}  // namespace fake_service
