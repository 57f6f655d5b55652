// A change of account with the program's own hooks: the login service wipes
// what the previous account left in the feed, the owner's card, the chats
// and the contacts, step by step, and keeps the owner's card of the new
// one; every mode of the program registers the hooks first.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "base/utf_string_conversions.h"
#include "client/account_hooks.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/my_namecard.h"
#include "fake_service/fake_service.h"
#include "gtest/gtest.h"
#include "shell/app_entry.h"
#include "shell/subsystem_hooks.h"
#include "testing/child_process.h"
#include "testing/client_setup.h"
#include "testing/login_accounts.h"
#include "testing/program_folder_test.h"

namespace {

using wuzo_testing::AccountA;
using wuzo_testing::AccountB;
using wuzo_testing::GuestAccount;

int64_t Count(sql::Connection* db, const char* sql) {
  sql::Statement statement(db->GetUniqueStatement(sql));
  return statement.Step() ? statement.ColumnInt64(0) : -1;
}

// What is left of the earlier account's local data (SeedEarlierAccount),
// part by part.
std::string EarlierData() {
  Profile* profile = Profile::GetInstance();
  sql::Connection* main = profile->GetMainDatabase();
  sql::Connection* contacts = profile->GetContactDatabase();
  auto kept = [](bool is_kept) { return std::string(is_kept ? "kept" : "gone"); };
  return "feed " + kept(Count(main, "SELECT COUNT(*) FROM tweet") == 1) +
         ", card " + kept(Count(main, "SELECT COUNT(*) FROM mynamecard_contact WHERE uid=999") == 1) +
         ", chat files " +
         kept(std::filesystem::exists(std::string(std::getenv("WUZO_PROGRAM_DIR")) +
                                      "/cache/picture.jpg")) +
         ", contacts synced " +
         kept(Count(contacts, "SELECT COUNT(*) FROM contact WHERE create_state=0") == 2);
}

// What the earlier account's data looked like after each step of a reset,
// seen by a hook of that step (one hook per step: a hook registers once).
std::vector<std::string>& StepsSeen() {
  static std::vector<std::string> seen;
  return seen;
}
template <AccountHooks::ResetStep step>
void LookAfter() {
  StepsSeen().push_back(EarlierData());
}
template <AccountHooks::ResetStep step>
void AddLook() {
  AccountHooks::AddResetHook(step, &LookAfter<step>);
}

class AccountChangeTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    service_ = wuzo_testing::StartLoginService();
    ASSERT_NE(nullptr, service_);
    at_exit_ = std::make_unique<base::AtExitManager>();
    wuzo_testing::ConfigureClient(wuzo_testing::kLoginConsumerKey, wuzo_testing::kLoginConsumerSecret,
                                  service_->ServerUrl(), "");
    shell::RegisterSubsystemHooks();
    StepsSeen().clear();
  }

  void TearDown() override {
    // The in-memory card lives as long as the process.
    contact::MyNamecard().ClearCard();
    AccountHooks::ClearForTesting();
    at_exit_.reset();
    service_->Stop();
    EXPECT_TRUE(service_->Problems().empty()) << service_->Problems().front();
  }

  // Local data of an earlier account of `mobile`: chats, a feed item, a
  // card, uploaded contacts and a cached file.
  static void SeedEarlierAccount(const std::string& mobile) {
    Profile* profile = Profile::GetInstance();
    profile->SetString(profile_key::WUZO_USERNAME, UTF8ToWide(mobile));
    sql::Connection* main = profile->GetMainDatabase();
    ASSERT_TRUE(main->Execute(
        "INSERT INTO chat_message (id, conversation_id) VALUES ('m1', '77');"
        "INSERT INTO chat_conversation DEFAULT VALUES;"
        "INSERT INTO tweet DEFAULT VALUES;"
        "INSERT INTO mynamecard_contact (uid, first_name) VALUES (999, 'old');"));
    ASSERT_TRUE(profile->GetContactDatabase()->Execute(
        "INSERT INTO contact (first_name, server_cid, server_mdate, create_state, "
        "update_state, delete_state) VALUES ('x', 5, 9, 0, 0, 0), ('y', 6, 9, 0, 1, 1)"));
    std::filesystem::create_directories(Folder() + "/cache");
    std::ofstream(Folder() + "/cache/picture.jpg") << "jpeg";
  }

  // Whether the earlier account's local data is all still there (true) or
  // all wiped (false); anything in between fails the test.
  static bool EarlierAccountKept() {
    sql::Connection* main = Profile::GetInstance()->GetMainDatabase();
    sql::Connection* contacts = Profile::GetInstance()->GetContactDatabase();
    bool kept = Count(main, "SELECT COUNT(*) FROM chat_message") == 1;
    EXPECT_EQ(kept, Count(main, "SELECT COUNT(*) FROM chat_conversation") == 1);
    EXPECT_EQ(kept ? "feed kept, card kept, chat files kept, contacts synced kept"
                   : "feed gone, card gone, chat files gone, contacts synced gone",
              EarlierData());
    EXPECT_EQ(kept ? 11 : 0, Count(contacts, "SELECT SUM(server_cid) FROM contact"));
    EXPECT_EQ(kept ? 18 : 0, Count(contacts, "SELECT SUM(server_mdate) FROM contact"));
    // Soft-deleted rows too become new on the phone.
    EXPECT_EQ(kept ? 0 : 2, Count(contacts,
                                  "SELECT COUNT(*) FROM contact WHERE create_state=1 AND "
                                  "update_state=0 AND delete_state=0"));
    return kept;
  }

  static int64_t CardUid() {
    return Count(Profile::GetInstance()->GetMainDatabase(),
                 "SELECT MAX(uid) FROM mynamecard_contact");
  }

  std::unique_ptr<fake_service::FakeService> service_;
  std::unique_ptr<base::AtExitManager> at_exit_;
};

