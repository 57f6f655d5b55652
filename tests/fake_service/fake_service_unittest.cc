/*
 * Tests FakeService end to end by sending real HTTP requests through libcurl, then reading both
 * the HTTP reply and what the service recorded about each request. Fetch performs one blocking
 * request and gathers its status, raw body and lower-cased headers. Authorization builds a signed
 * OAuth header through MakeAuthorizationHeader. The fixture starts a service with one account
 * whose token pair and consumer credentials match the constants, so requests from SignedGet
 * resolve to that account and verify. Each test drives the service through scripted replies,
 * gates, the gateway prefix, served files or a seed, and checks the recorded paths, problems and
 * per-path attempt counts.
 */
#include "fake_service/fake_service.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace fake_service {
namespace {

// Consumer credentials given to the service in SetUp and used by Authorization to sign, so
// signatures made with the defaults verify.
const char kConsumerKey[] = "fedcba9876543210fedcba9876543210fedcba987";
const char kConsumerSecret[] = "ffeeddccbbaa99887766554433221100";
// Mobile and password of the fixture account; LoginBody sends these unless another password is
// passed.
const char kMobile[] = "13800000000";
const char kPassword[] = "not-a-real-password";
// Token and token secret contain '/', '+' and '=', characters that OAuth signing percent-escapes,
// so the signing and header tests exercise that escaping.
const char kToken[] = "tok/en+1";
const char kTokenSecret[] = "s3cr=t";
const int64_t kUid = 4294967297;  // needs more than 32 bits

// Outcome of one Fetch: libcurl's result code, the HTTP status (0 when no response head was read),
// the body bytes as received and the reply headers.
struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
};

// libcurl write callback that appends each piece of the body to the std::string passed as
// WRITEDATA; returning the full byte count lets the transfer go on, and any other value would make
// libcurl abort it.
size_t AppendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// libcurl header callback, called once per reply header line, including the status line and the
// final blank line; only lines with a colon are kept, so those two are skipped.
size_t AppendHeader(char* data, size_t size, size_t count, void* out) {
  std::string line(data, size * count);
  size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    // Names are lower-cased so tests can look up "content-length" whatever case the server used; a
    // repeated header overwrites the earlier value.
    for (char& c : name) c = static_cast<char>(tolower(c));
    // The value runs from the first non-space after the colon to the last character before the
    // CRLF. For "X: \r\n", start lands on '\r' (index 3) and end on the space (index 2), so start
    // > end and the value is empty.
    size_t start = line.find_first_not_of(' ', colon + 1);
    size_t end = line.find_last_not_of("\r\n");
    (*static_cast<std::map<std::string, std::string>*>(out))[name] =
        start <= end ? line.substr(start, end - start + 1) : std::string();
  }
  return size * count;
}

