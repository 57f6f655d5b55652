// OAuth 1.0 HMAC-SHA1 signing of REST requests, by the service's own rules,
// which are not RFC 5849's:
//   - parameter values are joined unescaped and the joined text is escaped
//     once in the base string;
//   - the timestamp is in milliseconds (whole seconds times 1000);
//   - the token stands unescaped in the header.
// The service checks signatures by these rules, so they must not change.
#ifndef WUZO_HTTP_OAUTH_H_
#define WUZO_HTTP_OAUTH_H_

#include <cstdint>
#include <string>

// The client's consumer record. Key and secret are deployment values.
struct OAuthConsumer {
  std::string key;
  std::string secret;
  std::string version = "1.0";
  std::string signature_method = "HMAC-SHA1";
};

// The logged-in user's token and token secret (each at most 1023 bytes). An
// empty token is a valid record.
struct OAuthToken {
  std::string token;
  std::string secret;
};

// True when `text` can stand inside a quoted header value: no control byte
// (below 0x20, or 0x7F) and no '"'. A token or secret that fails this would
// let the service's reply write its own header lines into every request.
bool IsHeaderSafeOAuthText(const std::string& text);

// The consumer that signed requests use: the pair given at build time
// (WUZO_OAUTH_CONSUMER_KEY / _SECRET) until SetOAuthConsumer replaces it.
OAuthConsumer GetOAuthConsumer();
void SetOAuthConsumer(const OAuthConsumer& consumer);

// A fresh nonce from liboauth.
std::string MakeOAuthNonce();

// The current time as the signature wants it: seconds since 1970 times 1000.
int64_t OAuthTimestampNow();

// The "Authorization" value for a request of `method` to `url` (UTF-8, with
// its query). `verifier` and `token` may be null. At most 20 parameters are
// signed: query pieces beyond that are left out of the signature (they are
// still sent with the URL).
std::string BuildOAuthHeader(const OAuthConsumer& consumer, const std::string& method,
                             const std::string& url, int64_t timestamp, const std::string& nonce,
                             const char* verifier, const OAuthToken* token);

// The base string and the key that BuildOAuthHeader signs, for checks.
std::string OAuthBaseString(const OAuthConsumer& consumer, const std::string& method,
                            const std::string& url, int64_t timestamp, const std::string& nonce,
                            const char* verifier, const OAuthToken* token);
std::string OAuthSigningKey(const OAuthConsumer& consumer, const OAuthToken* token);

#endif  // WUZO_HTTP_OAUTH_H_