TEST_F(AccountChangeTest, OnlyAnotherAccountWipesTheEarlierOne) {
  const struct {
    const char* name;
    const char* mobile;  // null: a guest account
    fake_service::Account account;
    bool kept;
  } cases[] = {
      {"same mobile", "13800000001", AccountA(), true},
      {"other mobile", "13900000002", AccountB(), false},
      {"guest account", nullptr, GuestAccount(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SeedEarlierAccount(AccountA().mobile);
    service_->SetReplies("register/exp.json",
                         {fake_service::Reply::Json(200, wuzo_testing::AccountJson(GuestAccount()))});
    LoginService* login = LoginService::GetInstance();
    std::u16string error;
    ASSERT_TRUE(c.mobile ? login->Login(UTF8ToWide(c.mobile), UTF8ToWide(c.account.password), &error)
                         : login->CreateGuestAccount(&error));
    EXPECT_EQ(c.kept, EarlierAccountKept());
    EXPECT_EQ(c.account.uid, CardUid());
    EXPECT_EQ(LoginService::LOGIN_ONLINE, login->login_state());
  }
}

// Hooks added after the program's run after them within their step: each
// sees what the program's hooks up to its step left.
TEST_F(AccountChangeTest, TheResetWipesStepByStep) {
  SeedEarlierAccount(AccountA().mobile);
  // Added in reverse: they run by step all the same.
  AddLook<AccountHooks::kResetContactSync>();
  AddLook<AccountHooks::kResetChats>();
  AddLook<AccountHooks::kResetOwnerCard>();
  AddLook<AccountHooks::kResetMainDatabase>();
  std::u16string error;
  ASSERT_TRUE(LoginService::GetInstance()->Login(UTF8ToWide(AccountB().mobile),
                                                 UTF8ToWide(AccountB().password), &error));
  EXPECT_EQ(std::vector<std::string>({
                "feed gone, card kept, chat files kept, contacts synced kept",
                "feed gone, card gone, chat files kept, contacts synced kept",
                "feed gone, card gone, chat files gone, contacts synced kept",
                "feed gone, card gone, chat files gone, contacts synced gone",
            }),
            StepsSeen());
}

TEST_F(AccountChangeTest, ALoginKeepsTheOwnersCardAndIsRefusedWithoutIt) {
  service_->SetReplies("user/show.json", {fake_service::Reply::Json(500, {{"error", "down"}})});
  LoginService* login = LoginService::GetInstance();
  std::u16string error;
  EXPECT_FALSE(login->Login(UTF8ToWide(AccountA().mobile), UTF8ToWide(AccountA().password), &error));
  EXPECT_EQ(LoginService::LOGOUT, login->login_state());
  sql::Connection* main = Profile::GetInstance()->GetMainDatabase();
  EXPECT_EQ(0, Count(main, "SELECT COUNT(*) FROM mynamecard_contact"));

  service_->SetReplies("user/show.json", {});
  ASSERT_TRUE(login->Login(UTF8ToWide(AccountA().mobile), UTF8ToWide(AccountA().password), &error));
  EXPECT_EQ(1001, CardUid());
  sql::Statement name(main->GetUniqueStatement("SELECT first_name FROM mynamecard_contact"));
  ASSERT_TRUE(name.Step());
  EXPECT_EQ("甲", name.ColumnString(0));
  EXPECT_EQ(1, Count(main, "SELECT COUNT(*) FROM mynamecard_data"));
  sql::Statement tel(main->GetUniqueStatement("SELECT value FROM mynamecard_data WHERE property=1"));
  ASSERT_TRUE(tel.Step());
  EXPECT_EQ("13800000001", tel.ColumnString(0));
}

// The program's entry in the mode of argv[1..]; 0 when, after it, the
// account hooks of every subsystem are registered.
WUZO_CHILD_MAIN(hooks_after_mode) {
  std::vector<std::u16string> args = {u"wuzo"};
  for (int i = 1; i < argc; ++i)
    args.push_back(UTF8ToWide(argv[i]));
  std::vector<const char16_t*> pointers;
  for (const std::u16string& arg : args)
    pointers.push_back(arg.c_str());
  shell::WuzoMain(static_cast<int>(pointers.size()), pointers.data());
  return AccountHooks::ResetHooks().size() == 4 && AccountHooks::LoginHooks().size() == 1 ? 0 : 1;
}

TEST_F(AccountChangeTest, EveryModeRegistersTheHooksFirst) {
  // Nothing answers there: a synchronisation ends at its first request.
  Profile::GetInstance()->SetString(profile_key::WUZO_SERVER_URL, u"http://127.0.0.1:1/");
  const std::vector<std::vector<std::string>> modes = {
      {"install"}, {"sync", "0"}, {"local_sync", "0"}, {"update"}};
  for (const std::vector<std::string>& mode : modes) {
    SCOPED_TRACE(mode[0]);
    EXPECT_EQ(0, wuzo_testing::RunChild("hooks_after_mode", mode,
                                        {{"WUZO_PROGRAM_DIR", Folder()}}));
  }
}

}  // namespace
