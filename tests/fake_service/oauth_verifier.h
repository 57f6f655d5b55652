// Checks the "Authorization" header of a signed request the way the service
// does. The service's signing rules are not RFC 5849: parameter values are
// joined unescaped and the joined text is escaped once, the timestamp is in
// milliseconds (whole seconds times 1000) and the token stands unescaped in
// the header. This verifier is written on its own from those rules so that it
// can check the client's signer rather than repeat it.
#ifndef FAKE_SERVICE_OAUTH_VERIFIER_H_
#define FAKE_SERVICE_OAUTH_VERIFIER_H_

#include <functional>
#include <string>
#include <vector>

namespace fake_service {

// The items of an "Authorization: OAuth ..." header, with the nonce and the
// signature already unescaped.
struct OAuthHeader {
  std::string consumer_key;
  std::string signature_method;
  std::string signature;  // Base64 text
  std::string timestamp;
  std::string nonce;
  bool has_token = false;
  std::string token;
  bool has_verifier = false;
  std::string verifier;
  std::string version;
};

// Parses a header value of the exact shape the client writes:
//   OAuth realm="", oauth_consumer_key="..", oauth_signature_method="..",
//   oauth_signature="..", oauth_timestamp="..", oauth_nonce="..",
//   [oauth_token="..", ][oauth_verifier="..", ]oauth_version=".."
// on one line with ", " between items. Returns false with a reason in *error
// when the shape differs in any way.
bool ParseOAuthHeader(const std::string& value, OAuthHeader* header,
                      std::string* error);

// The text that is signed. |url| is the request URL as the client built it
// (with its query); at most 20 parameters take part, the query pieces that
// do not fit are left out.
std::string SignatureBaseString(const std::string& method,
                                const std::string& url,
                                const OAuthHeader& header);

// "esc(consumer secret)&esc(token secret)".
std::string SigningKey(const std::string& consumer_secret,
                       const std::string& token_secret);

// Base64 of HMAC-SHA1(key, text).
std::string HmacSha1Base64(const std::string& key, const std::string& text);

// Raw 20-byte HMAC-SHA1(key, text).
std::string HmacSha1(const std::string& key, const std::string& text);

// RFC 3986 percent-escaping (unreserved characters kept).
std::string Escape(const std::string& text);

// The "Authorization" value a correct client sends for |header| (whose
// signature member is ignored) when signed with the consumer and token
// secrets. For tests of this service, which must make signed requests.
std::string MakeAuthorizationHeader(const std::string& method,
                                    const std::string& url,
                                    const OAuthHeader& header,
                                    const std::string& consumer_secret,
                                    const std::string& token_secret);

class OAuthVerifier {
 public:
  // Looks up the secret of an issued token; false when the token is unknown.
  using TokenSecretLookup =
      std::function<bool(const std::string& token, std::string* secret)>;

  OAuthVerifier(std::string consumer_key, std::string consumer_secret);

  // Verifies |authorization| for a request of |method| to |url| (scheme,
  // host with port, path and query as the client built the URL). Returns
  // false with the reason in *error. On success *token is the header's token.
  bool Verify(const std::string& method, const std::string& url,
              const std::string& authorization,
              const TokenSecretLookup& lookup, std::string* token,
              std::string* error) const;

 private:
  std::string consumer_key_;
  std::string consumer_secret_;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_OAUTH_VERIFIER_H_
