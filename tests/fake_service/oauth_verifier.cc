/*
 * Checks OAuth 1.0 HMAC-SHA1 Authorization headers with liboauth and builds them in the same form.
 * ParseOAuthHeader demands a fixed prefix and item order and unescapes only the signature and
 * nonce; SignatureBaseString joins the oauth items with the URL's query pairs, sorted; SigningKey
 * and HmacSha1Base64 sign that text. OAuthVerifier::Verify runs these in turn with its consumer
 * key and secret and a caller's lookup for the token secret, and MakeAuthorizationHeader writes a
 * header this parsing and signing accept.
 */
#include "fake_service/oauth_verifier.h"

#include <oauth.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace fake_service {

namespace {

// At most this many "name=value" entries are signed.
constexpr size_t kMaxSignedParameters = 20;

// liboauth sets up its crypto library on the first signature, and that
// set-up must not run on two threads at once; the service verifies on many.
void EnsureCryptoReady() {
  static std::once_flag once;
  // Signing once and freeing the result finishes the set-up inside call_once, so later signatures
  // on any thread find it done.
  std::call_once(once, [] { free(oauth_sign_hmac_sha1_raw("x", 1, "k", 1)); });
}

// liboauth hands back malloc'ed text; it is copied and freed here, and a null result becomes an
// empty string.
std::string TakeMalloced(char* text) {
  if (!text) return std::string();
  std::string result(text);
  free(text);
  return result;
}

// The returned length is used instead of strlen, so decoded zero bytes are kept.
std::string Unescape(const std::string& text) {
  size_t length = 0;
  char* raw = oauth_url_unescape(text.c_str(), &length);
  if (!raw) return std::string();
  std::string result(raw, length);
  free(raw);
  return result;
}

// An empty text is not digits.
bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string Escape(const std::string& text) {
  return TakeMalloced(oauth_url_escape(text.c_str()));
}

// Splits the text after the fixed prefix into name="value" items, checks their order, and
// unescapes only signature and nonce; on failure `error` names the first rule broken and `header`
// is left untouched.
bool ParseOAuthHeader(const std::string& value, OAuthHeader* header,
                      std::string* error) {
  static const char kPrefix[] = "OAuth realm=\"\", ";
  if (value.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0) {
    *error = "header does not start with 'OAuth realm=\"\", '";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> items;
  size_t pos = sizeof(kPrefix) - 1;
  while (pos < value.size()) {
    size_t equals = value.find("=\"", pos);
    if (equals == std::string::npos) {
      *error = "item without =\"";
      return false;
    }
    std::string name = value.substr(pos, equals - pos);
    size_t start = equals + 2;
    // A token stands unescaped, so the item ends at the first quote that
    // is followed by the separator, or at the closing quote of the line.
    size_t end = value.find("\", ", start);
    if (end == std::string::npos) {
      // The last item must end in a quote that comes after its opening one: for a header ending in
      // x=" the only quote sits at start - 1, so size - 1 < start and it is rejected.
      if (value.back() != '"' || value.size() - 1 < start) {
        *error = "last item is not closed by a quote";
        return false;
      }
      items.emplace_back(name, value.substr(start, value.size() - 1 - start));
      pos = value.size();
    } else {
      items.emplace_back(name, value.substr(start, end - start));
      pos = end + 3;
      // A separator with nothing after it would leave a dangling empty item, so it fails here.
      if (pos >= value.size()) {
        *error = "separator after the last item";
        return false;
      }
    }
  }

  static const char* const kLeading[] = {
      "oauth_consumer_key", "oauth_signature_method", "oauth_signature",
      "oauth_timestamp", "oauth_nonce"};
  const size_t leading = sizeof(kLeading) / sizeof(kLeading[0]);
  // Five fixed items plus oauth_version make six at least.
  if (items.size() < leading + 1) {
    *error = "too few items";
    return false;
  }
  for (size_t i = 0; i < leading; ++i) {
    if (items[i].first != kLeading[i]) {
      *error = std::string("expected ") + kLeading[i] + " at item " +
               std::to_string(i + 1) + ", found '" + items[i].first + "'";
      return false;
    }
  }
  size_t i = leading;
  OAuthHeader parsed;
  // Token, then verifier, each optional, must come in this order between the fixed items and the
  // version.
  if (i < items.size() && items[i].first == "oauth_token") {
    parsed.has_token = true;
    parsed.token = items[i++].second;
  }
  if (i < items.size() && items[i].first == "oauth_verifier") {
    parsed.has_verifier = true;
    parsed.verifier = items[i++].second;
  }
  // Any other item, or one out of place, leaves oauth_version off the last slot and fails here.
  if (i + 1 != items.size() || items[i].first != "oauth_version") {
    *error = "oauth_version is not the one last item";
    return false;
  }
  parsed.version = items[i].second;
  // Indices follow kLeading: key 0, method 1, signature 2, timestamp 3, nonce 4.
  parsed.consumer_key = items[0].second;
  parsed.signature_method = items[1].second;
  parsed.timestamp = items[3].second;
  const std::string& escaped_signature = items[2].second;
  const std::string& escaped_nonce = items[4].second;
  parsed.signature = Unescape(escaped_signature);
  parsed.nonce = Unescape(escaped_nonce);
  // Both are escaped exactly once in the header.
  if (Escape(parsed.signature) != escaped_signature) {
    *error = "oauth_signature is not percent-escaped";
    return false;
  }
  if (Escape(parsed.nonce) != escaped_nonce) {
    *error = "oauth_nonce is not percent-escaped";
    return false;
  }
  *header = std::move(parsed);
  return true;
}

// The oauth items enter as name=value with values as they stood in the header, except nonce, which
// ParseOAuthHeader unescaped; query pairs enter as they stand, neither decoded nor re-escaped.
std::string SignatureBaseString(const std::string& method,
                                const std::string& url,
                                const OAuthHeader& header) {
  std::vector<std::string> entries;
  entries.push_back("oauth_consumer_key=" + header.consumer_key);
  entries.push_back("oauth_nonce=" + header.nonce);
  entries.push_back("oauth_signature_method=" + header.signature_method);
  entries.push_back("oauth_timestamp=" + header.timestamp);
  if (header.has_token) entries.push_back("oauth_token=" + header.token);
  if (header.has_verifier) {
    entries.push_back("oauth_verifier=" + header.verifier);
  }
  entries.push_back("oauth_version=" + header.version);

  std::string base_url = url;
  size_t question = url.find('?');
  if (question != std::string::npos) {
    base_url = url.substr(0, question);
    size_t pos = question + 1;
    // The cap counts the five to seven oauth entries too, so later query pairs go unsigned; empty
    // pairs from "&&" or a trailing "&" are skipped.
    while (pos <= url.size() && entries.size() < kMaxSignedParameters) {
      size_t amp = url.find('&', pos);
      if (amp == std::string::npos) amp = url.size();
      if (amp > pos) entries.push_back(url.substr(pos, amp - pos));
      pos = amp + 1;
    }
  }

  // qsort sorts pointers into `entries`, which is not changed again, so each pointer stays valid;
  // oauth_cmpstringp compares through such pointers. For "b=2&a=1", "a=1" comes before "b=2".
  std::vector<const char*> sorted;
  for (const std::string& entry : entries) sorted.push_back(entry.c_str());
  qsort(sorted.data(), sorted.size(), sizeof(const char*), oauth_cmpstringp);
  std::string joined;
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i) joined += '&';
    joined += sorted[i];
  }
  // The method goes in unescaped; the URL without its query and the joined pairs are each escaped
  // once.
  return method + "&" + Escape(base_url) + "&" + Escape(joined);
}

