// For page tests that show their pages on the program's main window (the one
// synchronisations report to) instead of a plain window with a page stack:
// the child side of page_kit_testing::PageChild with the shell's hooks and the
// main window, full screen with its own status bar.
#ifndef WUZO_SHELL_MAIN_PAGE_CHILD_H_
#define WUZO_SHELL_MAIN_PAGE_CHILD_H_

#include <string>

#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "client/profile.h"
#include "shell/login_gate_pages.h"
#include "page_kit/page_test_child.h"
#include "shell/stage_windows.h"
#include "shell/subsystem_hooks.h"
#include "shell/wuzo_window.h"
#include "views/screen_metrics.h"
#include "views/window/client_view.h"

namespace shell_testing {

// The main page's login page in a page child: it ends its run as soon as it
// is shown, as a user who leaves it does, so a logout cannot hold the child
// in a login form nobody fills in.
class LeftLoginPage : public views::View {
 public:
  void ViewHierarchyChanged(bool is_add, views::View*, views::View* child) override {
    if (is_add && child == this)
      base::MessageLoop::current()->PostTask(FROM_HERE, new base::QuitTask);
  }
};

class MainPageChild : public page_kit_testing::PageChild {
 public:
  explicit MainPageChild(const std::string& server_url)
      : PageChild(server_url, &MakeMainWindow) {}

 private:
  static MainWindow MakeMainWindow() {
    // The shell's pages the screens open, as the program registers them.
    shell::RegisterSubsystemHooks();
    // The main page's gate neither waits on a login form nor starts the
    // phone contacts' import, which would hold the busy bit the pages
    // under test refuse on.
    shell::LoginGatePages& pages = shell::CurrentLoginGatePages();
    pages.create_login_page = [] { return new LeftLoginPage; };
    pages.start_local_sync_once = [](views::View*) {};
    shell::WuzoWindow* window = shell::CreateMainWindow();
    // Full screen with its own status bar, as the program shows it when
    // the profile says so; the message boxes follow the same setting.
    Profile::SetFullScreen(1);
    window->SetFullscreen(true);
    window->Show();
    views::SetCurrentTopWindow(window);
    MainWindow main;
    main.window = window;
    main.navigation =
        static_cast<shell::MainContentsView*>(window->GetClientView()->contents_view())
            ->navigation_view();
    return main;
  }
};

}  // namespace shell_testing

#endif  // WUZO_SHELL_MAIN_PAGE_CHILD_H_
