// OAuthHttp: an AsyncHttp whose signed operations add the "Authorization"
// header built from the consumer record and the logged-in user's token. The
// signature covers the URL the object was made with, also when the request
// later goes through the gateway, which reuses the same header.
#ifndef WUZO_HTTP_OAUTH_HTTP_H_
#define WUZO_HTTP_OAUTH_HTTP_H_

#include <memory>
#include <string>

#include "http/async_http.h"
#include "http/oauth.h"

class OAuthHttp : public AsyncHttp {
 public:
  // Hands out a copy of the current token record (the login service installs
  // one at start-up). Without a source the record is empty, as when logged out.
  typedef std::shared_ptr<const OAuthToken> (*TokenSource)();

  OAuthHttp(const std::u16string& url, HANDLE wake_event) : AsyncHttp(url, wake_event) {}

  // Each returns false, sending nothing (status 0), when the token or its
  // secret is not header-safe (IsHeaderSafeOAuthText).
  bool PostSigned(const std::string& body, std::string* response, int* status);
  bool PostDataSigned(const void* body, size_t length, std::string* response, int* status);
  bool GetSigned(std::string* response, int* status);

  static void SetTokenSource(TokenSource source);

 private:
  // Adds the "Authorization" header; false (nothing added) for a token
  // that is not header-safe.
  bool Sign(const char* method, int* status);
};

#endif  // WUZO_HTTP_OAUTH_HTTP_H_
