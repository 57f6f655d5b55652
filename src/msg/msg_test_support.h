// For the messaging tests: a phone's program folder with fresh databases,
// logged in (restored) as a given owner, with its singletons made for each
// test and deleted after it.
#ifndef WUZO_MSG_MSG_TEST_SUPPORT_H_
#define WUZO_MSG_MSG_TEST_SUPPORT_H_

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/string_number_conversions.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "fake_service/fake_service.h"
#include "fake_service/upload_store.h"
#include "gtest/gtest.h"
#include "testing/client_setup.h"
#include "platform/user/message.h"
#include "testing/program_folder_test.h"
#include "testing/test_time.h"

namespace msg_testing {

// Serves this (UI) thread's messages until `done` holds or `timeout_ms` of
// real time passed (by default a bound that grows on slow builds and busy
// machines); returns whether it holds.
inline bool RunUntil(const std::function<bool()>& done,
                     int timeout_ms = wuzo_testing::StretchedMs(20000)) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<int64_t>(left, 100)),
                                QS_ALLINPUT, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

struct Owner {
  int64_t uid = 100;
  std::string token = "owner-token";
  std::string secret = "owner-secret";
  std::string qname = "owner-queue";
  std::u16string real_name = u"Owner";
};

// The owner signed in as a broker identity (anything with a uid, token,
// secret and queue name), named `name`.
template <typename Identity>
Owner OwnerOf(const Identity& identity, const char16_t* name = u"Owner") {
  Owner owner;
  owner.uid = identity.uid;
  owner.token = identity.token;
  owner.secret = identity.secret;
  owner.qname = identity.qname;
  owner.real_name = name;
  return owner;
}

// Signs the phone of this process's program folder in as `owner` (a
// restored login, as after a restart); the broker is `mq_host`:`mq_port`
// when given. True when the login service took it.
inline bool SignIn(const Owner& owner, const std::string& mq_host, int mq_port) {
  Profile* profile = Profile::GetInstance();
  profile->SetInt(profile_key::WUZO_AUTOLOGIN, 1);
  profile->SetInt64(profile_key::WUZO_USERID, owner.uid);
  profile->SetString(profile_key::WUZO_REALNAME, owner.real_name);
  if (!profile->SetProtectedString(profile_key::WUZO_TOKEN, UTF8ToWide(owner.token)) ||
      !profile->SetProtectedString(profile_key::WUZO_TOKEN_SECRET, UTF8ToWide(owner.secret))) {
    return false;
  }
  profile->SetString(profile_key::WUZO_QUEUE_NAME, UTF8ToWide(owner.qname));
  if (!mq_host.empty()) profile->SetString(profile_key::WUZO_MQ_HOST, UTF8ToWide(mq_host));
  if (mq_port) profile->SetInt(profile_key::WUZO_MQ_PORT, mq_port);
  return LoginService::GetInstance()->login_state() == LoginService::LOGIN_RESTORED &&
         LoginService::GetInstance()->user_id() == owner.uid;
}

// Runs the current UI message loop `loop` until `done` holds (tested every
// few milliseconds) or `timeout_ms` of real time passed; returns whether it
// holds. Unlike RunUntil, the loop also serves the objects it watches (the
// ends of worker threads).
inline bool RunLoopUntil(base::MessageLoop* loop, const std::function<bool()>& done,
                         int timeout_ms = wuzo_testing::StretchedMs(20000)) {
  class Check : public base::Task {
   public:
    Check(base::MessageLoop* loop, const std::function<bool()>& done,
          std::chrono::steady_clock::time_point deadline)
        : loop_(loop), done_(done), deadline_(deadline) {}
    void Run() override {
      if (done_() || std::chrono::steady_clock::now() >= deadline_)
        loop_->Quit();
      else
        loop_->PostDelayedTask(FROM_HERE, new Check(loop_, done_, deadline_), 5);
    }

   private:
    base::MessageLoop* const loop_;
    const std::function<bool()>& done_;
    const std::chrono::steady_clock::time_point deadline_;
  };
  loop->PostTask(FROM_HERE, new Check(loop, done,
                                      std::chrono::steady_clock::now() +
                                          std::chrono::milliseconds(timeout_ms)));
  loop->Run();
  return done();
}

class LoggedInPhoneTest : public wuzo_testing::ProgramFolderTest {
 protected:
  // Call from SetUp with ASSERT_NO_FATAL_FAILURE.
  void LogIn(const Owner& owner, const std::string& mq_host = "", int mq_port = 0) {
    ASSERT_TRUE(ResetFolder());
    at_exit_ = std::make_unique<base::AtExitManager>();
    ASSERT_TRUE(SignIn(owner, mq_host, mq_port));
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

// A logged-in phone pointed at a fake service on loopback that knows the
// owner and takes uploads. The broker, unless a test gives one, is a port
// where nothing listens: the pump thread runs tasks, but publishes nothing.
class ServicePhoneTest : public LoggedInPhoneTest {
 public:
  // The consumer the phones sign with and the service checks.
  static constexpr char kConsumerKey[] = "5c1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c9";
  static constexpr char kConsumerSecret[] = "77ff11ee22dd33cc44bb55aa66997711";

 protected:
  // Call from SetUp with ASSERT_NO_FATAL_FAILURE.
  void LogInWithService(const Owner& owner, const std::string& mq_host = "127.0.0.1",
                        int mq_port = 1) {
    ASSERT_NO_FATAL_FAILURE(LogIn(owner, mq_host, mq_port));
    fake_service::FakeServiceOptions options;
    options.consumer_key = kConsumerKey;
    options.consumer_secret = kConsumerSecret;
    service_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(service_->Start());
    AddServiceAccount(owner);
    uploads_ = std::make_unique<fake_service::UploadStore>(service_.get());
    wuzo_testing::ConfigureClient(kConsumerKey, kConsumerSecret, service_->ServerUrl(), "");
  }

  // Makes the service know `owner` (its token signs requests).
  void AddServiceAccount(const Owner& owner) {
    fake_service::Account account;
    account.mobile = "1390000" + std::to_string(owner.uid % 10000);
    account.uid = owner.uid;
    account.token = owner.token;
    account.token_secret = owner.secret;
    account.qname = owner.qname;
    service_->AddAccount(account);
  }

  void TearDown() override {
    LoggedInPhoneTest::TearDown();
    if (!service_) return;
    service_->Stop();
    std::vector<std::string> problems = service_->Problems();
    EXPECT_TRUE(problems.empty()) << problems.front();
  }

  std::unique_ptr<fake_service::FakeService> service_;
  std::unique_ptr<fake_service::UploadStore> uploads_;
};

}  // namespace msg_testing

#endif  // WUZO_MSG_MSG_TEST_SUPPORT_H_
