// The accounts of the login tests, as the fake service knows them: two
// users with mobile numbers (the first with the longest token the old
// fixed token record could hold and a card with a birthday and two
// numbers) and a guest account of this device (which a test hands out as
// the guest-account reply), with the consumer the service checks
// signatures of.
#ifndef WUZO_TESTING_LOGIN_ACCOUNTS_H_
#define WUZO_TESTING_LOGIN_ACCOUNTS_H_

#include <memory>
#include <string>

#include "fake_service/fake_service.h"

namespace wuzo_testing {

inline constexpr char kLoginConsumerKey[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4";
inline constexpr char kLoginConsumerSecret[] = "00ff11ee22dd33cc44bb55aa66997788";

inline fake_service::Account AccountA() {
  fake_service::Account account;
  account.mobile = "13800000001";
  account.password = "pw-a";
  account.uid = 1001;
  account.name = "甲";
  account.token = "a" + std::string(1022, 't');
  account.token_secret = "secret-a";
  account.qname = "queue-a";
  account.status = "2";
  account.card = {{"user_id", 1001},
                  {"name", "甲"},
                  {"birthday", "1985-07-09"},
                  {"tels", {{{"type", "cell"}, {"value", "13800000001"}}, {{"type", "work"}}}}};
  return account;
}

inline fake_service::Account AccountB() {
  fake_service::Account account;
  account.mobile = "13900000002";
  account.password = "pw-b";
  account.uid = 1002;
  account.name = "乙";
  account.token = "token-b";
  account.token_secret = "secret-b";
  account.qname = "queue-b";
  return account;
}

inline fake_service::Account GuestAccount() {
  fake_service::Account account;
  account.uid = 5000000001LL;
  account.name = "guest";
  account.token = "token-guest";
  account.token_secret = "secret-guest";
  account.qname = "queue-guest";
  return account;
}

// A login or guest-account reply of the service for `account`.
inline nlohmann::json AccountJson(const fake_service::Account& account) {
  return {{"uid", account.uid},
          {"name", account.name},
          {"oauth_token", account.token},
          {"oauth_token_secret", account.token_secret},
          {"qname", account.qname}};
}

// The fake service with the three accounts, checking this consumer,
// started; null when it could not start.
inline std::unique_ptr<fake_service::FakeService> StartLoginService() {
  fake_service::FakeServiceOptions options;
  options.consumer_key = kLoginConsumerKey;
  options.consumer_secret = kLoginConsumerSecret;
  auto service = std::make_unique<fake_service::FakeService>(options);
  if (!service->Start()) return nullptr;
  service->AddAccount(AccountA());
  service->AddAccount(AccountB());
  service->AddAccount(GuestAccount());
  return service;
}

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_LOGIN_ACCOUNTS_H_