// One request with libcurl, the body taken raw (no automatic decoding).
Fetched Fetch(const std::string& method, const std::string& url,
              const std::vector<std::string>& headers,
              const std::string& body = std::string()) {
  // Each call creates and frees its own easy handle and header list, so calls made from separate
  // threads share no libcurl state.
  Fetched fetched;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  for (const std::string& header : headers) {
    list = curl_slist_append(list, header.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // NOSIGNAL stops libcurl from using signals for its timeout, which matters because several tests
  // call Fetch from more than one thread; the 30 s timeout bounds a request whose reply is held
  // back.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, AppendHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &fetched.headers);
  // Any method other than "POST" goes out as libcurl's default GET, and the body argument is
  // ignored.
  if (method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The size is given explicitly, so a body with NUL bytes, such as the upload chunk, is sent
    // whole instead of stopping at the first NUL.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  fetched.code = curl_easy_perform(curl);
  // The status is read even when perform failed, so a cut reply still reports the status from the
  // head it did receive.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return fetched;
}

// Returns a complete "Authorization: ..." header line signed with HMAC-SHA1 over the method and
// url. The defaults match the fixture account; tests pass another token, token secret or consumer
// secret to make signatures the service must refuse.
std::string Authorization(const std::string& method, const std::string& url,
                          const std::string& token = kToken,
                          const std::string& token_secret = kTokenSecret,
                          const std::string& consumer_secret = kConsumerSecret) {
  OAuthHeader header;
  header.consumer_key = kConsumerKey;
  header.signature_method = "HMAC-SHA1";
  // The timestamp is the current time in milliseconds, seconds times 1000; for example, 12 s gives
  // "12000".
  header.timestamp = std::to_string(static_cast<int64_t>(time(nullptr)) * 1000);
  // The nonce is the same on every call and holds characters that escaping changes.
  header.nonce = "n/o+n=ce";
  header.has_token = true;
  header.token = token;
  header.version = "1.0";
  return "Authorization: " + MakeAuthorizationHeader(method, url, header,
                                                     consumer_secret,
                                                     token_secret);
}

// Headers that every request to a REST path must carry; RefusesRequestsThatBreakTheConventions
// drops or alters each one in turn.
const std::vector<std::string> kGetHeaders = {"User-Agent: wuzo 1.0",
                                              "Accept-Encoding: gzip"};
// A POST adds Content-Type "text", which the service requires even when the body is JSON.
const std::vector<std::string> kPostHeaders = {
    "User-Agent: wuzo 1.0", "Accept-Encoding: gzip", "Content-Type: text"};

// Takes the list by value so the shared constants stay unchanged; nesting two calls adds two
// headers.
std::vector<std::string> With(std::vector<std::string> headers,
                              const std::string& more) {
  headers.push_back(more);
  return headers;
}

// Builds the login body as compact JSON. nlohmann::json keeps object keys sorted, so every call
// yields the same text, and tests can compare recorded bodies with it byte for byte.
std::string LoginBody(const std::string& password = kPassword) {
  return nlohmann::json({{"zone_code", "86"},
                         {"mobile", kMobile},
                         {"password", password},
                         {"client_id", 3},
                         {"device_id", "{00000000-0000-0000-0000-000000000001}"}})
      .dump();
}

class FakeServiceTest : public testing::Test {
 protected:
  // Each test gets a fresh service holding one account. Start must succeed, or the test stops
  // here.
  void SetUp() override {
    FakeServiceOptions options;
    options.consumer_key = kConsumerKey;
    options.consumer_secret = kConsumerSecret;
    service_ = std::make_unique<FakeService>(options);
    Account account;
    account.mobile = kMobile;
    account.password = kPassword;
    account.uid = kUid;
    account.name = "Tester";
    account.token = kToken;
    account.token_secret = kTokenSecret;
    // The queue name echoes kUid; the login test expects it back unchanged.
    account.qname = "queue.4294967297";
    service_->AddAccount(account);
    ASSERT_TRUE(service_->Start());
  }

  // Paths are given without a leading slash because ServerUrl ends in one, as the seed test's
  // "/api/" suffix shows; the recorded target then begins with '/'.
  std::string Url(const std::string& path) const {
    return service_->ServerUrl() + path;
  }
  // Gateway URLs put the same path after GatewayPrefix; such requests need X-Online-Host for their
  // signature to match the direct URL.
  std::string GatewayUrl(const std::string& path) const {
    return service_->GatewayPrefix() + "/" + path;
  }
  // Signs exactly the URL it fetches, query included.
  Fetched SignedGet(const std::string& path) {
    return Fetch("GET", Url(path),
                 With(kGetHeaders, Authorization("GET", Url(path))));
  }

  std::unique_ptr<FakeService> service_;
};

TEST_F(FakeServiceTest, LoginAnswersFromTheAccountTable) {
  Fetched ok = Fetch("POST", Url("user/login.json"), kPostHeaders, LoginBody());
  ASSERT_EQ(CURLE_OK, ok.code);
  EXPECT_EQ(200, ok.status);
  nlohmann::json reply = nlohmann::json::parse(ok.body);
  EXPECT_EQ(kUid, reply["uid"].get<int64_t>());
  EXPECT_EQ(kToken, reply["oauth_token"]);
  EXPECT_EQ(kTokenSecret, reply["oauth_token_secret"]);
  EXPECT_EQ("queue.4294967297", reply["qname"]);
  EXPECT_EQ("Tester", reply["name"]);
  EXPECT_TRUE(reply["status"].is_string());

  Fetched refused =
      Fetch("POST", Url("user/login.json"), kPostHeaders, LoginBody("wrong"));
  // A wrong password is refused with 400 and an error message, but it is not a convention problem,
  // so Problems() stays empty below.
  EXPECT_EQ(400, refused.status);
  EXPECT_TRUE(nlohmann::json::parse(refused.body)["error"].is_string());

  // Both logins are recorded under the path in arrival order; attempt counts requests per path, so
  // the refused login is attempt 2.
  std::vector<RecordedRequest> requests = service_->RequestsTo("user/login.json");
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("POST", requests[0].method);
  EXPECT_EQ("/user/login.json", requests[0].target);
  EXPECT_EQ(LoginBody(), requests[0].body);
  // Header lookup ignores case: the client sent "User-Agent" and "Content-Type".
  EXPECT_EQ("wuzo 1.0", requests[0].Header("user-agent"));
  EXPECT_EQ("text", requests[0].Header("Content-Type"));
  // Only what the client sent: no addresses added by the server library.
  for (const auto& header : requests[0].headers) {
    EXPECT_EQ(std::string::npos, header.first.find("_ADDR")) << header.first;
    EXPECT_EQ(std::string::npos, header.first.find("_PORT")) << header.first;
  }
  EXPECT_FALSE(requests[0].via_gateway);
  EXPECT_EQ(1, requests[0].attempt);
  EXPECT_EQ(2, requests[1].attempt);
  EXPECT_TRUE(service_->Problems().empty());
}

TEST_F(FakeServiceTest, RefusesRequestsThatBreakTheConventions) {
  // Three login bodies, each breaking one field rule: client_id as text, an unknown field, and no
  // device_id.
  nlohmann::json typed = nlohmann::json::parse(LoginBody());
  typed["client_id"] = "3";
  nlohmann::json extra = nlohmann::json::parse(LoginBody());
  extra["remember"] = true;
  nlohmann::json missing = nlohmann::json::parse(LoginBody());
  missing.erase("device_id");
  struct Case {
    const char* what;
    std::string method;
    std::string path;
    std::vector<std::string> headers;
    std::string body;
    long status;
    std::string problem;
  };
  const std::string login = "user/login.json";
  // Each case breaks exactly one convention and expects that single problem, echoed as the reply's
  // error; unsigned requests get 401 and the rest get 400. The non-JSON body goes to a path that
  // is signed, so only the body check fails.
  const Case cases[] = {
      {"user agent", "POST", login,
       {"User-Agent: curl", "Accept-Encoding: gzip", "Content-Type: text"},
       LoginBody(), 400, "User-Agent is not \"wuzo 1.0\""},
      {"content type", "POST", login,
       {"User-Agent: wuzo 1.0", "Accept-Encoding: gzip",
        "Content-Type: application/json"},
       LoginBody(), 400, "Content-Type of a POST is not \"text\""},
      {"accept encoding", "POST", login,
       {"User-Agent: wuzo 1.0", "Content-Type: text"}, LoginBody(), 400,
       "Accept-Encoding is not \"gzip\""},
      {"signed login", "POST", login,
       With(kPostHeaders, Authorization("POST", Url(login))), LoginBody(), 400,
       "Authorization on an unsigned path"},
      {"integer as text", "POST", login, kPostHeaders, typed.dump(), 400,
       "field \"client_id\" is not an integer"},
      {"extra field", "POST", login, kPostHeaders, extra.dump(), 400,
       "unexpected field \"remember\""},
      {"missing field", "POST", login, kPostHeaders, missing.dump(), 400,
       "field \"device_id\" is missing"},
      {"spaced JSON", "POST", login, kPostHeaders,
       nlohmann::json::parse(LoginBody()).dump(1), 400,
       "body is not compact JSON"},
      {"not JSON", "POST", "user/personal.json",
       With(kPostHeaders, Authorization("POST", Url("user/personal.json"))),
       "realname=x", 400, "body is not a JSON object"},
      {"unsigned", "GET", "user/show.json", kGetHeaders, "", 401,
       "signature: no Authorization"},
      {"direct with X-Online-Host", "GET", "user/show.json",
       With(With(kGetHeaders, Authorization("GET", Url("user/show.json"))),
            "X-Online-Host: 127.0.0.1"),
       "", 400, "X-Online-Host on a request that is not to the gateway"},
  };
  size_t count = 0;
  for (const Case& c : cases) {
    Fetched fetched = Fetch(c.method, Url(c.path), c.headers, c.body);
    EXPECT_EQ(c.status, fetched.status) << c.what;
    // Every case adds one recorded request, so once count requests exist, back() is this case's
    // record.
    ASSERT_TRUE(service_->WaitForRequests(++count, 0));
    RecordedRequest recorded = service_->Requests().back();
    EXPECT_EQ(std::vector<std::string>{c.problem}, recorded.problems) << c.what;
    EXPECT_EQ(c.problem, nlohmann::json::parse(fetched.body)["error"]) << c.what;
  }
}

TEST_F(FakeServiceTest, SignedGetWithQueryAndSignedPostVerify) {
  // The query is signed as it stands in the URL, escapes included.
  Fetched card = SignedGet("user/show.json?pagesize=10&page=1&q=a%2Fb");
  EXPECT_EQ(200, card.status);
  nlohmann::json reply = nlohmann::json::parse(card.body);
  EXPECT_EQ(kUid, reply["user_id"].get<int64_t>());
  EXPECT_EQ("Tester", reply["name"]);

  // The scripted reply replaces the handler's answer for this path, and Reply::Json sends it as
  // compact JSON.
  service_->SetReplies("user/personal.json",
                       {Reply::Json(200, {{"user_status", 2}})});
  // Non-ASCII UTF-8 text in a signed JSON body is accepted and recorded byte for byte.
  const std::string body = R"({"realname":"张三","password":"x"})";
  Fetched posted =
      Fetch("POST", Url("user/personal.json"),
            With(kPostHeaders, Authorization("POST", Url("user/personal.json"))),
            body);
  EXPECT_EQ(200, posted.status);
  EXPECT_EQ(R"({"user_status":2})", posted.body);

  // Chunks of a resumable upload are raw bytes.
  service_->SetReplies("photo/bp_upload.json",
                       {Reply::Json(200, {{"uploaded", false}, {"offset", 3}})});
  const std::string chunk_url =
      Url("photo/bp_upload.json?upload_id=9&offset=0&length=3");
  Fetched chunk = Fetch("POST", chunk_url,
                        With(kPostHeaders, Authorization("POST", chunk_url)),
                        std::string("\xff\xd8\0", 3));
  EXPECT_EQ(200, chunk.status);

  EXPECT_TRUE(service_->Problems().empty());
  std::vector<RecordedRequest> requests = service_->Requests();
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ(std::string("\xff\xd8\0", 3), requests[2].body);
  // The recorded request splits the target into a path without the leading slash and a query that
  // keeps its escapes, and it keeps the token that signed it.
  EXPECT_EQ("user/show.json", requests[0].path);
  EXPECT_EQ("pagesize=10&page=1&q=a%2Fb", requests[0].query);
  EXPECT_EQ(kToken, requests[0].token);
  EXPECT_EQ(body, requests[1].body);
}

TEST_F(FakeServiceTest, RefusesTamperedSignatures) {
  const std::string path = "user/show.json?page=1";
  struct Case {
    const char* what;
    std::string url;
    std::string authorization;
    std::string problem;
  };
  // Each case changes one input of the signature relative to the request actually sent; an unknown
  // token is reported as such rather than as a failed signature.
  const Case cases[] = {
      {"other query", Url("user/show.json?page=2"),
       Authorization("GET", Url(path)), "signature does not verify"},
      {"other method", Url(path), Authorization("POST", Url(path)),
       "signature does not verify"},
      {"other consumer secret", Url(path),
       Authorization("GET", Url(path), kToken, kTokenSecret,
                     "00000000000000000000000000000000"),
       "signature does not verify"},
      {"other token secret", Url(path),
       Authorization("GET", Url(path), kToken, "other"),
       "signature does not verify"},
      {"unknown token", Url(path),
       Authorization("GET", Url(path), "stolen", kTokenSecret),
       "unknown oauth_token"},
  };
  for (const Case& c : cases) {
    Fetched fetched = Fetch("GET", c.url, With(kGetHeaders, c.authorization));
    EXPECT_EQ(401, fetched.status) << c.what;
    EXPECT_EQ(std::vector<std::string>{"signature: " + c.problem},
              service_->Requests().back().problems)
        << c.what;
  }
}

TEST_F(FakeServiceTest, HeadersArriveExactlyAsSent) {
  // A client that escapes the token in the header is caught: the token
  // stands unescaped there.
  std::string escaped_token = Authorization("GET", Url("user/show.json"));
  // 8 is the length of "tok/en+1"; only the token inside the header changes, while the signature
  // stays as computed for the unescaped token.
  escaped_token.replace(escaped_token.find("tok/en+1"), 8, "tok%2Fen%2B1");
  Fetched fetched =
      Fetch("GET", Url("user/show.json"),
            {"User-Agent: wuzo 1.0", "Accept-Encoding: gzip", "X-Note: 100%41",
             escaped_token});
  // The service looks the token up as written, so the escaped form matches no account.
  EXPECT_EQ(401, fetched.status);
  RecordedRequest recorded = service_->Requests().back();
  EXPECT_EQ(std::vector<std::string>{"signature: unknown oauth_token"},
            recorded.problems);
  // Header values are recorded without percent-decoding.
  EXPECT_EQ("100%41", recorded.Header("X-Note"));
  EXPECT_EQ(escaped_token.substr(strlen("Authorization: ")),
            recorded.Header("Authorization"));
}

TEST_F(FakeServiceTest, ProblemsQuotingBytesThatAreNotUtf8AreStillJson) {
  // X-Online-Host holds a byte that is not valid UTF-8, and the problem text quotes it. The reply
  // must still be JSON, although nlohmann::json refuses invalid UTF-8 when dumping by default. The
  // host also differs from the signed one, hence 401.
  Fetched fetched =
      Fetch("GET", GatewayUrl("user/show.json"),
            With(With(kGetHeaders, Authorization("GET", Url("user/show.json"))),
                 "X-Online-Host: caf\xe9:1"));
  EXPECT_EQ(401, fetched.status);
  // Parsing without exceptions returns a discarded value on bad input, which is not an object, so
  // a broken body fails the check instead of throwing.
  EXPECT_TRUE(nlohmann::json::parse(fetched.body, nullptr, false).is_object())
      << fetched.body;
}

TEST(HeaderPreservingRelayTest, EscapesPercentInHeaderLinesAndRenamesAcceptEncoding) {
  // In header lines each '%' becomes "%25", so "1%25" turns into "1%2525" and a lone "%" into
  // "%25". The request line is left as it is. Accept-Encoding, matched whatever its case, is
  // renamed X-Relayed-Accept-Encoding.
  EXPECT_EQ("GET /a%2Fb?q=%41 HTTP/1.1\r\nX: 1%2525\r\nX-Relayed-Accept-Encoding: gzip\r\n"
            "Y: %25\r\n\r\n",
            HeaderPreservingRelay::PrepareHead(
                "GET /a%2Fb?q=%41 HTTP/1.1\r\nX: 1%25\r\naccept-Encoding: gzip\r\n"
                "Y: %\r\n\r\n"));
}

TEST_F(FakeServiceTest, RepliesFollowTheScriptPerAttempt) {
  // Scripted replies are used one per request, in order. Reply::Error gives 400 with a JSON error
  // body, and FromHandler passes the request to the path's handler.
  service_->SetReplies("user/show.json",
                       {Reply::Raw(500, "<html>oops</html>"),
                        Reply::Error("稍后再试"), Reply::Raw(200, "not json"),
                        Reply::FromHandler()});
  struct Expected {
    long status;
    std::string body;
  };
  const std::string card =
      nlohmann::json({{"user_id", kUid}, {"name", "Tester"}}).dump();
  // Five requests against four replies: the fifth, past the end of the script, still gets the
  // handler's card.
  const Expected expected[] = {{500, "<html>oops</html>"},
                               {400, R"({"error":"稍后再试"})"},
                               {200, "not json"},
                               {200, card},
                               {200, card}};
  for (const Expected& e : expected) {
    Fetched fetched = SignedGet("user/show.json");
    EXPECT_EQ(e.status, fetched.status);
    EXPECT_EQ(e.body, fetched.body);
  }
  std::vector<RecordedRequest> requests = service_->Requests();
  ASSERT_EQ(5u, requests.size());
  EXPECT_EQ(5, requests.back().attempt);

  // A new script starts again with its first reply.
  service_->SetReplies("user/show.json", {Reply::Raw(503, ""), Reply::Raw(204, "")});
  EXPECT_EQ(503, SignedGet("user/show.json").status);
  EXPECT_EQ(204, SignedGet("user/show.json").status);
  EXPECT_EQ(7, service_->Requests().back().attempt);

  // Removing the script gives the path back to its handler.
  service_->SetReplies("user/show.json", {});
  EXPECT_EQ(card, SignedGet("user/show.json").body);
}

TEST_F(FakeServiceTest, BodiesAreSentAsScriptedWhateverTheEncoding) {
  std::string large;
  while (large.size() < 300000) large += "{\"k\":\"value\"},";
  struct Case {
    const char* what;
    Reply reply;
    const char* content_encoding;  // null: none
    bool compressed;
  };
  Reply gzip = Reply::Raw(200, large, "application/json");
  // Gzipped(), and setting gzip plus content_encoding by hand, both compress the body; the second
  // labels it "x-gzip".
  gzip.Gzipped();
  Reply x_gzip = Reply::Raw(200, large, "application/json");
  x_gzip.gzip = true;
  x_gzip.content_encoding = "x-gzip";
  // A body labelled gzip but not compressed; the label alone must not make the service alter the
  // bytes.
  Reply corrupt = Reply::Raw(200, "not gzip at all", "application/json");
  corrupt.content_encoding = "gzip";
  const Case cases[] = {
      {"gzip", gzip, "gzip", true},
      {"x-gzip", x_gzip, "x-gzip", true},
      // The server must not compress on its own although gzip is accepted.
      {"identity", Reply::Raw(200, large, "application/json"), nullptr, false},
      {"labelled but not gzip", corrupt, "gzip", false},
  };
  for (const Case& c : cases) {
    service_->SetReplies("user/show.json", {c.reply});
    Fetched fetched = SignedGet("user/show.json");
    ASSERT_EQ(CURLE_OK, fetched.code) << c.what;
    EXPECT_EQ(200, fetched.status) << c.what;
    // libcurl does not decode here, so Content-Length must equal the bytes received, compressed or
    // not.
    EXPECT_EQ(std::to_string(fetched.body.size()),
              fetched.headers["content-length"])
        << c.what;
    if (c.content_encoding) {
      EXPECT_EQ(c.content_encoding, fetched.headers["content-encoding"]) << c.what;
    } else {
      EXPECT_EQ(0u, fetched.headers.count("content-encoding")) << c.what;
    }
    std::string decoded;
    if (c.compressed) {
      ASSERT_TRUE(GzipDecompress(fetched.body, &decoded)) << c.what;
      EXPECT_EQ(large, decoded) << c.what;
    } else {
      EXPECT_EQ(c.reply.body, fetched.body) << c.what;
    }
  }
}

TEST_F(FakeServiceTest, ChunkedReplyAnnouncesNoLength) {
  std::string body;
  while (body.size() < 20000) body += "{\"k\":\"value\"},";
  // Chunked() sends the body with chunked transfer encoding and no Content-Length; libcurl strips
  // the chunk framing, so the body compares whole.
  service_->SetReplies("user/show.json",
                       {Reply::Raw(200, body, "application/json").Chunked()});
  service_->ServeFile("files/a.bin", std::string(10000, 'x'));
  Reply file = Reply::FromHandler();
  service_->SetReplies("files/a.bin", {file.Chunked()});
  struct Case {
    Fetched fetched;
    std::string expected;
  };
  // Both fetches run in order while the array is built. The file request sends only User-Agent,
  // because downloads must carry no Accept-Encoding.
  const Case cases[] = {
      {SignedGet("user/show.json"), body},
      {Fetch("GET", Url("files/a.bin"), {"User-Agent: wuzo 1.0"}), std::string(10000, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CURLE_OK, c.fetched.code);
    EXPECT_EQ(200, c.fetched.status);
    EXPECT_EQ(0u, c.fetched.headers.count("content-length"));
    EXPECT_EQ("chunked", c.fetched.headers.at("transfer-encoding"));
    EXPECT_EQ(0u, c.fetched.headers.count("content-encoding"));
    EXPECT_EQ(c.expected, c.fetched.body);
  }
  EXPECT_TRUE(service_->Problems().empty());
}

TEST_F(FakeServiceTest, CutReplyStopsHalfWayThroughTheBody) {
  const std::string body = nlohmann::json({{"error", std::string(1000, 'x')}}).dump();
  Reply cut = Reply::Raw(200, body, "application/json");
  // CutMidBody announces the full Content-Length but stops after half the body; the next scripted
  // reply, FromHandler, shows the path answering again.
  service_->SetReplies("user/show.json", {cut.CutMidBody(), Reply::FromHandler()});
  Fetched fetched = SignedGet("user/show.json");
  // The body is cut at size / 2 with integer division, and libcurl reports the shortfall as
  // CURLE_PARTIAL_FILE.
  EXPECT_EQ(CURLE_PARTIAL_FILE, fetched.code);
  EXPECT_EQ(std::to_string(body.size()), fetched.headers["content-length"]);
  EXPECT_EQ(body.substr(0, body.size() / 2), fetched.body);
  EXPECT_EQ(200, SignedGet("user/show.json").status);

  Reply chunked_cut = Reply::Raw(200, body, "application/json");
  // Chunked and cut together: with no length announced, only the missing final chunk reveals the
  // cut, so the test asks for some error without naming it.
  service_->SetReplies("user/show.json", {chunked_cut.Chunked().CutMidBody()});
  Fetched no_length = SignedGet("user/show.json");
  EXPECT_NE(CURLE_OK, no_length.code);
  EXPECT_EQ(0u, no_length.headers.count("content-length"));
  EXPECT_EQ(body.substr(0, body.size() / 2), no_length.body);
}

TEST_F(FakeServiceTest, HeldReplyWaitsForItsGate) {
  auto gate = std::make_shared<Gate>();
  service_->SetReplies("user/show.json",
                       {Reply::FromHandler().HeldBy(gate)});
  std::atomic<bool> done(false);
  Fetched fetched;
  // The client runs on its own thread because Fetch blocks until the held reply is sent.
  std::thread client([&] {
    fetched = SignedGet("user/show.json");
    done = true;
  });
  // Waits up to 30000 ms for the request to be recorded, the same span as Fetch's timeout.
  ASSERT_TRUE(service_->WaitForRequests(1, 30000));
  // The request has arrived and is checked; its reply cannot leave before
  // the gate opens.
  EXPECT_FALSE(done);
  gate->Open();
  client.join();
  EXPECT_EQ(200, fetched.status);
}

TEST_F(FakeServiceTest, StopReleasesHeldReplies) {
  Reply delayed = Reply::FromHandler();
  // 600000 ms is far beyond Fetch's 30 s timeout.
  delayed.delay_ms = 600000;
  service_->SetReplies("user/show.json",
                       {Reply::FromHandler().HeldBy(std::make_shared<Gate>())});
  service_->SetReplies("user/personal.json", {delayed});
  // A gate that only the handler knows.
  service_->SetHandler("im/all.json", [](const RecordedRequest&, const Account*) {
    return Reply::Json(200, nlohmann::json::array()).HeldBy(std::make_shared<Gate>());
  });
  std::vector<std::thread> clients;
  clients.emplace_back([this] { SignedGet("user/show.json"); });
  clients.emplace_back([this] { SignedGet("im/all.json?pagesize=10&page=1"); });
  clients.emplace_back([this] {
    Fetch("POST", Url("user/personal.json"),
          With(kPostHeaders, Authorization("POST", Url("user/personal.json"))),
          R"({"realname":"a","password":"b"})");
  });
  ASSERT_TRUE(service_->WaitForRequests(3, 30000));
  // Stop is called while all three replies are still held; the joins then wait for every client to
  // return.
  service_->Stop();
  for (std::thread& client : clients) client.join();
}

TEST_F(FakeServiceTest, GatewayPassesRequestsOnWithTheOriginalHost) {
  const std::string path = "user/show.json?pagesize=10&page=1";
  // The first scripted reply is cut so the client sees a failure; the retry through the gateway
  // gets the handler's reply.
  Reply cut = Reply::Raw(200, "{\"uid\":1}");
  service_->SetReplies("user/show.json", {cut.CutMidBody(), Reply::FromHandler()});
  // Signed once over the direct URL, then reused unchanged for the gateway retry.
  const std::string authorization = Authorization("GET", Url(path));
  Fetched first = Fetch("GET", Url(path), With(kGetHeaders, authorization));
  EXPECT_EQ(CURLE_PARTIAL_FILE, first.code);

  // The retry goes to the gateway with the original host and the same
  // header, signed over the original URL.
  const std::string host = "127.0.0.1:" + std::to_string(service_->port());
  Fetched second =
      Fetch("GET", GatewayUrl(path),
            With(With(kGetHeaders, authorization), "X-Online-Host: " + host));
  EXPECT_EQ(200, second.status);
  EXPECT_EQ(kUid, nlohmann::json::parse(second.body)["user_id"].get<int64_t>());

  std::vector<RecordedRequest> requests = service_->Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_FALSE(requests[0].via_gateway);
  EXPECT_TRUE(requests[1].via_gateway);
  // The gateway request counts as the path's second attempt and keeps the original target.
  EXPECT_EQ(2, requests[1].attempt);
  EXPECT_EQ("/" + path, requests[1].target);
  EXPECT_EQ(host, requests[1].Header("X-Online-Host"));
  EXPECT_TRUE(service_->Problems().empty());
}

TEST_F(FakeServiceTest, GatewayChecksTheOnlineHost) {
  const std::string path = "user/show.json";
  const std::string authorization = Authorization("GET", Url(path));
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    long status;
    std::vector<std::string> problems;
  };
  const std::string port = std::to_string(service_->port());
  // When X-Online-Host names this service, with or without the port, the signature verifies.
  // Without it, or with another port, the signed URL differs, so both a gateway problem and a
  // signature failure are recorded.
  const Case cases[] = {
      {"host and port", {"X-Online-Host: 127.0.0.1:" + port}, 200, {}},
      // The only service behind this gateway is on the main port.
      {"host alone", {"X-Online-Host: 127.0.0.1"}, 200, {}},
      // The gateway's own host then enters the signed URL.
      {"no online host", {}, 401,
       {"a request to the gateway without X-Online-Host",
        "signature: signature does not verify"}},
      {"other port", {"X-Online-Host: 127.0.0.1:1"}, 401,
       {"X-Online-Host names another port: 127.0.0.1:1",
        "signature: signature does not verify"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> headers = With(kGetHeaders, authorization);
    headers.insert(headers.end(), c.extra.begin(), c.extra.end());
    Fetched fetched = Fetch("GET", GatewayUrl(path), headers);
    EXPECT_EQ(c.status, fetched.status) << c.what;
    EXPECT_EQ(c.problems, service_->Requests().back().problems) << c.what;
  }
}

TEST_F(FakeServiceTest, FilesAreDownloadsWithoutAcceptEncoding) {
  std::string bytes(70000, '\0');
  // i * 7 truncated to a char runs through every byte value, NUL included, because 7 and 256 share
  // no factor.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  service_->ServeFile("files/wuzo.cab", bytes);
  Fetched fetched = Fetch("GET", Url("files/wuzo.cab"), {"User-Agent: wuzo 1.0"});
  EXPECT_EQ(200, fetched.status);
  EXPECT_EQ(bytes, fetched.body);
  EXPECT_EQ("70000", fetched.headers["content-length"]);
  EXPECT_TRUE(service_->Problems().empty());

  // The same download sent with Accept-Encoding is refused with 400.
  Fetched accepted = Fetch("GET", Url("files/wuzo.cab"), kGetHeaders);
  EXPECT_EQ(400, accepted.status);
  EXPECT_EQ(std::vector<std::string>{"a file download carries Accept-Encoding"},
            service_->Requests().back().problems);
}

TEST_F(FakeServiceTest, ObserverSeesEveryCheckedRequest) {
  std::vector<std::string> seen;
  // The observer gets each request with its problems already filled in; the GET carries no
  // Authorization, so it has one problem.
  service_->SetRequestObserver([&seen](const RecordedRequest& request) {
    seen.push_back(request.method + " " + request.path + " " +
                   std::to_string(request.problems.size()));
  });
  Fetch("POST", Url("user/login.json"), kPostHeaders, LoginBody());
  Fetch("GET", Url("user/show.json"), kGetHeaders);
  EXPECT_EQ((std::vector<std::string>{"POST user/login.json 0",
                                      "GET user/show.json 1"}),
            seen);
}

TEST(FakeServiceSeedTest, LoadsAccountsRepliesAndFiles) {
  FakeServiceOptions options;
  options.consumer_key = kConsumerKey;
  options.consumer_secret = kConsumerSecret;
  // rest_prefix puts every path under "/api/", and ServerUrl ends with it.
  options.rest_prefix = "/api/";
  FakeService service(options);
  // The seed gives an account with a card that user/show.json returns, a two-reply script for
  // upgrade.json and a file served under the prefix.
  nlohmann::json seed = nlohmann::json::parse(R"({
    "accounts": [{"mobile": "13900000000", "password": "pw", "uid": 7,
                  "name": "Seeded", "oauth_token": "t", "oauth_token_secret": "s",
                  "qname": "q7", "card": {"user_id": 7, "name": "Seeded", "gender": 2}}],
    "replies": {"upgrade.json": [{"status": 500, "body": "down", "chunked": true},
                                 {"body": {"current_version": "1.02"}, "gzip": true}]},
    "files": {"updater.zip": "PK"}
  })");
  std::string error;
  ASSERT_TRUE(service.LoadSeed(seed, &error)) << error;
  ASSERT_TRUE(service.Start());
  const std::string url = service.ServerUrl();
  EXPECT_EQ("/api/", url.substr(url.size() - 5));

  nlohmann::json login = {{"zone_code", "86"}, {"mobile", "13900000000"},
                          {"password", "pw"},  {"client_id", 3},
                          {"device_id", "d"}};
  Fetched logged_in =
      Fetch("POST", url + "user/login.json", kPostHeaders, login.dump());
  EXPECT_EQ(200, logged_in.status);
  EXPECT_EQ("t", nlohmann::json::parse(logged_in.body)["oauth_token"]);

  Fetched card = Fetch("GET", url + "user/show.json",
                       With(kGetHeaders, Authorization("GET", url + "user/show.json",
                                                       "t", "s")));
  EXPECT_EQ(2, nlohmann::json::parse(card.body)["gender"]);

  const std::string upgrade = R"({"source":"3","version":"1.01"})";
  // The first scripted reply is status 500 and chunked; the second sends its JSON object body
  // compact and gzipped.
  EXPECT_EQ(500, Fetch("POST", url + "upgrade.json", kPostHeaders, upgrade).status);
  Fetched newer = Fetch("POST", url + "upgrade.json", kPostHeaders, upgrade);
  std::string decoded;
  ASSERT_TRUE(GzipDecompress(newer.body, &decoded));
  EXPECT_EQ(R"({"current_version":"1.02"})", decoded);
  EXPECT_EQ("PK", Fetch("GET", url + "updater.zip", {"User-Agent: wuzo 1.0"}).body);
  EXPECT_TRUE(service.Problems().empty());
  // Recorded paths are relative to the prefix.
  EXPECT_EQ("user/login.json", service.Requests().front().path);
}

TEST(FakeServiceSeedTest, RefusesMalformedSeeds) {
  // Each seed breaks one rule: a root that is not an object, accounts not an array, uid as text,
  // mobile as a number, a script not an array, status as text, an unknown key, a negative delay,
  // chunked not a boolean, and a file body not a string.
  const char* const seeds[] = {
      "[]",
      R"({"accounts": {}})",
      R"({"accounts": [{"uid": "7"}]})",
      R"({"accounts": [{"mobile": 139}]})",
      R"({"replies": {"x.json": {"status": 200}}})",
      R"({"replies": {"x.json": [{"status": "200"}]}})",
      R"({"replies": {"x.json": [{"stauts": 200}]}})",
      R"({"replies": {"x.json": [{"delay_ms": -1}]}})",
      R"({"replies": {"x.json": [{"chunked": 1}]}})",
      R"({"files": {"a.bin": 1}})",
  };
  for (const char* text : seeds) {
    FakeService service(FakeServiceOptions{});
    std::string error;
    EXPECT_FALSE(service.LoadSeed(nlohmann::json::parse(text), &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }

  // A seed that fails late leaves nothing behind.
  FakeServiceOptions options;
  options.consumer_key = kConsumerKey;
  options.consumer_secret = kConsumerSecret;
  FakeService service(options);
  std::string error;
  // The account is valid but the file is not; the login below is refused with 400, which shows the
  // account was not kept.
  EXPECT_FALSE(service.LoadSeed(nlohmann::json::parse(R"({
      "accounts": [{"mobile": "13900000000", "password": "pw", "oauth_token": "t"}],
      "files": {"a.bin": 1}})"), &error));
  ASSERT_TRUE(service.Start());
  nlohmann::json login = {{"zone_code", "86"}, {"mobile", "13900000000"},
                          {"password", "pw"},  {"client_id", 3},
                          {"device_id", "d"}};
  EXPECT_EQ(400, Fetch("POST", service.ServerUrl() + "user/login.json",
                       kPostHeaders, login.dump())
                     .status);
}

}  // namespace
}  // namespace fake_service
