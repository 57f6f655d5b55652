// AccountHooks: what the subsystems above the client services do when the
// account changes. The login service runs these hooks without knowing who
// registered them, so the contacts, messaging and the feed include the
// client services and never the other way round.
//
// Each subsystem registers its own hooks when the program starts, in every
// mode and before anything logs in; a test registers those of the
// subsystems it holds, or hooks of its own.
//
// - Reset hooks wipe what the previous account left on the phone. The login
//   service runs them when another account takes over, after it has
//   forgotten the previous login and saved that. They run step by step in
//   the order of ResetStep, whatever the order in which they were
//   registered; within one step, in the order of registration.
// - Login hooks fetch what a new login must have before it counts (the
//   owner's card). The login service runs them, in the order of
//   registration, once the service has accepted a login and before it saves
//   it; the first that fails refuses the login and the rest do not run.
//
// Registering a hook that is already registered changes nothing, so start-up
// code may run more than once in a process. Thread safety: any thread may
// register or run; the hooks run on the running thread, outside the
// registry's lock, so a hook may use the registry itself.
#ifndef WUZO_CLIENT_ACCOUNT_HOOKS_H_
#define WUZO_CLIENT_ACCOUNT_HOOKS_H_

#include <vector>

class AccountHooks {
 public:
  // The steps of an account reset, in the order they run.
  enum ResetStep {
    kResetMainDatabase,  // the previous account's tables in the main database
    kResetOwnerCard,     // the owner's card
    kResetChats,         // the chat store and its files
    kResetContactSync,   // what the contacts know of the previous account's service
  };

  typedef void (*ResetHook)();
  // True when what the new login needs was fetched.
  typedef bool (*LoginHook)();

  AccountHooks() = delete;

  static void AddResetHook(ResetStep step, ResetHook hook);
  static void AddLoginHook(LoginHook hook);

  // The reset hooks in the order RunResetHooks runs them.
  static std::vector<ResetHook> ResetHooks();
  // The login hooks in the order RunLoginHooks runs them.
  static std::vector<LoginHook> LoginHooks();

  static void RunResetHooks();
  // True when every login hook succeeded (also when none is registered).
  static bool RunLoginHooks();

  // Forgets every hook, for a test that registers its own.
  static void ClearForTesting();
};

#endif  // WUZO_CLIENT_ACCOUNT_HOOKS_H_
