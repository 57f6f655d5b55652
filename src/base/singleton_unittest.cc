/*
 * Races twelve threads released by one event. Each must get the same Singleton or LazyInstance,
 * built once and deleted when its AtExitManager is destroyed. Also checks that a failed allocation
 * returns null and is retried. An instance made with no manager is never deleted.
 */
#include "base/singleton.h"

#include <atomic>
#include <vector>

#include "base/at_exit.h"
#include "base/lazy_instance.h"
#include "base/thread.h"
#include "gtest/gtest.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/wait.h"
#include "testing/test_time.h"

namespace {

// Long enough for any loaded machine; a wait this long has failed.
const DWORD kWaitLimitMs = static_cast<DWORD>(wuzo_testing::StretchedMs(30000));

// Atomic, because the asking threads run concurrently.
std::atomic<int> g_constructed{0};
std::atomic<int> g_destroyed{0};

class Counted {
 public:
  static Counted* GetInstance() { return base::Singleton<Counted>::get(); }
  int value = 7;

 private:
  friend struct base::DefaultSingletonTraits<Counted>;
  // Private; the befriended default traits construct it.
  Counted() {
    ++g_constructed;
    // Widen the window in which others find the slot being created.
    for (int i = 0; i < 1000; ++i) base::PlatformThread::YieldCurrentThread();
  }
  ~Counted() { ++g_destroyed; }
};

// Threads that wait at a gate, then all ask at once.
template <typename Ask>
class Asker : public base::Thread {
 public:
  Asker(HANDLE gate, Ask ask) : gate_(gate), ask_(ask) {}
  void ThreadMain() override {
    // If the wait times out or fails, seen_ stays null and the thread never asks.
    if (WaitForSingleObject(gate_, kWaitLimitMs) == WAIT_OBJECT_0) seen_ = ask_();
  }
  HANDLE gate_;
  Ask ask_;
  void* seen_ = nullptr;
};

template <typename Ask>
std::vector<void*> AskAtOnce(int count, Ask ask) {
  // Manual-reset and initially unsignaled, so one SetEvent releases every waiting thread.
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<std::unique_ptr<Asker<Ask>>> threads;
  for (int i = 0; i < count; ++i) {
    threads.push_back(std::make_unique<Asker<Ask>>(gate, ask));
    threads.back()->Start();
  }
  // All threads are started before the gate opens, so their calls overlap.
  SetEvent(gate);
  std::vector<void*> seen;
  for (auto& thread : threads) {
    thread->Join();
    seen.push_back(thread->seen_);
  }
  CloseHandle(gate);
  return seen;
}

TEST(SingletonTest, RacingThreadsConstructOneInstanceDeletedAtExit) {
  g_constructed = 0;
  g_destroyed = 0;
  {
    base::AtExitManager manager;
    std::vector<void*> seen = AskAtOnce(12, [] { return static_cast<void*>(Counted::GetInstance()); });
    EXPECT_EQ(1, g_constructed.load());
    for (void* instance : seen) EXPECT_EQ(seen[0], instance);
    // A later call finds the published instance on the fast path.
    EXPECT_EQ(7, Counted::GetInstance()->value);
    EXPECT_EQ(0, g_destroyed.load());
  }
  // The manager's destruction ran the exit callback, which emptied the slot and deleted the
  // instance.
  EXPECT_EQ(1, g_destroyed.load());
  // Asked again with no manager: created anew and never deleted.
  Counted* late = Counted::GetInstance();
  // The slot was reset to 0, so this call constructs again, with no manager to register with.
  ASSERT_NE(nullptr, late);
  EXPECT_EQ(2, g_constructed.load());
  { base::AtExitManager manager; }
  // This manager holds no callback for the late instance, so it is not deleted.
  EXPECT_EQ(1, g_destroyed.load());
}

struct FailingTraits {
  static int* New() { return fail ? nullptr : new int(3); }
  static void Delete(int* value) { delete value; }
  static bool fail;
};
bool FailingTraits::fail = true;

TEST(SingletonTest, AFailedAllocationReturnsNullAndIsRetried) {
  base::AtExitManager manager;
  // The parentheses stop the template's comma from splitting the macro's arguments. The failed New
  // puts the slot back to 0.
  EXPECT_EQ(nullptr, (base::Singleton<int, FailingTraits>::get()));
  FailingTraits::fail = false;
  // With the slot back at 0, this call creates the instance.
  int* value = base::Singleton<int, FailingTraits>::get();
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(3, *value);
}

std::atomic<int> g_lazy_constructed{0};
std::atomic<int> g_lazy_destroyed{0};

struct LazyThing {
  LazyThing() {
    ++g_lazy_constructed;
    for (int i = 0; i < 1000; ++i) base::PlatformThread::YieldCurrentThread();
  }
  ~LazyThing() { ++g_lazy_destroyed; }
  int value = 11;
};

base::LazyInstance<LazyThing> g_lazy_thing;

TEST(LazyInstanceTest, RacingThreadsCreateOnceAndExitDestroysAndResets) {
  {
    base::AtExitManager manager;
    // The same race as above, through LazyInstance::Pointer.
    std::vector<void*> seen = AskAtOnce(12, [] { return static_cast<void*>(g_lazy_thing.Pointer()); });
    EXPECT_EQ(1, g_lazy_constructed.load());
    for (void* instance : seen) EXPECT_EQ(seen[0], instance);
    EXPECT_EQ(11, g_lazy_thing.Get().value);
  }
  EXPECT_EQ(1, g_lazy_destroyed.load());
  base::AtExitManager manager;
  EXPECT_EQ(11, g_lazy_thing.Get().value);  // created again after the reset
  EXPECT_EQ(2, g_lazy_constructed.load());
}

}  // namespace
