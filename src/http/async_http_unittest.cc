/*
 * Tests for AsyncHttp and OAuthHttp against a fake service on loopback, whose address also serves
 * as the gateway. A retry through the gateway therefore reaches the same service, and it is told
 * apart by the via_gateway flag of the recorded request. Each test scripts replies per path with
 * SetReplies or ServeFile and sends requests. It then checks the result, the status, and what the
 * service recorded: request counts, gateway use, headers, accepted connections and problems.
 * Signed tests install a consumer and a token source and reset the source to null before the test
 * ends.
 */
#include "http/async_http.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_service/fake_service.h"
#include "gtest/gtest.h"
#include "http/gunzip.h"
#include "http/oauth_http.h"
#include "platform/kernel/event.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/kernel_object.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

using fake_service::Reply;

// The fake service options and the client consumer in StartSignedIn both use this key and secret,
// so the service checks signatures against the same values the client signs with.
const char kConsumerKey[] = "fedcba9876543210fedcba9876543210fedcba987";
const char kConsumerSecret[] = "ffeeddccbbaa99887766554433221100";

// The uid of the account that StartSignedIn adds to the service.
const int64_t kUid = 77;
// A status no request gives, preset to see that one was written.
const int kUnwritten = -12345;
// The account holds this token and secret, and TestToken hands out the same pair; they contain
// '/', '+' and '=', and the strict service verifies signatures made with them.
const char kToken[] = "tok/en+1";
const char kTokenSecret[] = "s3cr=t";

// Token source for OAuthHttp::SetTokenSource; each call builds a fresh shared token from the
// constants.
std::shared_ptr<const OAuthToken> TestToken() {
  return std::make_shared<OAuthToken>(OAuthToken{kToken, kTokenSecret});
}

// What UnsafeToken hands out; set before each use.
OAuthToken g_unsafe_token;
// Copies g_unsafe_token at each call, so assigning the global before installing this source
// changes what signed calls receive.
std::shared_ptr<const OAuthToken> UnsafeToken() {
  return std::make_shared<OAuthToken>(g_unsafe_token);
}

// A fake service on loopback with its gateway configured as ours.
class HttpTest : public testing::Test {
 protected:
  // Every test starts with a lenient service; tests that need a strict one restart it.
  void SetUp() override { StartService(false); }
  void TearDown() override {
    service_->Stop();
    // The gateway prefix is static and outlives the fixture; without this it would still name the
    // stopped service after the test.
    AsyncHttp::SetGatewayPrefix("");
  }

  // Listens on `port` (0: any free port).
  void StartService(bool reject_problems, int port = 0) {
    // A restart on the same port reads port() before this line runs, so the old service must stop
    // first to free the port for the new one.
    if (service_) service_->Stop();
    fake_service::FakeServiceOptions options;
    options.consumer_key = kConsumerKey;
    options.consumer_secret = kConsumerSecret;
    options.rest_prefix = "/api/";
    // True makes a strict service; the tests that use it later expect Problems() to be empty.
    options.reject_problems = reject_problems;
    service_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(service_->Start(port));
    // Every start points the gateway at the new service, so retries after a restart reach its
    // port.
    AsyncHttp::SetGatewayPrefix(service_->GatewayPrefix());
  }

  // A strict service that knows account `mobile` with the test token, and a
  // client that signs its requests with that token.
  void StartSignedIn(const char* mobile) {
    StartService(true);
    fake_service::Account account;
    account.mobile = mobile;
    account.uid = kUid;
    account.token = kToken;
    account.token_secret = kTokenSecret;
    service_->AddAccount(account);
    OAuthConsumer consumer;
    consumer.key = kConsumerKey;
    consumer.secret = kConsumerSecret;
    // The client signs with the same consumer key, secret and token the account holds, so the
    // service can verify every signed call.
    SetOAuthConsumer(consumer);
    OAuthHttp::SetTokenSource(TestToken);
  }

  std::u16string Url(const std::string& path) const {
    // Joins the service URL with `path`; Url("contact.json?x") is seen at the gateway with target
    // "/api/contact.json?x".
    return platform::Utf8ToUtf16(service_->ServerUrl() + path);
  }

  // Keeps only the recorded requests to `path` that came through the gateway, in the order the
  // service recorded them.
  std::vector<fake_service::RecordedRequest> ViaGateway(const std::string& path) const {
    std::vector<fake_service::RecordedRequest> found;
    for (const auto& request : service_->RequestsTo(path))
      if (request.via_gateway) found.push_back(request);
    return found;
  }

