/*
 * Registers the account hooks of the contacts, messaging and the feed, in that order, by calling
 * each one's own registration function.
 */
#include "page_kit/subsystem_account_hooks.h"

#include "contact/account_hooks.h"
#include "msg/account_hooks.h"
#include "tweet/account_hooks.h"

namespace page_kit {

void RegisterSubsystemAccountHooks() {
  contact::RegisterAccountHooks();
  RegisterMessagingAccountHooks();
  RegisterFeedAccountHooks();
}

}  // namespace page_kit
