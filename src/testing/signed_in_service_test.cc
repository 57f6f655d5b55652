/*
 * Gives each test a reset program folder, a started fake service that knows the owner, and a
 * client logged in from the owner's saved login. Teardown ends the singletons before stopping the
 * service, then fails the test on any problem the service recorded.
 */
#include "testing/signed_in_service_test.h"

#include <vector>

#include "client/login_service.h"
#include "client/profile.h"
#include "testing/client_setup.h"

namespace wuzo_testing {

fake_service::FakeServiceOptions SignedInServiceTest::ServiceOptions() {
  fake_service::FakeServiceOptions options;
  options.consumer_key = kConsumerKey;
  options.consumer_secret = kConsumerSecret;
  return options;
}

void SignedInServiceTest::SetUp() {
  SetUpSignedIn(kConsumerKey, kConsumerSecret);
}

void SignedInServiceTest::SetUpSignedIn(const std::string& consumer_key,
                                        const std::string& consumer_secret) {
  ASSERT_TRUE(ResetFolder());
  fake_service::FakeServiceOptions options;
  options.consumer_key = consumer_key;
  options.consumer_secret = consumer_secret;
  service_ = std::make_unique<fake_service::FakeService>(options);
  ASSERT_TRUE(service_->Start());
  fake_service::Account owner;
  owner.mobile = "13800000001";
  owner.uid = kOwnerUid;
  owner.token = "owner-token";
  owner.token_secret = "owner-secret";
  service_->AddAccount(owner);

  // Made before the client is configured, so singletons first touched below belong to this test
  // and end when TearDown resets it.
  at_exit_ = std::make_unique<base::AtExitManager>();
  ConfigureClient(consumer_key.c_str(), consumer_secret.c_str(), service_->ServerUrl(), "");
  // The login must be saved before LoginService is first fetched, because that first use restores
  // it.
  SaveLogin(u"owner-token", u"owner-secret");
  ASSERT_EQ(LoginService::LOGIN_RESTORED, LoginService::GetInstance()->login_state());
}

void SignedInServiceTest::TearDown() {
  at_exit_.reset();
  // service_ stays null when SetUp failed before creating it.
  if (!service_) return;
  service_->Stop();
  std::vector<std::string> problems = service_->Problems();
  // GoogleTest builds the message only on failure, so front() runs only when problems is not
  // empty, and only the first problem is shown.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace wuzo_testing