  std::unique_ptr<fake_service::FakeService> service_;
};

// A body of `size` bytes that does not compress to nothing.
std::string Body(size_t size) {
  std::string body;
  unsigned value = 12345;
  // Each round advances `value` by a multiply-add and appends its upper bits in decimal with a
  // comma, so the text keeps varying; resize then cuts it to exactly `size`, and size 0 gives an
  // empty string.
  while (body.size() < size) {
    value = value * 1103515245u + 12345u;
    body += std::to_string(value >> 8) + ",";
  }
  body.resize(size);
  return body;
}

// A gzip body comes back as exactly its decoded bytes, the same shape as a
// plain body, from GET and POST alike; an empty one (also a gzip body that
// decodes to nothing) leaves the out buffer as it was.
TEST_F(HttpTest, GzipBodiesOfAnySizeUpToTheLimitDecode) {
  // kXGzip sends gzip bytes labelled "x-gzip"; only the exact label "gzip" is inflated, so those
  // bytes must come back unchanged.
  enum Encoding { kGzip, kIdentity, kXGzip };
  const std::string before = "before";
  for (bool post : {false, true}) {
    // Each size runs with all three encodings, for both GET and POST.
    for (size_t size : {0u, 1u, 50000u, 60000u, 300000u, 500000u}) {
      for (Encoding encoding : {kGzip, kIdentity, kXGzip}) {
        SCOPED_TRACE(testing::Message() << (post ? "POST " : "GET ") << size << " " << encoding);
        const std::string body = Body(size);
        Reply reply = Reply::Raw(200, body, "application/json");
        if (encoding == kGzip) reply.Gzipped();
        if (encoding == kXGzip) {
          // Built by hand rather than with Gzipped(), so the label differs while the body is
          // compressed.
          reply.body = fake_service::GzipCompress(body);
          reply.content_encoding = "x-gzip";
        }
        service_->SetReplies("data.json", {reply});
        // A new object per case, so nothing an earlier request recorded carries over.
        AsyncHttp http(Url("data.json"), nullptr);
        std::string received = before;
        int status = 0;
        if (post) {
          ASSERT_TRUE(http.Post("{}", 2, &received, &status));
        } else {
          // The buffer is preloaded with "before" so the test can see whether an empty body leaves
          // it alone.
          std::vector<uint8_t> bytes(before.begin(), before.end());
          ASSERT_TRUE(http.Get(&bytes, &status));
          received.assign(bytes.begin(), bytes.end());
        }
        EXPECT_EQ(200, status);
        // For x-gzip the expected bytes are the compressed ones; for size 0 with x-gzip they are
        // not empty, so the buffer is overwritten.
        const std::string sent = encoding == kXGzip ? reply.body : body;
        // Size 0 under "gzip" or plain gives an empty decoded body, so "before" must survive.
        EXPECT_EQ(sent.empty() ? before : sent, received);
      }
    }
  }
}

// The largest body accepted, plain or as decoded from gzip, is
// kMaxDecodedBodySize bytes; one byte more fails the request.
TEST_F(HttpTest, BodiesUpToTheLimitAreAcceptedAndOneByteMoreIsRefused) {
  for (bool gzip : {false, true}) {
    for (size_t size : {kMaxDecodedBodySize, kMaxDecodedBodySize + 1}) {
      SCOPED_TRACE(testing::Message() << (gzip ? "gzip " : "plain ") << size);
      // Spaces compress well, so the gzip variant sends a small body that decodes to `size` bytes.
      const std::string body(size, ' ');
      Reply reply = Reply::Raw(200, body);
      if (gzip) reply.Gzipped();
      service_->SetReplies("big.json", {reply});
      AsyncHttp http(Url("big.json"), nullptr);
      std::string response;
      int status = 0;
      const bool fits = size <= kMaxDecodedBodySize;
      // A null body with zero length is a valid empty POST; when the size does not fit, the
      // response string that started empty must stay empty.
      EXPECT_EQ(fits, http.Post(nullptr, 0, &response, &status));
      EXPECT_EQ(fits ? size : 0u, response.size());
    }
  }
}

