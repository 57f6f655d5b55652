// A test fixture for the contact code that talks to the service: a fresh
// program folder with its databases, a fake service on loopback that knows
// the owner (uid 42, token "owner-token"), and the client logged in
// (restored) as that owner.
#ifndef WUZO_CONTACT_SERVICE_TEST_FIXTURE_H_
#define WUZO_CONTACT_SERVICE_TEST_FIXTURE_H_

#include <memory>
#include <string>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "fake_service/fake_service.h"
#include "gtest/gtest.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"

namespace contact {

class ServiceTest : public wuzo_testing::ProgramFolderTest {
 protected:
  static constexpr char kConsumerKey[] = "2a1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4";
  static constexpr char kConsumerSecret[] = "22ff11ee22dd33cc44bb55aa66997788";

  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    fake_service::FakeServiceOptions options;
    options.consumer_key = kConsumerKey;
    options.consumer_secret = kConsumerSecret;
    service_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(service_->Start());
    fake_service::Account owner;
    owner.mobile = "13800000001";
    owner.uid = 42;
    owner.token = "owner-token";
    owner.token_secret = "owner-secret";
    service_->AddAccount(owner);

    at_exit_ = std::make_unique<base::AtExitManager>();
    wuzo_testing::ConfigureClient(kConsumerKey, kConsumerSecret, service_->ServerUrl(), "");
    Profile* profile = Profile::GetInstance();
    profile->SetInt(profile_key::WUZO_AUTOLOGIN, 1);
    profile->SetString(profile_key::WUZO_TOKEN, u"owner-token");
    profile->SetString(profile_key::WUZO_TOKEN_SECRET, u"owner-secret");
    ASSERT_EQ(LoginService::LOGIN_RESTORED, LoginService::GetInstance()->login_state());
  }

  void TearDown() override {
    at_exit_.reset();
    service_->Stop();
    std::vector<std::string> problems = service_->Problems();
    EXPECT_TRUE(problems.empty()) << problems.front();
  }

  static sql::Connection* ContactDb() { return Profile::GetInstance()->GetContactDatabase(); }

  // The first column of the first row of `sql` on contact.db; -1 for none.
  static int64_t Number(const std::string& sql) {
    sql::Statement statement(ContactDb()->GetUniqueStatement(sql.c_str()));
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }

  std::unique_ptr<fake_service::FakeService> service_;
  std::unique_ptr<base::AtExitManager> at_exit_;
};

}  // namespace contact

#endif  // WUZO_CONTACT_SERVICE_TEST_FIXTURE_H_
