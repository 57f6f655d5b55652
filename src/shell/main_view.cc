/*
 * Builds the main page from the inline layout, shows the message page and keeps the contacts page
 * outside any view tree, and joins the UI idle loop when one exists. OnIdle is the login gate: a
 * pass may run the login page, then the complete-profile page, push the sync page for a new
 * account, and start the contacts' import and the conversations' load on the message page.
 * RunModal clears a guard flag while its nested modal loop runs, so that loop's idle passes leave
 * the gate at once.
 */
#include "shell/main_view.h"

#include <memory>

#include "base/logging.h"
#include "client/login_service.h"
#include "layout/config_parser.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "layout/tab_bar.h"
#include "screens/contact/contacts_view.h"
#include "shell/login_gate_pages.h"

namespace shell {

namespace {

const char16_t kLayout[] =
    u"<root><tabbar id=\"tab\" visible=\"false\" background=\"@bottom_bg\" font_size=\"10\">"
    u"<item id=\"system_message\"><icon>bottom_msg</icon><sel_icon>bottom_msg_click</sel_icon>"
    u"<sel_bg>bottom_bg</sel_bg></item></tabbar></root>";

}  // namespace

MainView::MainView() {
  layout::ConfigParser parser(this);
  // On a parse failure the constructor stops here: nothing joins the idle loop and both page
  // pointers stay null, so Layout does nothing.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  // idle_registered_ lets the destructor remove only a handler that was added.
  if (layout::IdleMessageLoop* loop = layout::IdleMessageLoop::current()) {
    loop->AddIdleHandler(this);
    idle_registered_ = true;
  }
  contacts_page_ = std::make_unique<contact::ContactsView>();
  message_page_ = CurrentLoginGatePages().create_message_page();
  AddChildView(message_page_);
  current_page_ = message_page_;
  tab_bar_ = static_cast<layout::TabBar*>(parser.GetViewById("tab"));
  if (tab_bar_)
    tab_bar_->SelectItem(u"system_message");
}

MainView::~MainView() {
  if (idle_registered_) {
    if (layout::IdleMessageLoop* loop = layout::IdleMessageLoop::current())
      loop->RemoveIdleHandler(this);
  }
}

void MainView::Layout() {
  if (!current_page_)
    return;
  const int page_height = height() - tab_bar_height_;
  // A message page that is not current sits one width to the right, off screen: at 240x320 with a
  // zero tab bar height it gets (240, 0, 240, 320).
  if (message_page_ && current_page_ != message_page_)
    message_page_->SetBounds(width(), 0, width(), page_height);
  current_page_->SetBounds(0, 0, width(), page_height);
  if (tab_bar_)
    tab_bar_->SetBounds(0, page_height, width(), tab_bar_height_);
}

void MainView::ButtonPressed(views::Button* /*sender*/, const views::Event& /*event*/) {}

bool MainView::RunModal(views::View* page, bool* guard) {
  // The token is taken before the run. If *alive is false afterwards, this page was closed during
  // the run, so the guard, a member of this page, is not written.
  const std::shared_ptr<const bool> alive = life_.token();
  *guard = false;
  layout::RunViewModal(layout::FindNavigationView(this), page);
  if (!*alive)
    return false;
  *guard = true;
  return true;
}

bool MainView::OnIdle() {
  // A false guard means a nested run of this gate is under way.
  if (!login_guard_ || !profile_guard_ || !load_guard_)
    return false;
  LoginService* login = LoginService::GetInstance();
  const LoginGatePages& pages = CurrentLoginGatePages();
  if (login->login_state() == LoginService::LOGOUT) {
    std::unique_ptr<views::View> login_page(pages.create_login_page());
    if (!RunModal(login_page.get(), &login_guard_))
      return false;
    if (login->user_status() == kStatusIncompleteProfile) {
      // Guarded too: the idle passes of its run would otherwise open the
      // same page again inside it, without end.
      std::unique_ptr<views::View> profile_page(pages.create_complete_profile_page());
      if (!RunModal(profile_page.get(), &profile_guard_))
        return false;
    }
    pages.start_local_sync_once(message_page_);
    if (login->user_status() == kStatusNewAccount) {
      if (layout::NavigationView* navigation = layout::FindNavigationView(this))
        navigation->PushView(pages.create_sync_page(), false);
    }
    pages.load_conversations(message_page_);
  }
  // Read again: the login page may have logged in, and a profile left
  // incomplete there is asked for once more.
  if (login->login_state() != LoginService::LOGOUT &&
      login->user_status() == kStatusIncompleteProfile) {
    // While the upgrade's busy bit is set, the pass ends here, without the page, the import or the
    // load.
    if (login->GetStateFlags() & LoginService::BUSY_ACCOUNT_REQUEST)
      return false;
    std::unique_ptr<views::View> profile_page(pages.create_complete_profile_page());
    if (!RunModal(profile_page.get(), &profile_guard_))
      return false;
  }
  if (login->login_state() == LoginService::LOGOUT)
    return false;
  // Held false during the import and the load, so any idle pass they cause does not enter the gate
  // again.
  load_guard_ = false;
  pages.start_local_sync_once(message_page_);
  pages.load_conversations(message_page_);
  load_guard_ = true;
  return false;
}

}  // namespace shell
