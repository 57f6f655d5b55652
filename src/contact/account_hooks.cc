/*
 * Hooks the contacts into account changes. A login succeeds only if the owner's card can be
 * fetched, and two kinds of reset clear the owner card and the contact sync state.
 */
#include "contact/account_hooks.h"

#include "client/account_hooks.h"
#include "contact/contact.h"
#include "contact/contact_manager.h"
#include "contact/my_namecard.h"

namespace contact {

namespace {

bool FetchOwnerCard() {
  ContactWithData card;
  return MyNamecard().GetCard(&card, true);
}

void ForgetOwnerCard() {
  MyNamecard().ClearCard();
}

void ResetContactSync() {
  ContactManager().ResetSyncState();
}

}  // namespace

void RegisterAccountHooks() {
  AccountHooks::AddLoginHook(&FetchOwnerCard);
  AccountHooks::AddResetHook(AccountHooks::kResetOwnerCard, &ForgetOwnerCard);
  AccountHooks::AddResetHook(AccountHooks::kResetContactSync, &ResetContactSync);
}

}  // namespace contact
