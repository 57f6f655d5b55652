// The feed's part in a change of account (client/account_hooks.h): an
// account reset first empties the feed and chat tables of the main
// database.
#ifndef WUZO_TWEET_ACCOUNT_HOOKS_H_
#define WUZO_TWEET_ACCOUNT_HOOKS_H_

// Registers the hook; calling it again changes nothing.
void RegisterFeedAccountHooks();

#endif  // WUZO_TWEET_ACCOUNT_HOOKS_H_
