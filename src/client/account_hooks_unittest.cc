/*
 * Checks that reset hooks run by step, that repeated registrations are ignored, and that a
 * refusing login hook stops the run. Each hook records its name in Runs().
 */
#include "client/account_hooks.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

std::vector<std::string>& Runs() {
  static std::vector<std::string> runs;
  return runs;
}

void ResetFirst() { Runs().push_back("reset first"); }
void ResetSecond() { Runs().push_back("reset second"); }
bool LoginFirst() {
  Runs().push_back("login first");
  return true;
}
bool LoginRefusing() {
  Runs().push_back("login refusing");
  return false;
}
bool LoginLast() {
  Runs().push_back("login last");
  return true;
}

class AccountHooksTest : public testing::Test {
 protected:
  // The registry outlives each test, so it is cleared before and after to keep hooks from leaking
  // between tests.
  void SetUp() override {
    AccountHooks::ClearForTesting();
    Runs().clear();
  }
  void TearDown() override { AccountHooks::ClearForTesting(); }
};

// Start-up code may run more than once in a process: a hook registered again,
// at its step or another, still runs once, where it was first registered.
TEST_F(AccountHooksTest, AHookRegisteredAgainRunsOnce) {
  AccountHooks::AddResetHook(AccountHooks::kResetChats, &ResetFirst);
  AccountHooks::AddResetHook(AccountHooks::kResetOwnerCard, &ResetSecond);
  AccountHooks::AddResetHook(AccountHooks::kResetChats, &ResetFirst);
  AccountHooks::AddResetHook(AccountHooks::kResetMainDatabase, &ResetFirst);
  AccountHooks::AddLoginHook(&LoginFirst);
  AccountHooks::AddLoginHook(&LoginLast);
  AccountHooks::AddLoginHook(&LoginFirst);

  AccountHooks::RunResetHooks();
  EXPECT_TRUE(AccountHooks::RunLoginHooks());
  // ResetSecond's step kResetOwnerCard comes before kResetChats, so it runs first although it was
  // registered later.
  EXPECT_EQ(std::vector<std::string>({"reset second", "reset first", "login first", "login last"}),
            Runs());
}

TEST_F(AccountHooksTest, TheFirstRefusingLoginHookEndsTheRun) {
  AccountHooks::AddLoginHook(&LoginFirst);
  AccountHooks::AddLoginHook(&LoginRefusing);
  AccountHooks::AddLoginHook(&LoginLast);
  EXPECT_FALSE(AccountHooks::RunLoginHooks());
  // LoginLast is never called, so its name is absent.
  EXPECT_EQ(std::vector<std::string>({"login first", "login refusing"}), Runs());
}

}  // namespace
