#include "http/oauth_http.h"

#include <atomic>

namespace {

std::atomic<OAuthHttp::TokenSource> g_token_source{nullptr};

}  // namespace

void OAuthHttp::SetTokenSource(TokenSource source) {
  g_token_source.store(source, std::memory_order_release);
}

void OAuthHttp::Sign(const char* method) {
  TokenSource source = g_token_source.load(std::memory_order_acquire);
  std::shared_ptr<const OAuthToken> token = source ? source() : nullptr;
  const OAuthToken empty;
  AddHeader("Authorization", BuildOAuthHeader(GetOAuthConsumer(), method, url(), OAuthTimestampNow(),
                                              MakeOAuthNonce(), nullptr, token ? token.get() : &empty));
}

bool OAuthHttp::PostSigned(const std::string& body, std::string* response, int* status) {
  Sign("POST");
  return PostWithRetry(body, response, status);
}

bool OAuthHttp::PostDataSigned(const void* body, size_t length, std::string* response, int* status) {
  Sign("POST");
  return PostDataWithRetry(body, length, response, status);
}

bool OAuthHttp::GetSigned(std::string* response, int* status) {
  Sign("GET");
  return GetString(response, status);
}