TEST_F(HttpTest, BrokenOrOversizedGzipFailsAndEmptyBodyLeavesTheBuffer) {
  // These replies fail in three ways: bytes that are not gzip, gzip cut after its first 200 bytes,
  // and gzip that decodes to 17 MB, past the 16 MB the layer allows.
  Reply broken = Reply::Raw(200, "not gzip at all", "application/json");
  broken.content_encoding = "gzip";
  Reply truncated = Reply::Raw(200, fake_service::GzipCompress(Body(1000)).substr(0, 200));
  truncated.content_encoding = "gzip";
  Reply oversized = Reply::Raw(200, std::string(17 * 1024 * 1024, ' ')).Gzipped();
  for (const Reply& reply : {broken, truncated, oversized}) {
    service_->SetReplies("bad.json", {reply});
    AsyncHttp http(Url("bad.json"), nullptr);
    std::string response = "before";
    int status = 0;
    // Each of them fails the POST without touching the response.
    EXPECT_FALSE(http.Post(nullptr, 0, &response, &status));
    EXPECT_EQ("before", response);
  }
  service_->SetReplies("empty.json", {Reply::Raw(200, "")});
  AsyncHttp http(Url("empty.json"), nullptr);
  std::vector<uint8_t> bytes = {1, 2, 3};
  int status = 0;
  // An empty plain body is still a completed transfer, so Get returns true and leaves {1, 2, 3}.
  EXPECT_TRUE(http.Get(&bytes, &status));
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), bytes);
}

TEST_F(HttpTest, GetRetryThroughTheGateway) {
  const std::string good = R"({"ok":1})";
  Reply broken_gzip = Reply::Raw(200, "xx", "application/json");
  broken_gzip.content_encoding = "gzip";
  struct Case {
    const char* name;
    Reply first;
    bool result;
    int status;
    bool retried;
  } cases[] = {
      {"cut mid-body", Reply::Raw(200, good + good).CutMidBody(), true, 200, true},
      {"gzip that does not decode", broken_gzip, true, 200, true},
      {"404", Reply::Json(404, {{"error", "x"}}), true, 404, false},
      {"500", Reply::Raw(500, "oops"), true, 500, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh service per case makes request counts and gateway records start at zero.
    StartService(false);
    // The second scripted reply is what the gateway retry receives.
    service_->SetReplies("contact.json", {c.first, Reply::Raw(200, good)});
    AsyncHttp http(Url("contact.json?contact_group_id=all&info=0"), nullptr);
    std::string response;
    int status = 0;
    EXPECT_EQ(c.result, http.GetString(&response, &status));
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.retried, http.via_gateway());
    std::vector<fake_service::RecordedRequest> gateway = ViaGateway("contact.json");
    ASSERT_EQ(c.retried ? 1u : 0u, gateway.size());
    if (c.retried) {
      EXPECT_EQ(good, response);
      // The gateway receives the original path and query as the request target, and the original
      // host and port in X-Online-Host.
      EXPECT_EQ("/api/contact.json?contact_group_id=all&info=0", gateway[0].target);
      EXPECT_EQ("127.0.0.1:" + std::to_string(service_->port()), gateway[0].Header("X-Online-Host"));
      // The gateway mode stays: the next request goes there at once.
      EXPECT_TRUE(http.GetString(&response, &status));
      EXPECT_EQ(2u, ViaGateway("contact.json").size());
      // Three requests: the direct first try, the gateway retry, and the follow-up that went
      // straight to the gateway.
      EXPECT_EQ(3u, service_->RequestsTo("contact.json").size());
    }
  }
}

TEST_F(HttpTest, TimeOutAndWakeUpAreNotRetried) {
  // The gate holds the reply until it is opened, so every request to slow.json stalls.
  auto gate = std::make_shared<fake_service::Gate>();
  service_->SetReplies("slow.json", {Reply::Raw(200, "{}").HeldBy(gate)});
  {
    AsyncHttp http(Url("slow.json"), nullptr);
    // Long enough for the request to reach the service on a loaded machine
    // (a sanitized build), so the limit ends a request the service holds.
    http.set_wait_limit_ms(1000);
    std::string response;
    int status = 0;
    EXPECT_FALSE(http.GetString(&response, &status));
    // The limit ended the wait before the transfer did, which rules out a retry.
    EXPECT_FALSE(http.transfer_ended());
  }
  // A manual-reset event that starts unsignalled.
  HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread waker([&] {
    // Waits until the service has recorded two requests, the timed-out one and the download's, so
    // the wake-up arrives while the download is in flight.
    service_->WaitForRequests(2, 30000);
    SetEvent(wake);
  });
  AsyncHttp http(Url("slow.json"), wake);
  std::string path = "/tmp/wuzo_http_wake_XXXXXX";
  int fd = mkstemp(&path[0]);
  ASSERT_GE(fd, 0);
  close(fd);
  int status = 0;
  EXPECT_FALSE(http.DownloadFileWithRetry(platform::PlatformPath(path), &status, nullptr));
  waker.join();
  // Releases the held replies once both requests have ended.
  gate->Open();
  CloseHandle(wake);
  unlink(path.c_str());
  EXPECT_FALSE(http.via_gateway());
  // One request from each object, and neither was sent again through the gateway.
  EXPECT_EQ(2u, service_->RequestsTo("slow.json").size());
  EXPECT_TRUE(ViaGateway("slow.json").empty());
}

