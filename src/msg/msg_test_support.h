// For the messaging tests: a phone's program folder with fresh databases,
// logged in (restored) as a given owner, with its singletons made for each
// test and deleted after it.
#ifndef WUZO_MSG_MSG_TEST_SUPPORT_H_
#define WUZO_MSG_MSG_TEST_SUPPORT_H_

#include <memory>
#include <string>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "base/string_number_conversions.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "testing/program_folder_test.h"

namespace msg_testing {

struct Owner {
  int64_t uid = 100;
  std::string token = "owner-token";
  std::string secret = "owner-secret";
  std::string qname = "owner-queue";
  std::u16string real_name = u"Owner";
};

class LoggedInPhoneTest : public wuzo_testing::ProgramFolderTest {
 protected:
  // Call from SetUp with ASSERT_NO_FATAL_FAILURE.
  void LogIn(const Owner& owner, const std::string& mq_host = "", int mq_port = 0) {
    ASSERT_TRUE(ResetFolder());
    at_exit_ = std::make_unique<base::AtExitManager>();
    Profile* profile = Profile::GetInstance();
    profile->SetInt(profile_key::WUZO_AUTOLOGIN, 1);
    profile->SetInt64(profile_key::WUZO_USERID, owner.uid);
    profile->SetString(profile_key::WUZO_REALNAME, owner.real_name);
    ASSERT_TRUE(profile->SetProtectedString(profile_key::WUZO_TOKEN, UTF8ToWide(owner.token)));
    ASSERT_TRUE(
        profile->SetProtectedString(profile_key::WUZO_TOKEN_SECRET, UTF8ToWide(owner.secret)));
    profile->SetString(profile_key::WUZO_QUEUE_NAME, UTF8ToWide(owner.qname));
    if (!mq_host.empty()) profile->SetString(profile_key::WUZO_MQ_HOST, UTF8ToWide(mq_host));
    if (mq_port) profile->SetInt(profile_key::WUZO_MQ_PORT, mq_port);
    ASSERT_EQ(LoginService::LOGIN_RESTORED, LoginService::GetInstance()->login_state());
    ASSERT_EQ(owner.uid, LoginService::GetInstance()->user_id());
  }

  void TearDown() override { at_exit_.reset(); }

 public:
  // The stored state of (sender, id); 0 when there is no such row.
  static int StoredState(int64_t sender_id, const std::string& id) {
    sql::Statement statement(Profile::GetInstance()->GetMainDatabase()->GetUniqueStatement(
        "SELECT state FROM chat_message WHERE sender_id=? AND id=?"));
    statement.BindInt64(0, sender_id);
    statement.BindString(1, id);
    return statement.Step() ? statement.ColumnInt(0) : 0;
  }

  static int RowCount() {
    sql::Statement statement(Profile::GetInstance()->GetMainDatabase()->GetUniqueStatement(
        "SELECT count(*) FROM chat_message"));
    return statement.Step() ? statement.ColumnInt(0) : -1;
  }

 private:
  std::unique_ptr<base::AtExitManager> at_exit_;
};

}  // namespace msg_testing

#endif  // WUZO_MSG_MSG_TEST_SUPPORT_H_
