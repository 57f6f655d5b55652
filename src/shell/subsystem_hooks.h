// The hooks through which the services below the subsystems reach them: the
// account hooks of the contacts, messaging and the feed, which the login
// service runs when the account changes (client/account_hooks.h).
#ifndef WUZO_SHELL_SUBSYSTEM_HOOKS_H_
#define WUZO_SHELL_SUBSYSTEM_HOOKS_H_

namespace shell {

// Registers every subsystem's hooks. The program calls it first in every
// mode; calling it again changes nothing.
void RegisterSubsystemHooks();

}  // namespace shell

#endif  // WUZO_SHELL_SUBSYSTEM_HOOKS_H_
