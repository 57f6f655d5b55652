#include "page_kit/subsystem_account_hooks.h"

#include "contact/account_hooks.h"
#include "msg/account_hooks.h"
#include "tweet/account_hooks.h"

namespace shell {

void RegisterSubsystemAccountHooks() {
  contact::RegisterAccountHooks();
  RegisterMessagingAccountHooks();
  RegisterFeedAccountHooks();
}

}  // namespace shell