TEST_F(HttpTest, PostIsRetriedOnlyWhenItNeverReachedTheServer) {
  // The cut reply means the POST reached the server, so it must not be retried; the second reply
  // stays queued.
  service_->SetReplies("register/create.json", {Reply::Raw(200, "{}").CutMidBody(), Reply::Raw(200, "{}")});
  AsyncHttp cut(Url("register/create.json"), nullptr);
  std::string response;
  int status = 0;
  EXPECT_FALSE(cut.PostWithRetry("{}", &response, &status));
  EXPECT_FALSE(cut.via_gateway());
  EXPECT_EQ(1u, service_->RequestsTo("register/create.json").size());

  // Nothing listens at port 1 of the loopback: the gateway gets the request.
  AsyncHttp refused(u"http://127.0.0.1:1/api/register/create.json", nullptr);
  // Connection refused counts as undelivered, so the POST goes to the gateway, which is served the
  // reply still queued for the path.
  EXPECT_TRUE(refused.PostWithRetry("{}", &response, &status));
  EXPECT_TRUE(refused.via_gateway());
  ASSERT_EQ(1u, ViaGateway("register/create.json").size());
  // The gateway is told the refused host and port, not its own.
  EXPECT_EQ("127.0.0.1:1", ViaGateway("register/create.json")[0].Header("X-Online-Host"));
}

// A request that fails before its transfer could end (its wait failed or
// was woken, or it never started) sends nothing and is not retried,
// whatever the request before it on the same object recorded: here one
// that completed.
TEST_F(HttpTest, ARequestWhoseWaitFailedIsNotRetried) {
  enum Failure { kEventClosed, kEventSignalled, kFileNotOpened };
  const struct {
    const char* what;
    Failure failure;
  } cases[] = {
      {"wake-up event closed", kEventClosed},
      {"wake-up event signalled before the request", kEventSignalled},
      {"download to a file that cannot be opened", kFileNotOpened},
  };
  // A real temporary file, so the first download of each case has somewhere to write.
  std::string path = "/tmp/wuzo_http_failed_XXXXXX";
  int fd = mkstemp(&path[0]);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartService(false);
    service_->ServeFile("files/a.bin", "abc");
    HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    AsyncHttp http(Url("files/a.bin"), wake);
    const bool download = c.failure == kFileNotOpened;
    int status = 0;
    std::string response;
    const std::u16string target = platform::PlatformPath(path);
    // The first request on the object completes, leaving a recorded completed transfer that must
    // not make the second request retryable.
    ASSERT_TRUE(download ? http.DownloadFileWithRetry(target, &status, nullptr)
                         : http.GetString(&response, &status));
    ASSERT_TRUE(http.transfer_ended());
    // A closed handle stays with the object: waiting on it fails.
    if (c.failure == kEventClosed) CloseHandle(wake);
    // A manual-reset event signalled beforehand stays signalled, so the next request sends
    // nothing.
    if (c.failure == kEventSignalled) SetEvent(wake);
    // Used only by the download case, whose second request then cannot open its file; the other
    // cases repeat GetString.
    const std::u16string unopenable = u"\\no\\such\\folder\\a.bin";
    // Not the status of the request before: this one got no answer.
    status = kUnwritten;
    EXPECT_FALSE(download ? http.DownloadFileWithRetry(unopenable, &status, nullptr)
                          : http.GetString(&response, &status));
    EXPECT_EQ(0, status);
    EXPECT_FALSE(http.transfer_ended());
    EXPECT_FALSE(http.via_gateway());
    // Only the first request of the case reached the service.
    EXPECT_EQ(1u, service_->RequestsTo("files/a.bin").size());
    // In the closed-event case the handle is already closed.
    if (c.failure != kEventClosed) CloseHandle(wake);
  }
  unlink(path.c_str());
}

