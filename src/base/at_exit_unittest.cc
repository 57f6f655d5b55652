/*
 * Checks AtExitManager's last-in first-out order, callbacks registered during processing, dropping
 * without a manager, and that no lock is held while a callback runs. Every test shares g_order,
 * clearing it first, and the callbacks append to it.
 */
#include "base/at_exit.h"

#include <string>

#include "base/thread.h"
#include "gtest/gtest.h"

namespace {

std::string g_order;

void Append(void* text) { g_order += static_cast<const char*>(text); }

TEST(AtExitManagerTest, CallbacksRunLastInFirstOut) {
  g_order.clear();
  {
    base::AtExitManager manager;
    // The const_cast only satisfies the void* parameter; Append reads the literal and never writes
    // to it.
    base::AtExitManager::RegisterCallback(Append, const_cast<char*>("A"));
    base::AtExitManager::RegisterCallback(Append, const_cast<char*>("B"));
    base::AtExitManager::RegisterCallback(Append, const_cast<char*>("C"));
  }
  EXPECT_EQ("CBA", g_order);
}

void RegisterAnother(void*) {
  g_order += "R";
  base::AtExitManager::RegisterCallback(Append, const_cast<char*>("N"));
}

TEST(AtExitManagerTest, ACallbackRegisteredDuringProcessingRunsNext) {
  g_order.clear();
  base::AtExitManager manager;
  base::AtExitManager::RegisterCallback(Append, const_cast<char*>("A"));
  // RegisterAnother was pushed last, so it runs first, and the "N" it pushes is then on top, ahead
  // of "A".
  base::AtExitManager::RegisterCallback(RegisterAnother, nullptr);
  base::AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ("RNA", g_order);
  base::AtExitManager::ProcessCallbacksNow();  // nothing left, and the
  EXPECT_EQ("RNA", g_order);                   // destructor runs none again
}

TEST(AtExitManagerTest, WithoutAManagerCallbacksAreDropped) {
  g_order.clear();
  // Both calls find no manager and return; the later manager then starts with an empty stack.
  base::AtExitManager::RegisterCallback(Append, const_cast<char*>("X"));
  base::AtExitManager::ProcessCallbacksNow();
  {
    base::AtExitManager manager;
  }
  EXPECT_EQ("", g_order);
}

// A worker that registers a callback while the exit callbacks run, and a
// callback that joins it: the lock must not be held across the callback.
class RegisteringThread : public base::Thread {
 public:
  void ThreadMain() override {
    base::AtExitManager::RegisterCallback(Append, const_cast<char*>("W"));
  }
};

void JoinWorker(void* worker) {
  auto* thread = static_cast<RegisteringThread*>(worker);
  // Start then Join means the worker's "W" is pushed before "J" is appended, and the processing
  // loop pops it next, giving "JW".
  thread->Start();
  thread->Join();
  g_order += "J";
}

TEST(AtExitManagerTest, ACallbackMayJoinAThreadThatRegistersOne) {
  g_order.clear();
  RegisteringThread worker;
  {
    base::AtExitManager manager;
    base::AtExitManager::RegisterCallback(JoinWorker, &worker);
  }
  EXPECT_EQ("JW", g_order);
}

}  // namespace
