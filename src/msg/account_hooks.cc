/*
 * An account reset clears all chats through a new MsgManager's ClearAll.
 */
#include "msg/account_hooks.h"

#include "client/account_hooks.h"
#include "msg/msg_manager.h"

namespace {

void ClearChats() {
  MsgManager().ClearAll();
}

}  // namespace

void RegisterMessagingAccountHooks() {
  AccountHooks::AddResetHook(AccountHooks::kResetChats, &ClearChats);
}
