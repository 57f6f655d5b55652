// The account hooks of the contacts, messaging and the feed, which the login
// service runs when the account changes (client/account_hooks.h). The shell
// registers them at start-up with its own hooks (shell/subsystem_hooks.h);
// page tests, which run screens without the shell, register them here.
#ifndef WUZO_PAGE_KIT_SUBSYSTEM_ACCOUNT_HOOKS_H_
#define WUZO_PAGE_KIT_SUBSYSTEM_ACCOUNT_HOOKS_H_

namespace page_kit {

// Registers every subsystem's account hooks; calling it again changes
// nothing.
void RegisterSubsystemAccountHooks();

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_SUBSYSTEM_ACCOUNT_HOOKS_H_
