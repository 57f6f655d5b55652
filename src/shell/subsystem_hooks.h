// The hooks through which the layers below the shell reach it and the
// subsystems: the account hooks of the contacts, messaging and the feed,
// which the login service runs when the account changes
// (client/account_hooks.h), the shell's pages the screens open
// (screens/msg/message_page_links.h), and the layout elements the screens
// define (layout/custom_element.h).
#ifndef WUZO_SHELL_SUBSYSTEM_HOOKS_H_
#define WUZO_SHELL_SUBSYSTEM_HOOKS_H_

namespace shell {

// Registers every subsystem's hooks, the shell's pages and the screens'
// layout elements. The program calls it first in every mode; calling it
// again changes nothing.
void RegisterSubsystemHooks();

}  // namespace shell

#endif  // WUZO_SHELL_SUBSYSTEM_HOOKS_H_
