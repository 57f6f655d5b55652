/*
 * Keeps reset and login hooks in a process-wide registry guarded by one mutex. Adding a hook
 * inserts it under the lock. The getters copy the lists under the lock, and the run functions call
 * each hook from that copy, so a hook registered during a run waits for the next run.
 */
#include "client/account_hooks.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

struct Registry {
  std::mutex lock;
  // Kept sorted by step; a new hook goes after those of its step.
  std::vector<std::pair<AccountHooks::ResetStep, AccountHooks::ResetHook>> reset;
  std::vector<AccountHooks::LoginHook> login;
};

// Never deleted: hooks may still be run while the process ends.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void AccountHooks::AddResetHook(ResetStep step, ResetHook hook) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  auto& hooks = registry.reset;
  auto is_hook = [hook](const auto& entry) { return entry.second == hook; };
  // The duplicate check covers every step, so a hook registered again at another step keeps its
  // first place.
  if (std::any_of(hooks.begin(), hooks.end(), is_hook)) return;
  auto later_step = [step](const auto& entry) { return entry.first > step; };
  // Inserting before the first entry with a later step keeps the vector sorted and keeps the
  // step's earlier hooks first. Example: after a hook at kResetChats, one added at kResetOwnerCard
  // goes before it, because the chats step is later.
  hooks.insert(std::find_if(hooks.begin(), hooks.end(), later_step), {step, hook});
}

void AccountHooks::AddLoginHook(LoginHook hook) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  if (std::find(registry.login.begin(), registry.login.end(), hook) == registry.login.end())
    registry.login.push_back(hook);
}

std::vector<AccountHooks::ResetHook> AccountHooks::ResetHooks() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  std::vector<ResetHook> hooks;
  for (const auto& entry : registry.reset)
    hooks.push_back(entry.second);
  return hooks;
}

std::vector<AccountHooks::LoginHook> AccountHooks::LoginHooks() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  return registry.login;
}

void AccountHooks::RunResetHooks() {
  for (ResetHook hook : ResetHooks())
    hook();
}

bool AccountHooks::RunLoginHooks() {
  for (LoginHook hook : LoginHooks()) {
    if (!hook()) return false;
  }
  return true;
}

void AccountHooks::ClearForTesting() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  registry.reset.clear();
  registry.login.clear();
}