// An empty token secret still keeps the "&", giving the escaped consumer secret followed by "&".
std::string SigningKey(const std::string& consumer_secret,
                       const std::string& token_secret) {
  return Escape(consumer_secret) + "&" + Escape(token_secret);
}

// The crypto set-up runs first so that concurrent verifications do not start it twice; the base64
// text is empty when signing returns null.
std::string HmacSha1Base64(const std::string& key, const std::string& text) {
  EnsureCryptoReady();
  return TakeMalloced(oauth_sign_hmac_sha1_raw(text.data(), text.size(),
                                               key.data(), key.size()));
}

// Decodes the base64 signature to raw bytes; a SHA-1 digest is 20 bytes, within the buffer, and a
// failed decode gives an empty string.
std::string HmacSha1(const std::string& key, const std::string& text) {
  std::string base64 = HmacSha1Base64(key, text);
  unsigned char digest[64];
  int length = oauth_decode_base64(digest, base64.c_str());
  if (length <= 0) return std::string();
  return std::string(reinterpret_cast<char*>(digest), length);
}

// Writes items in the order ParseOAuthHeader requires, escaping only signature and nonce, so
// parsing yields the same unescaped nonce this base string was signed with; token and verifier go
// in as given.
std::string MakeAuthorizationHeader(const std::string& method,
                                    const std::string& url,
                                    const OAuthHeader& header,
                                    const std::string& consumer_secret,
                                    const std::string& token_secret) {
  std::string signature =
      HmacSha1Base64(SigningKey(consumer_secret, token_secret),
                     SignatureBaseString(method, url, header));
  std::string value = "OAuth realm=\"\", oauth_consumer_key=\"" +
                      header.consumer_key +
                      "\", oauth_signature_method=\"" +
                      header.signature_method + "\", oauth_signature=\"" +
                      Escape(signature) + "\", oauth_timestamp=\"" +
                      header.timestamp + "\", oauth_nonce=\"" +
                      Escape(header.nonce) + "\", ";
  if (header.has_token) value += "oauth_token=\"" + header.token + "\", ";
  if (header.has_verifier) {
    value += "oauth_verifier=\"" + header.verifier + "\", ";
  }
  return value + "oauth_version=\"" + header.version + "\"";
}

