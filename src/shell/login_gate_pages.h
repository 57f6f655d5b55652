// The pages the main page's login gate opens, and the two calls it makes on
// the message page. This is the one place that names them: each page's own
// work replaces its default in login_gate_pages.cc. The login page and the
// complete-profile page are the shell's own, the message page is the message
// list (screens/msg/message_view.h), the sync page the contacts' synchronisation
// page (screens/contact/sync_view.h). UI thread only.
#ifndef WUZO_SHELL_LOGIN_GATE_PAGES_H_
#define WUZO_SHELL_LOGIN_GATE_PAGES_H_

#include <functional>

namespace views {
class View;
}

namespace shell {

struct LoginGatePages {
  // Each returns a new page the caller owns: the login page and the
  // complete-profile page are run modally on the main window's page stack,
  // the sync page is pushed on it.
  std::function<views::View*()> create_login_page;
  std::function<views::View*()> create_complete_profile_page;
  std::function<views::View*()> create_sync_page;
  // The message page, a child of the main page for its whole life.
  std::function<views::View*()> create_message_page;
  // Starts the import of the phone's contacts, once per process.
  std::function<void(views::View* message_page)> start_local_sync_once;
  // Loads the conversations, once after each login.
  std::function<void(views::View* message_page)> load_conversations;
};

// The pages in use, the defaults until a test sets others.
LoginGatePages& CurrentLoginGatePages();

}  // namespace shell

#endif  // WUZO_SHELL_LOGIN_GATE_PAGES_H_
