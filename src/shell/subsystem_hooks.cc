/*
 * Wires the layers below the shell to it in one call: the page kit's account hooks, factories that
 * build a new settings or upgrade view on each call, and the dynamic message element.
 */
#include "shell/subsystem_hooks.h"

#include "screens/msg/message_page_links.h"
#include "page_kit/subsystem_account_hooks.h"
#include "screens/tweet/dynamic_message_view.h"
#include "shell/account_upgrade_views.h"
#include "shell/setting_view.h"

namespace shell {

void RegisterSubsystemHooks() {
  page_kit::RegisterSubsystemAccountHooks();
  MessagePageLinks& links = CurrentMessagePageLinks();
  links.create_setting_page = [] { return new SettingView; };
  links.create_upgrade_page = [] { return new RegisterMobileView; };
  RegisterDynamicMessageElement();
}

}  // namespace shell
