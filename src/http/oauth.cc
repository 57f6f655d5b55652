/*
 * Builds OAuth 1.0 HMAC-SHA1 Authorization values under the service's own rules. The consumer
 * record is created lazily from build-time values behind a mutex and handed out by copy.
 * BuildOAuthHeader forms the base string from the method, the escaped base URL and the escaped,
 * sorted parameter list. It signs that string with the escaped consumer and token secrets joined
 * by '&'. The result goes into a header in a fixed field order, with the signature and nonce
 * escaped but the token and verifier raw.
 */
#include "http/oauth.h"

#include <oauth.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include "base/string_number_conversions.h"
#include "http/hmac_sha1.h"

// Deployment values, supplied at build time (see src/http/CMakeLists.txt).
namespace http_config {
extern const char kConsumerKey[];
extern const char kConsumerSecret[];
}  // namespace http_config

namespace {

// Counts the oauth entries too: with no token and no verifier there are 5, leaving room for 15
// query pieces; a token and verifier leave 13.
const size_t kMaxSignedParameters = 20;

std::mutex g_consumer_lock;
// Created on first use and never freed; every access holds g_consumer_lock.
OAuthConsumer* g_consumer = nullptr;

// liboauth hands out malloc'ed texts.
std::string Take(char* text) {
  // A null text from liboauth becomes an empty string and is still freed.
  std::string result = text ? text : "";
  free(text);
  return result;
}

std::string Escape(const std::string& text) {
  return Take(oauth_url_escape(text.c_str()));
}

// The sorted, unescaped "name=value" entries joined with "&".
std::string JoinedParameters(const OAuthConsumer& consumer, const std::string& query,
                             int64_t timestamp, const std::string& nonce, const char* verifier,
                             const OAuthToken* token) {
  std::vector<std::string> entries;
  entries.push_back("oauth_consumer_key=" + consumer.key);
  entries.push_back("oauth_nonce=" + nonce);
  entries.push_back("oauth_signature_method=" + consumer.signature_method);
  entries.push_back("oauth_timestamp=" + Int64ToString(timestamp));
  if (token) entries.push_back("oauth_token=" + token->token);
  if (verifier) entries.push_back(std::string("oauth_verifier=") + verifier);
  entries.push_back("oauth_version=" + consumer.version);
  size_t start = 0;
  // An empty query still enters once, finds no piece and ends. Pieces are added in URL order until
  // the cap, and the rest are dropped from the signature.
  while (start <= query.size() && entries.size() < kMaxSignedParameters) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    // Empty pieces, as in "a&&b" or a trailing '&', are skipped.
    if (end > start) entries.push_back(query.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> pointers;
  // The pointers stay valid because `entries` is not changed after this point and outlives the
  // join.
  for (const std::string& entry : entries) pointers.push_back(entry.c_str());
  // Sorts the whole "name=value" texts with liboauth's comparison, so query pieces mix in with the
  // oauth entries.
  qsort(pointers.data(), pointers.size(), sizeof(const char*), oauth_cmpstringp);
  std::string joined;
  for (const char* entry : pointers) {
    if (!joined.empty()) joined += '&';
    joined += entry;
  }
  return joined;
}

}  // namespace

bool IsHeaderSafeOAuthText(const std::string& text) {
  for (unsigned char c : text) {
    // Bytes from 0x80 up pass, so UTF-8 text is allowed.
    if (c < 0x20 || c == 0x7F || c == '"') return false;
  }
  return true;
}

OAuthConsumer GetOAuthConsumer() {
  std::lock_guard<std::mutex> hold(g_consumer_lock);
  if (!g_consumer) {
    g_consumer = new OAuthConsumer;
    g_consumer->key = http_config::kConsumerKey;
    g_consumer->secret = http_config::kConsumerSecret;
  }
  // Returns a copy, so callers never touch the shared record outside the lock.
  return *g_consumer;
}

void SetOAuthConsumer(const OAuthConsumer& consumer) {
  std::lock_guard<std::mutex> hold(g_consumer_lock);
  // Also creates the record when it does not exist yet, so the build-time pair is never loaded
  // afterwards.
  if (!g_consumer) g_consumer = new OAuthConsumer;
  *g_consumer = consumer;
}

std::string MakeOAuthNonce() {
  // liboauth sets up its crypto library on first use, and that set-up must
  // not run on two threads at once.
  static std::mutex nonce_lock;
  std::lock_guard<std::mutex> hold(nonce_lock);
  return Take(oauth_gen_nonce());
}

int64_t OAuthTimestampNow() {
  // Whole seconds times 1000, so the last three digits are always zero.
  return static_cast<int64_t>(time(nullptr)) * 1000;
}

std::string OAuthBaseString(const OAuthConsumer& consumer, const std::string& method,
                            const std::string& url, int64_t timestamp, const std::string& nonce,
                            const char* verifier, const OAuthToken* token) {
  size_t question = url.find('?');
  // With no '?', substr(0, npos) keeps the whole URL and the query is empty.
  std::string base_url = url.substr(0, question);
  std::string query = question == std::string::npos ? std::string() : url.substr(question + 1);
  std::string joined = JoinedParameters(consumer, query, timestamp, nonce, verifier, token);
  // The method goes in as given, unescaped; the joined parameters are escaped once as a single
  // text.
  return method + "&" + Escape(base_url) + "&" + Escape(joined);
}

std::string OAuthSigningKey(const OAuthConsumer& consumer, const OAuthToken* token) {
  // liboauth escapes both parts and joins them with '&'; without a token the key is the escaped
  // consumer secret followed by '&'.
  return Take(oauth_catenc(2, consumer.secret.c_str(), token ? token->secret.c_str() : ""));
}

std::string BuildOAuthHeader(const OAuthConsumer& consumer, const std::string& method,
                             const std::string& url, int64_t timestamp, const std::string& nonce,
                             const char* verifier, const OAuthToken* token) {
  std::string base = OAuthBaseString(consumer, method, url, timestamp, nonce, verifier, token);
  // The base64 signature is escaped, since it may hold '+', '/' and '='.
  std::string signature = Escape(SignHmacSha1(base, OAuthSigningKey(consumer, token)));
  // The nonce is escaped here but enters the base string raw, and the realm is always empty.
  std::string header = "OAuth realm=\"\", oauth_consumer_key=\"" + consumer.key +
                       "\", oauth_signature_method=\"" + consumer.signature_method +
                       "\", oauth_signature=\"" + signature + "\", oauth_timestamp=\"" +
                       Int64ToString(timestamp) + "\", oauth_nonce=\"" + Escape(nonce) + "\", ";
  // The token and verifier go in raw, so they must already be header-safe; OAuthHttp::Sign checks
  // the token and its secret first.
  if (token) header += "oauth_token=\"" + token->token + "\", ";
  if (verifier) header += std::string("oauth_verifier=\"") + verifier + "\", ";
  header += "oauth_version=\"" + consumer.version + "\"";
  return header;
}
