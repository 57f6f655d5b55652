// The contacts' part in a change of account (client/account_hooks.h): a new
// login counts only once the owner's card was fetched, and an account reset
// forgets the previous owner's card and marks every contact as never
// uploaded, so that the new account's service receives them all.
#ifndef WUZO_CONTACT_ACCOUNT_HOOKS_H_
#define WUZO_CONTACT_ACCOUNT_HOOKS_H_

namespace contact {

// Registers the hooks; calling it again changes nothing.
void RegisterAccountHooks();

}  // namespace contact

#endif  // WUZO_CONTACT_ACCOUNT_HOOKS_H_
