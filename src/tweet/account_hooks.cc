/*
 * Registers the feed's reset hook: when the main database is reset, the local wrapper empties the
 * main database through ClearMainDatabase.
 */
#include "tweet/account_hooks.h"

#include "client/account_hooks.h"
#include "tweet/tweet_image_store.h"

namespace {

void ClearMainDatabaseTables() {
  ClearMainDatabase();
}

}  // namespace

void RegisterFeedAccountHooks() {
  AccountHooks::AddResetHook(AccountHooks::kResetMainDatabase, &ClearMainDatabaseTables);
}
