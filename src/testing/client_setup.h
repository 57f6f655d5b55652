// Points the client of a test at a server: the OAuth consumer it signs with,
// the gateway prefix of its requests, and the server URL in the profile;
// and saves a login to restore.
#ifndef WUZO_TESTING_CLIENT_SETUP_H_
#define WUZO_TESTING_CLIENT_SETUP_H_

#include <string>

#include "base/utf_string_conversions.h"
#include "http/async_http.h"
#include "http/oauth.h"
#include "client/profile.h"

namespace wuzo_testing {

// An empty `server_url` leaves the profile's server as it is.
inline void ConfigureClient(const char* consumer_key, const char* consumer_secret,
                            const std::string& server_url, const std::string& gateway) {
  OAuthConsumer consumer;
  consumer.key = consumer_key;
  consumer.secret = consumer_secret;
  SetOAuthConsumer(consumer);
  AsyncHttp::SetGatewayPrefix(gateway);
  if (!server_url.empty())
    Profile::GetInstance()->SetString(profile_key::WUZO_SERVER_URL, UTF8ToWide(server_url));
}

// Saves a login with this token pair and auto-login, as an earlier run of
// the program leaves it; the login service restores it on first use.
inline void SaveLogin(const std::u16string& token, const std::u16string& token_secret) {
  Profile* profile = Profile::GetInstance();
  profile->SetInt(profile_key::WUZO_AUTOLOGIN, 1);
  profile->SetString(profile_key::WUZO_TOKEN, token);
  profile->SetString(profile_key::WUZO_TOKEN_SECRET, token_secret);
}

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_CLIENT_SETUP_H_
