// The shell's pages the message page opens from its top bar: the settings
// page and the account upgrade (the mobile number's registration). The shell
// holds those pages and registers them here when the program starts
// (shell::RegisterSubsystemHooks), so the screens never include the shell.
// UI thread only.
#ifndef WUZO_SCREENS_MSG_MESSAGE_PAGE_LINKS_H_
#define WUZO_SCREENS_MSG_MESSAGE_PAGE_LINKS_H_

#include <functional>

namespace views {
class View;
}

struct MessagePageLinks {
  // Each returns a new page the caller owns. A button whose page is not
  // registered does nothing.
  std::function<views::View*()> create_setting_page;
  std::function<views::View*()> create_upgrade_page;
};

// The links in use; empty until the shell registers its pages.
MessagePageLinks& CurrentMessagePageLinks();

#endif  // WUZO_SCREENS_MSG_MESSAGE_PAGE_LINKS_H_
