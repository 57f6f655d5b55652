// The main window's first page: the program's tabs (only the message page is
// shown; the tab bar stays hidden) and the login gate. It also makes the
// contacts page, keeps it in no view tree (nothing shows it) and deletes it
// with itself. In every idle pass of the UI loop the gate checks the login:
// logged out, it runs the login page; a user whose profile is incomplete
// gets the complete-profile page; a new account gets the sync page; then the
// message page starts the import of the phone's contacts and loads its
// conversations. The pages come from login_gate_pages.h. UI thread only.
#ifndef WUZO_SHELL_MAIN_VIEW_H_
#define WUZO_SHELL_MAIN_VIEW_H_

#include <memory>

#include "layout/idle_message_loop.h"
#include "page_kit/account_page_util.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace contact {
class ContactsView;
}
namespace layout {
class TabBar;
}

namespace shell {

class MainView : public views::View, public views::ButtonListener, public layout::IdleHandler {
 public:
  // Registers the gate with the UI loop; the page must be made on it.
  MainView();
  ~MainView() override;

  // The visible page; null when the page's layout could not be built.
  views::View* message_page() const { return message_page_; }
  // The contacts page, in no view tree; null when the page's layout could
  // not be built.
  contact::ContactsView* contacts_page() const { return contacts_page_.get(); }

  // views::View:
  void Layout() override;

  // views::ButtonListener: the page's buttons do nothing.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

  // layout::IdleHandler: the login gate. Always false.
  bool OnIdle() override;

 private:
  // The user's profile status that asks for the complete-profile page, and
  // the one that asks for the sync page.
  static constexpr int kStatusIncompleteProfile = 1;
  static constexpr int kStatusNewAccount = 3;

  // Runs `page` (owned by the caller) modally on the main window's stack,
  // with `*guard` false meanwhile. False when the run closed this page.
  bool RunModal(views::View* page, bool* guard);

  int tab_bar_height_ = 0;
  // Each false while its part of the gate runs a nested loop, whose idle
  // passes must not enter the gate again.
  bool login_guard_ = true;
  bool profile_guard_ = true;
  bool load_guard_ = true;
  layout::TabBar* tab_bar_ = nullptr;
  views::View* current_page_ = nullptr;
  std::unique_ptr<contact::ContactsView> contacts_page_;
  views::View* message_page_ = nullptr;
  bool idle_registered_ = false;
  // A modal page's run may close the main window, and this page with it.
  page_kit::PageLife life_;
};

}  // namespace shell

#endif  // WUZO_SHELL_MAIN_VIEW_H_
