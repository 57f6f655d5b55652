// The main page's login gate, in a process of its own: logged out, every
// idle pass runs the login page once (the nested run's own idle passes do
// not open a second one), then starts the contacts' import and the
// conversations' load.
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "client/login_service.h"
#include "gtest/gtest.h"
#include "layout/idle_message_loop.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "shell/login_gate_pages.h"
#include "shell/stage_windows.h"
#include "shell/wuzo_window.h"
#include "testing/child_process.h"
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

class LoginGateTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override { ASSERT_TRUE(ResetFolder()); }
};

TEST_F(LoginGateTest, LoggedOutEveryIdlePassRunsTheLoginPageOnceThenTheImportAndTheLoad) {
  EXPECT_EQ(0, wuzo_testing::RunChild("login_gate_logged_out", {}));
}

}  // namespace
}  // namespace shell
