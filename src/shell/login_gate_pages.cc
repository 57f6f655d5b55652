/*
 * Fills the login gate's page factories and message-page calls with the shell's own views, behind
 * one shared instance that callers may change.
 */
#include "shell/login_gate_pages.h"

#include "screens/contact/sync_view.h"
#include "screens/msg/message_view.h"
#include "shell/account_upgrade_views.h"
#include "shell/login_view.h"
#include "views/view.h"

namespace shell {

namespace {

LoginGatePages DefaultPages() {
  LoginGatePages pages;
  pages.create_login_page = [] { return new LoginView; };
  pages.create_complete_profile_page = [] { return new CompleteProfileView; };
  pages.create_sync_page = [] { return new contact::SyncView; };
  pages.create_message_page = [] { return new MessageView; };
  // The page must be one made by create_message_page, since it is cast to MessageView unchecked.
  pages.start_local_sync_once = [](views::View* page) {
    static_cast<MessageView*>(page)->StartLocalSyncOnce();
  };
  pages.load_conversations = [](views::View* page) {
    static_cast<MessageView*>(page)->LoadConversations();
  };
  return pages;
}

}  // namespace

LoginGatePages& CurrentLoginGatePages() {
  // Built on the first call and never deleted, so the reference stays valid for the whole process
  // and members reassigned through it stay in effect for later callers.
  static LoginGatePages* pages = new LoginGatePages(DefaultPages());
  return *pages;
}

}  // namespace shell
