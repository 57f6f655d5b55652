// The main page's login gate, in a process of its own: logged out, every
// idle pass runs the login page once (the nested run's own idle passes do
// not open a second one), then starts the contacts' import and the
// conversations' load; an account with an incomplete profile (status 1)
// gets the complete-profile page on every pass unless the account upgrade
// is busy (bit 16); a new account (status 3) gets the sync page after its
// login. The main page also holds the contacts page, shown nowhere, for its
// own life.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact_list_model.h"
#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "gtest/gtest.h"
#include "layout/idle_message_loop.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "layout/suffix_list_view.h"
#include "screens/contact/contacts_view.h"
#include "shell/main_view.h"
#include "shell/login_gate_pages.h"
#include "shell/stage_windows.h"
#include "shell/wuzo_window.h"
#include "testing/child_process.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"
#include "views/view.h"
#include "views/window/client_view.h"

namespace shell {
namespace {

std::vector<std::string> g_calls;

class QuitTask : public base::Task {
 public:
  void Run() override { base::MessageLoop::current()->Quit(); }
};

// A login page the user leaves without logging in. The run it is shown in
// goes through idle passes before it ends.
class LeftLoginPage : public views::View {
 public:
  LeftLoginPage() { g_calls.push_back("login page"); }
  void ViewHierarchyChanged(bool is_add, views::View*, views::View* child) override {
    if (is_add && child == this)
      base::MessageLoop::current()->PostTask(FROM_HERE, new QuitTask);
  }
};

// Exit codes name the failed step.
WUZO_CHILD_MAIN(login_gate_logged_out) {
  EnsureResourceBundleForTesting();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  LoginGatePages& pages = CurrentLoginGatePages();
  pages.create_login_page = [] { return new LeftLoginPage; };
  pages.create_complete_profile_page = [] {
    g_calls.push_back("profile page");
    return new views::View;
  };
  pages.create_sync_page = [] {
    g_calls.push_back("sync page");
    return new views::View;
  };
  pages.start_local_sync_once = [](views::View*) { g_calls.push_back("local sync"); };
  pages.load_conversations = [](views::View*) { g_calls.push_back("load"); };
  if (LoginService::GetInstance()->login_state() != LoginService::LOGOUT)
    return 10;

  WuzoWindow* window = CreateMainWindow();
  window->Show();
  const std::vector<std::string> one_pass = {"login page", "local sync", "load"};
  loop.DoIdleWork();
  if (g_calls != one_pass)
    return 11;
  // Left without a login: the next pass shows the login page again.
  loop.DoIdleWork();
  std::vector<std::string> two_passes = one_pass;
  two_passes.insert(two_passes.end(), one_pass.begin(), one_pass.end());
  if (g_calls != two_passes)
    return 12;
  // The page left the stack with its run: only the main page is on it.
  layout::NavigationView* stack = layout::FindNavigationView(window->GetClientView());
  if (!stack)
    return 13;
  if (stack->GetChildViewCount() != 1)
    return 20 + stack->GetChildViewCount();
  window->CloseNow();
  return 0;
}

// One start of the main window: the account as the gate finds it, or as the
// login page leaves it, and what the gate does in two idle passes.
struct GateCase {
  const char* name;
  bool logged_in;     // a saved login at the start; else the login page logs in
  int status;         // the account's status
  bool upgrade_busy;  // busy bit 16 (an account upgrade runs) while the passes run
  std::vector<std::string> first_pass;
  std::vector<std::string> second_pass;
};

const GateCase kGateCases[] = {
    {"incomplete profile", true, 1, false,
     {"profile page", "local sync", "load"},
     {"profile page", "local sync", "load"}},
    {"incomplete profile while upgrading", true, 1, true, {}, {}},
    {"registered", true, 3, false, {"local sync", "load"}, {"local sync", "load"}},
    {"guest", true, 0, false, {"local sync", "load"}, {"local sync", "load"}},
    // The page left without completing the profile comes again in the
    // same pass, now for a logged-in account.
    {"logs in with an incomplete profile", false, 1, false,
     {"login page", "profile page", "local sync", "load", "profile page", "local sync", "load"},
     {"profile page", "local sync", "load"}},
    // The upgrade's busy bit holds back only the page of a logged-in account,
    // and the rest of that pass.
    {"logs in with an incomplete profile while upgrading", false, 1, true,
     {"login page", "profile page", "local sync", "load"},
     {}},
    {"logs in as a new account", false, 3, false,
     {"login page", "local sync", "sync page", "load", "local sync", "load"},
     {"local sync", "load"}},
};

// A page that ends the run it is shown in at once, as a user who leaves it.
class LeftPage : public views::View {
 public:
  explicit LeftPage(std::function<void()> shown) : shown_(std::move(shown)) {}
  void ViewHierarchyChanged(bool is_add, views::View*, views::View* child) override {
    if (!is_add || child != this) return;
    if (shown_) shown_();
    base::MessageLoop::current()->PostTask(FROM_HERE, new QuitTask);
  }