// Through the gateway, "X-Online-Host" names the host and port alone, also
// when the URL carries user info.
TEST_F(HttpTest, TheGatewayIsToldTheHostWithoutUserInfo) {
  const char* urls[] = {
      "http://127.0.0.1:1/api/x.json?a=1",
      "http://u@127.0.0.1:1/api/x.json?a=1",
      "http://u:p@127.0.0.1:1/api/x.json?a=1",
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    // A fresh service per URL, so ViaGateway sees only this URL's retry; port 1 refuses, which
    // forces the gateway retry.
    StartService(false);
    service_->SetReplies("x.json", {Reply::Raw(200, "{}")});
    AsyncHttp http(platform::Utf8ToUtf16(url), nullptr);
    std::string response;
    int status = 0;
    EXPECT_TRUE(http.GetString(&response, &status));
    std::vector<fake_service::RecordedRequest> gateway = ViaGateway("x.json");
    ASSERT_EQ(1u, gateway.size());
    EXPECT_EQ("127.0.0.1:1", gateway[0].Header("X-Online-Host"));
    // User info is dropped from the target as well as from X-Online-Host.
    EXPECT_EQ("/api/x.json?a=1", gateway[0].target);
  }
}

// One request of each kind the layer makes (a POST sends `body`); whether
// it succeeded with 200.
enum class Kind { kGet, kPost, kSignedGet, kSignedPost, kDownload };

bool Send(Kind kind, const std::u16string& url, const std::string& body = "{}") {
  std::string response;
  int status = 0;
  switch (kind) {
    case Kind::kGet: {
      // Each case builds its own object, so any connection reuse seen by the tests comes from
      // per-thread sharing, not from a shared object.
      AsyncHttp http(url, nullptr);
      return http.GetString(&response, &status) && status == 200;
    }
    case Kind::kPost: {
      AsyncHttp http(url, nullptr);
      return http.PostWithRetry(body, &response, &status) && status == 200;
    }
    case Kind::kSignedGet: {
      OAuthHttp http(url, nullptr);
      return http.GetSigned(&response, &status) && status == 200;
    }
    case Kind::kSignedPost: {
      OAuthHttp http(url, nullptr);
      return http.PostSigned(body, &response, &status) && status == 200;
    }
    case Kind::kDownload: {
      // A fresh temporary file per download, removed afterwards whatever the result.
      std::string path = "/tmp/wuzo_http_kept_XXXXXX";
      int fd = mkstemp(&path[0]);
      if (fd < 0) return false;
      close(fd);
      AsyncHttp http(url, nullptr);
      bool ok = http.DownloadFileWithRetry(platform::PlatformPath(path), &status, nullptr);
      unlink(path.c_str());
      return ok && status == 200;
    }
  }
  return false;
}

TEST_F(HttpTest, RequestsOfOneThreadShareOneConnection) {
  StartSignedIn("13800000002");
  service_->SetReplies("user/show.json", {Reply::Raw(200, R"({"a":1})").Gzipped()});
  service_->SetReplies("upgrade.json", {Reply::Raw(200, R"({"b":2})")});
  service_->ServeFile("files/a.bin", "abc");
  const struct {
    Kind kind;
    const char* path;
  } requests[] = {{Kind::kGet, "upgrade.json"},
                  {Kind::kPost, "upgrade.json"},
                  {Kind::kSignedGet, "user/show.json"},
                  {Kind::kSignedPost, "user/show.json"},
                  {Kind::kDownload, "files/a.bin"}};
  // Three rounds of five kinds make the 15 requests counted below, all expected on one accepted
  // connection.
  for (int round = 0; round < 3; ++round) {
    for (const auto& request : requests)
      EXPECT_TRUE(Send(request.kind, Url(request.path), R"({"source":"3","version":"1.0.1"})"))
          << round << " " << request.path;
  }
  // Resets the token source so later tests do not sign with this one.
  OAuthHttp::SetTokenSource(nullptr);
  EXPECT_EQ(15u, service_->Requests().size());
  EXPECT_TRUE(service_->Problems().empty()) << service_->Problems()[0];
  EXPECT_EQ(1, service_->ConnectionsAccepted());

  // Another thread keeps a connection of its own.
  std::thread other([&] { EXPECT_TRUE(Send(Kind::kGet, Url("upgrade.json"))); });
  other.join();
  EXPECT_EQ(2, service_->ConnectionsAccepted());
  // Back on the main thread, its kept connection still serves the request, so the count stays at
  // 2.
  EXPECT_TRUE(Send(Kind::kGet, Url("upgrade.json")));
  EXPECT_EQ(2, service_->ConnectionsAccepted());
}

