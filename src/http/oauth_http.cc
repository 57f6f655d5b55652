/*
 * Signs requests with the current user's token before they are sent. A token source installed
 * through SetTokenSource is read atomically on each Sign. A missing source or token signs with an
 * empty record. Each signed call signs first and sends only when signing succeeds.
 */
#include "http/oauth_http.h"

#include <atomic>

#include "base/logging.h"

namespace {

std::atomic<OAuthHttp::TokenSource> g_token_source{nullptr};

}  // namespace

void OAuthHttp::SetTokenSource(TokenSource source) {
  g_token_source.store(source, std::memory_order_release);
}

bool OAuthHttp::Sign(const char* method, int* status) {
  TokenSource source = g_token_source.load(std::memory_order_acquire);
  // A null source or a null token both fall back to the empty record, which is still a valid
  // token.
  std::shared_ptr<const OAuthToken> token = source ? source() : nullptr;
  const OAuthToken empty;
  const OAuthToken* record = token ? token.get() : &empty;
  if (!IsHeaderSafeOAuthText(record->token) || !IsHeaderSafeOAuthText(record->secret)) {
    *status = 0;
    LOG(ERROR) << "refusing to sign with a token that holds control characters or quotes";
    return false;
  }
  // The full URL, query included, is signed, with a fresh nonce and the current time on every call
  // and never a verifier.
  AddHeader("Authorization", BuildOAuthHeader(GetOAuthConsumer(), method, url(), OAuthTimestampNow(),
                                              MakeOAuthNonce(), nullptr, record));
  return true;
}

bool OAuthHttp::PostSigned(const std::string& body, std::string* response, int* status) {
  // The && means no request goes out when Sign refuses.
  return Sign("POST", status) && PostWithRetry(body, response, status);
}

bool OAuthHttp::PostDataSigned(const void* body, size_t length, std::string* response, int* status) {
  return Sign("POST", status) && PostDataWithRetry(body, length, response, status);
}

bool OAuthHttp::GetSigned(std::string* response, int* status) {
  return Sign("GET", status) && GetString(response, status);
}