 private:
  std::function<void()> shown_;
};

// argv[1]: the index of the case in kGateCases. Exit codes name the failed
// step.
WUZO_CHILD_MAIN(login_gate_case) {
  if (argc != 2) return 2;
  const GateCase& c = kGateCases[std::atoi(argv[1])];
  EnsureResourceBundleForTesting();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  // The account as a login leaves it in the settings; the service reads it.
  auto save_account = [&c] {
    wuzo_testing::SaveLogin(u"token", u"secret");
    Profile::GetInstance()->SetInt64(profile_key::WUZO_USER_STATUS, c.status);
  };
  if (c.logged_in) save_account();
  LoginService* service = LoginService::GetInstance();
  if ((service->login_state() == LoginService::LOGOUT) == c.logged_in) return 10;
  LoginGatePages& pages = CurrentLoginGatePages();
  pages.create_message_page = [] { return new views::View; };
  pages.create_login_page = [&save_account] {
    g_calls.push_back("login page");
    return new LeftPage([&save_account] {
      save_account();
      LoginService::GetInstance()->Load();
    });
  };
  pages.create_complete_profile_page = [] {
    g_calls.push_back("profile page");
    return new LeftPage(nullptr);
  };
  pages.create_sync_page = [] {
    g_calls.push_back("sync page");
    return new views::View;
  };
  pages.start_local_sync_once = [](views::View*) { g_calls.push_back("local sync"); };
  pages.load_conversations = [](views::View*) { g_calls.push_back("load"); };
  if (c.upgrade_busy) service->SetStateFlag(LoginService::BUSY_ACCOUNT_REQUEST, true);

  WuzoWindow* window = CreateMainWindow();
  window->Show();
  for (const auto* pass : {&c.first_pass, &c.second_pass}) {
    g_calls.clear();
    loop.DoIdleWork();
    if (g_calls != *pass) {
      for (const std::string& call : g_calls) fprintf(stderr, "%s: %s\n", c.name, call.c_str());
      return pass == &c.first_pass ? 11 : 12;
    }
  }
  if (service->login_state() == LoginService::LOGOUT) return 13;
  window->CloseNow();
  return 0;
}

// The contacts page of the program's own main window: made with the main
// page, listing the phone's contacts (the three the test put there, in
// name order), in no view tree, and gone with the main page (its list's
// search session closed). Exit codes name the failed step.
WUZO_CHILD_MAIN(main_page_contacts) {
  EnsureResourceBundleForTesting();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  WuzoWindow* window = CreateMainWindow();
  window->Show();
  layout::NavigationView* stack = layout::FindNavigationView(window->GetClientView());
  if (!stack || stack->GetChildViewCount() != 1)
    return 10;
  auto* main_page = dynamic_cast<MainView*>(stack->GetChildViewAt(0));
  if (!main_page)
    return 11;
  contact::ContactsView* contacts = main_page->contacts_page();
  if (!contacts || !contacts->list() || !contacts->list()->model())
    return 12;
  if (contacts->GetParent() || contacts->GetWidget())
    return 13;
  layout::ListModel* model = contacts->list()->model();
  std::vector<layout::ContactListItem> rows;
  model->GetItems(0, model->GetCount(), &rows);
  std::u16string names;
  for (const layout::ContactListItem& row : rows)
    names += row.display_name + u" ";
  if (names != u"李四 王五 张三 ")
    return 14;
  const int session = static_cast<contact::ContactListModel*>(model)->session_id();
  if (session <= 0 || contact::ContactManager().GetSearchResultCount(session) != 3)
    return 15;
  window->CloseNow();
  if (contact::ContactManager().GetSearchResultCount(session) != 0)
    return 16;
  return 0;
}

class LoginGateTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override { ASSERT_TRUE(ResetFolder()); }
};

TEST_F(LoginGateTest, LoggedOutEveryIdlePassRunsTheLoginPageOnceThenTheImportAndTheLoad) {
  EXPECT_EQ(0, wuzo_testing::RunChild("login_gate_logged_out", {}));
}

TEST_F(LoginGateTest, TheAccountsStatusAndTheUpgradesBusyBitChooseThePages) {
  for (size_t i = 0; i < sizeof(kGateCases) / sizeof(kGateCases[0]); ++i) {
    SCOPED_TRACE(kGateCases[i].name);
    ASSERT_TRUE(ResetFolder());
    EXPECT_EQ(0, wuzo_testing::RunChild("login_gate_case", {std::to_string(i)}));
  }
}

using MainPageTest = LoginGateTest;

TEST_F(MainPageTest, HoldsTheContactsPageShownNowhereForItsOwnLife) {
  for (const auto& [last, first, mobile] :
       {std::tuple{u"张", u"三", u"13800000003"}, std::tuple{u"李", u"四", u"13912345678"},
        std::tuple{u"王", u"五", u"13700000005"}}) {
    ContactWithData contact = contact_testing::Person(last, first, mobile);
    ASSERT_GT(contact::ContactManagerSqlite(false, true).AddContact(&contact), 0);
  }
  EXPECT_EQ(0, wuzo_testing::RunChild("main_page_contacts", {}));
}

}  // namespace
}  // namespace shell