// The kept connection is gone before the next request: that request opens
// a new one and reaches the service exactly once, whatever its kind.
TEST_F(HttpTest, AConnectionTheServiceClosedIsOpenedAgain) {
  for (bool restart : {false, true}) {
    for (Kind kind : {Kind::kGet, Kind::kPost, Kind::kDownload}) {
      SCOPED_TRACE(testing::Message() << (restart ? "restarted " : "closed ") << static_cast<int>(kind));
      StartService(false);
      service_->ServeFile("files/a.bin", "abc");
      service_->SetReplies("data.json", {Reply::Raw(200, "{}")});
      const std::string path = kind == Kind::kDownload ? "files/a.bin" : "data.json";
      ASSERT_TRUE(Send(kind, Url(path)));
      // A restart binds a new service to the same port, so the old connection is dead; otherwise
      // the live service cuts its connections.
      if (restart) {
        StartService(false, service_->port());
        service_->ServeFile("files/a.bin", "abc");
        service_->SetReplies("data.json", {Reply::Raw(200, "{}")});
      } else {
        service_->CutConnections();
      }
      EXPECT_TRUE(Send(kind, Url(path)));
      // After a restart the new service records only the second request; after a cut, the same
      // service records both requests and two connections.
      EXPECT_EQ(restart ? 1u : 2u, service_->RequestsTo(path).size());
      EXPECT_EQ(restart ? 1 : 2, service_->ConnectionsAccepted());
    }
  }
}

// The connection closes after the request reached the service and before
// any answer: libcurl would send it again on a new connection. A GET is
// sent again; a POST fails (and is not passed to the gateway either), since
// the service may have acted on it.
TEST_F(HttpTest, APostThatMayHaveReachedTheServiceIsNeverSentTwice) {
  for (Kind kind : {Kind::kGet, Kind::kPost, Kind::kDownload}) {
    SCOPED_TRACE(static_cast<int>(kind));
    StartService(false);
    service_->ServeFile("files/a.bin", "abc");
    service_->SetReplies("data.json", {Reply::Raw(200, "{}")});
    service_->SetReplies("first.json", {Reply::Raw(200, "{}")});
    // A completed request leaves a kept connection for the request under test to reuse.
    ASSERT_TRUE(Send(Kind::kGet, Url("first.json")));
    fake_service::FakeService* service = service_.get();
    // Cuts the connections when the first attempt of the request under test arrives, that is,
    // after it reached the service and before any answer.
    service_->SetRequestObserver([service](const fake_service::RecordedRequest& request) {
      if (request.attempt == 1 && request.path != "first.json") service->CutConnections();
    });
    const std::string path = kind == Kind::kDownload ? "files/a.bin" : "data.json";
    const bool post = kind == Kind::kPost;
    // GET and download succeed by being sent again; the POST fails.
    EXPECT_EQ(!post, Send(kind, Url(path)));
    // A POST reaches the service once; GET and download reach it twice, the original plus the
    // resend on a new connection.
    EXPECT_EQ(post ? 1u : 2u, service_->RequestsTo(path).size());
    EXPECT_TRUE(ViaGateway(path).empty());
    // The next request goes out on a new connection.
    EXPECT_TRUE(Send(kind, Url(path)));
    // One more request of each kind, on a fresh connection.
    EXPECT_EQ(post ? 2u : 3u, service_->RequestsTo(path).size());
    service_->SetRequestObserver(nullptr);
  }
}

TEST_F(HttpTest, HttpsAndUnconfiguredGatewayAreNeverUsed) {
  AsyncHttp https(u"https://127.0.0.1:1/api/user/login.json", nullptr);
  std::string response;
  int status = 0;
  // The https request to a refused port fails and never goes through the gateway, although a
  // prefix is configured.
  EXPECT_FALSE(https.PostWithRetry("{}", &response, &status));
  EXPECT_FALSE(https.via_gateway());

  AsyncHttp::SetGatewayPrefix("");
  AsyncHttp plain(u"http://127.0.0.1:1/api/user/login.json", nullptr);
  EXPECT_FALSE(plain.GetString(&response, &status));
  EXPECT_FALSE(plain.via_gateway());
  // Both targets were refused at port 1, so the service saw nothing.
  EXPECT_TRUE(service_->Requests().empty());
}

