// Messaging's part in a change of account (client/account_hooks.h): an
// account reset empties the chat store and removes the chat files of the
// previous account.
#ifndef WUZO_MSG_ACCOUNT_HOOKS_H_
#define WUZO_MSG_ACCOUNT_HOOKS_H_

// Registers the hook; calling it again changes nothing.
void RegisterMessagingAccountHooks();

#endif  // WUZO_MSG_ACCOUNT_HOOKS_H_