OAuthVerifier::OAuthVerifier(std::string consumer_key,
                             std::string consumer_secret)
    : consumer_key_(std::move(consumer_key)),
      consumer_secret_(std::move(consumer_secret)) {}

// Checks run cheapest first and stop at the first failure, which names itself in `error`; `token`
// is written only after the signature matches.
bool OAuthVerifier::Verify(const std::string& method, const std::string& url,
                           const std::string& authorization,
                           const TokenSecretLookup& lookup, std::string* token,
                           std::string* error) const {
  OAuthHeader header;
  if (!ParseOAuthHeader(authorization, &header, error)) return false;
  if (header.consumer_key != consumer_key_) {
    *error = "unknown consumer key";
    return false;
  }
  if (header.signature_method != "HMAC-SHA1") {
    *error = "signature method is not HMAC-SHA1";
    return false;
  }
  if (header.version != "1.0") {
    *error = "oauth_version is not 1.0";
    return false;
  }
  // Whole seconds in milliseconds.
  if (!IsDigits(header.timestamp) || header.timestamp.size() < 4 ||
      header.timestamp.compare(header.timestamp.size() - 3, 3, "000") != 0) {
    *error = "oauth_timestamp is not whole seconds in milliseconds";
    return false;
  }
  if (header.nonce.empty()) {
    *error = "empty oauth_nonce";
    return false;
  }
  if (!header.has_token) {
    *error = "no oauth_token";
    return false;
  }
  std::string token_secret;
  // The lookup supplies the token's secret; a token it does not know ends verification before any
  // signing.
  if (!lookup(header.token, &token_secret)) {
    *error = "unknown oauth_token";
    return false;
  }
  std::string expected = HmacSha1Base64(
      SigningKey(consumer_secret_, token_secret),
      SignatureBaseString(method, url, header));
  // An empty expected signature is refused outright, and the comparison takes both lengths, so the
  // header's unescaped signature must equal the freshly computed base64 text.
  if (expected.empty() ||
      !oauth_time_independent_equals_n(expected.data(), header.signature.data(),
                                       expected.size(),
                                       header.signature.size())) {
    *error = "signature does not verify";
    return false;
  }
  *token = header.token;
  return true;
}

}  // namespace fake_service