TEST_F(HttpTest, RequestsCarryTheFixedHeaders) {
  // A strict service, so a malformed request would show up in Problems().
  StartService(true);
  service_->SetReplies("upgrade.json", {Reply::Raw(200, "{}")});
  AsyncHttp http(Url("upgrade.json"), nullptr);
  std::string response;
  int status = 0;
  ASSERT_TRUE(http.PostWithRetry(R"({"source":"3","version":"1.0.1"})", &response, &status));
  EXPECT_EQ(200, status);
  service_->ServeFile("files/a.bin", "abc");
  EXPECT_TRUE(service_->Problems().empty()) << service_->Problems()[0];
  // Exactly one request, whose headers are checked below.
  ASSERT_EQ(1u, service_->Requests().size());
  EXPECT_EQ("wuzo 1.0", service_->Requests()[0].Header("User-Agent"));
  EXPECT_EQ("text", service_->Requests()[0].Header("Content-Type"));
  EXPECT_EQ("gzip", service_->Requests()[0].Header("Accept-Encoding"));
}

HWND ProgressWindow() {
  // Registers the window class once per process; later calls reuse the result.
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WuzoHttpProgressTest";
    return RegisterClassW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  // A small window that only serves as the target for progress messages.
  return CreateWindowExW(0, u"WuzoHttpProgressTest", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST_F(HttpTest, DownloadPostsProgressWhenTheLengthIsKnown) {
  StartService(true);
  const std::string file = Body(3 * 1024 * 1024);
  service_->ServeFile("files/update.cab", file);
  HWND window = ProgressWindow();
  std::string path = "/tmp/wuzo_http_download_XXXXXX";
  int fd = mkstemp(&path[0]);
  ASSERT_GE(fd, 0);
  close(fd);
  AsyncHttp http(Url("files/update.cab"), nullptr);
  int status = 0;
  ASSERT_TRUE(http.DownloadFileWithRetry(platform::PlatformPath(path), &status, window));
  EXPECT_EQ(200, status);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(file, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  unlink(path.c_str());
  EXPECT_TRUE(service_->Problems().empty()) << service_->Problems()[0];

  std::vector<WPARAM> percents;
  MSG msg;
  // Drains only the progress messages posted to this window while the download ran.
  while (PeekMessageW(&msg, window, kMsgHttpProgress, kMsgHttpProgress, PM_REMOVE))
    percents.push_back(msg.wParam);
  DestroyWindow(window);
  ASSERT_FALSE(percents.empty());
  // The whole announced length arrived, so the last message reports 100 percent.
  EXPECT_EQ(100u, percents.back());
  // Percentages never go down.
  for (size_t i = 1; i < percents.size(); ++i) EXPECT_LE(percents[i - 1], percents[i]);
}

TEST_F(HttpTest, DownloadToAFileThatCannotBeOpenedSendsNothing) {
  service_->ServeFile("files/a.bin", "abc");
  AsyncHttp http(Url("files/a.bin"), nullptr);
  // Preset so the test can see that status is set to 0 even though nothing is sent.
  int status = kUnwritten;
  EXPECT_FALSE(http.DownloadFileWithRetry(u"\\no\\such\\folder\\a.bin", &status, nullptr));
  EXPECT_EQ(0, status);
  EXPECT_TRUE(service_->Requests().empty());
}

TEST_F(HttpTest, SignedGetWithQueryAndSignedPostVerifyAtTheService) {
  StartSignedIn("13800000000");

  service_->SetReplies("im/all.json", {Reply::Raw(200, R"({"list":[]})").Gzipped()});
  // The query is part of what is signed; the service verifies it and records it intact.
  OAuthHttp get(Url("im/all.json?pagesize=20&page=1"), nullptr);
  std::string response;
  int status = 0;
  ASSERT_TRUE(get.GetSigned(&response, &status));
  EXPECT_EQ(200, status);
  EXPECT_EQ(R"({"list":[]})", response);

  service_->SetReplies("user/personal.json", {Reply::Raw(200, R"({"ok":true})")});
  OAuthHttp post(Url("user/personal.json"), nullptr);
  ASSERT_TRUE(post.PostSigned(R"({"realname":"张三","password":"x"})", &response, &status));
  EXPECT_EQ(200, status);
  OAuthHttp::SetTokenSource(nullptr);

  EXPECT_TRUE(service_->Problems().empty()) << service_->Problems()[0];
  std::vector<fake_service::RecordedRequest> requests = service_->Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(kToken, requests[0].token);
  EXPECT_EQ("pagesize=20&page=1", requests[0].query);
  EXPECT_EQ(kToken, requests[1].token);
}

TEST_F(HttpTest, SignedRetryThroughTheGatewayKeepsTheOriginalSignature) {
  StartSignedIn("13800000001");
  // The cut first reply forces a retry through the gateway, and the service must still accept the
  // signature made for the first try.
  service_->SetReplies("user/show.json", {Reply::Raw(200, "{}").CutMidBody(), Reply::Raw(200, R"({"a":1})")});
  OAuthHttp get(Url("user/show.json"), nullptr);
  std::string response;
  int status = 0;
  EXPECT_TRUE(get.GetSigned(&response, &status));
  OAuthHttp::SetTokenSource(nullptr);
  EXPECT_EQ(R"({"a":1})", response);
  EXPECT_TRUE(get.via_gateway());
  EXPECT_TRUE(service_->Problems().empty()) << service_->Problems()[0];
}

// A token that would add its own header lines is never sent: every signed
// call fails before the request leaves.
TEST_F(HttpTest, SignedCallsRefuseATokenThatIsNotHeaderSafe) {
  // Each token or secret carries a CR, LF, double quote, NUL or DEL byte.
  const OAuthToken unsafe[] = {
      {"tok\r\nX-Injected: 1", "s"},
      {"tok\n", "s"},
      {"to\"k", "s"},
      {"t", "sec\r\nret"},
      {"t", std::string("s\0s", 3)},
      {"t\x7f", "s"},
  };
  service_->SetReplies("user/show.json", {Reply::Raw(200, "{}")});
  for (const OAuthToken& token : unsafe) {
    SCOPED_TRACE(token.token + "|" + token.secret);
    g_unsafe_token = token;
    OAuthHttp::SetTokenSource(UnsafeToken);
    std::string response = "untouched";
    // Preset to -1, so the check below proves the signed GET set status to 0.
    int status = -1;
    OAuthHttp get(Url("user/show.json"), nullptr);
    EXPECT_FALSE(get.GetSigned(&response, &status));
    EXPECT_EQ(0, status);
    OAuthHttp post(Url("user/show.json"), nullptr);
    EXPECT_FALSE(post.PostSigned("{}", &response, &status));
    OAuthHttp data(Url("user/show.json"), nullptr);
    EXPECT_FALSE(data.PostDataSigned("ab", 2, &response, &status));
    EXPECT_EQ("untouched", response);
  }
  OAuthHttp::SetTokenSource(nullptr);
  // None of the signed calls reached the service.
  EXPECT_TRUE(service_->Requests().empty());
}

}  // namespace

namespace {

// Running totals kept by CountInto; the test resets them before installing the counter.
int64_t g_counted_sent = 0;
int64_t g_counted_received = 0;
int g_counted_calls = 0;
void CountInto(int64_t sent, int64_t received) {
  g_counted_sent += sent;
  g_counted_received += received;
  ++g_counted_calls;
}

TEST_F(HttpTest, TheTrafficCounterHearsTheBytesEachTransferMoved) {
  const std::string reply_body = Body(3000);
  service_->SetReplies("upgrade.json", {Reply::Raw(200, reply_body)});
  const std::string request_body(1000, 'x');
  g_counted_sent = g_counted_received = 0;
  g_counted_calls = 0;
  // Installed only for this test and removed before the checks.
  AsyncHttp::SetTrafficCounter(&CountInto);
  {
    AsyncHttp http(Url("upgrade.json"), nullptr);
    std::string response;
    int status = 0;
    ASSERT_TRUE(http.Post(request_body.data(), request_body.size(), &response, &status));
  }
  // A request to a port nobody listens on moved nothing and is not counted.
  {
    AsyncHttp closed(u"http://127.0.0.1:9/nothing", nullptr);
    std::string response;
    int status = 0;
    EXPECT_FALSE(closed.Post("{}", 2, &response, &status));
  }
  AsyncHttp::SetTrafficCounter(nullptr);
  // Only the POST that reached the service called the counter.
  EXPECT_EQ(1, g_counted_calls);
  // Body plus request line and headers, body plus status line and headers.
  EXPECT_GT(g_counted_sent, 1000);
  // The sent bytes are the 1000-byte body plus less than 1024 bytes of request line and headers.
  EXPECT_LT(g_counted_sent, 1000 + 1024);
  EXPECT_GT(g_counted_received, 3000);
  // The received bytes are the 3000-byte body plus less than 1024 bytes of status line and
  // headers.
  EXPECT_LT(g_counted_received, 3000 + 1024);
}

}  // namespace
