/*
 * Tests Thread's start, join and restart rules, that an unjoined Thread can be deleted, that an
 * exception in the body ends the process, and that ThreadLocalPointer values are kept per thread.
 */
#include "base/thread.h"

#include <stdexcept>

#include "base/thread_local.h"
#include "gtest/gtest.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"
#include "testing/test_time.h"

namespace {

// Long enough for any loaded machine; a wait this long has failed.
const DWORD kWaitLimitMs = static_cast<DWORD>(wuzo_testing::StretchedMs(30000));

class RecordingThread : public base::Thread {
 public:
  void ThreadMain() override { ran_on_ = GetCurrentThreadId(); }
  // Zero until the body runs; the test reads it after Join, which waits for the body to finish.
  DWORD ran_on_ = 0;
};

TEST(ThreadTest, StartRunsTheBodyOnAnotherThreadAndJoinClearsTheHandle) {
  RecordingThread thread;
  thread.Join();  // never started: returns at once
  ASSERT_TRUE(thread.Start());
  EXPECT_NE(nullptr, thread.thread_handle());
  thread.Join();
  EXPECT_EQ(nullptr, thread.thread_handle());
  EXPECT_NE(0u, thread.ran_on_);
  EXPECT_NE(GetCurrentThreadId(), thread.ran_on_);
  thread.Join();  // a second Join does nothing
}

class GatedThread : public base::Thread {
 public:
  // A manual-reset event that starts unset: the body blocks until the test sets it, and it stays
  // set for later runs.
  GatedThread() : gate_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~GatedThread() override { CloseHandle(gate_); }
  void ThreadMain() override {
    // A timed-out wait leaves runs_ unchanged, so the test fails instead of hanging.
    if (WaitForSingleObject(gate_, kWaitLimitMs) == WAIT_OBJECT_0) ++runs_;
  }
  HANDLE gate_;
  int runs_ = 0;
};

TEST(ThreadTest, SecondStartIsRefusedUntilJoined) {
  GatedThread thread;
  ASSERT_TRUE(thread.Start());
  HANDLE first = thread.thread_handle();
  // The first body is still blocked on the gate, so this refusal is checked against a live thread.
  EXPECT_FALSE(thread.Start());
  EXPECT_EQ(first, thread.thread_handle());
  SetEvent(thread.gate_);
  thread.Join();
  ASSERT_TRUE(thread.Start());
  thread.Join();
  EXPECT_EQ(2, thread.runs_);
}

TEST(ThreadTest, AThreadObjectDestroyedUnjoinedLeavesTheProcessRunning) {
  HANDLE handle;
  {
    GatedThread* thread = new GatedThread;
    SetEvent(thread->gate_);
    ASSERT_TRUE(thread->Start());
    // The duplicate lets the test wait on the thread after the object that holds the original
    // handle is gone.
    handle = platform::DuplicateObjectHandle(thread->thread_handle());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle, kWaitLimitMs));
    delete thread;  // neither joined nor its handle closed
  }
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle, 0));
  CloseHandle(handle);
}

class ThrowingThread : public base::Thread {
 public:
  void ThreadMain() override { throw std::runtime_error("boom"); }
};

TEST(ThreadDeathTest, AnExceptionInTheBodyStopsTheProcess) {
  EXPECT_DEATH(
      {
        ThrowingThread thread;
        thread.Start();
        thread.Join();
      },
      "exception catched in ThreadFunc");
}

class SlotThread : public base::Thread {
 public:
  explicit SlotThread(base::ThreadLocalPointer<int>* slot) : slot_(slot) {}
  void ThreadMain() override {
    before_ = slot_->Get();
    slot_->Set(&value_);
    after_ = slot_->Get();
  }
  base::ThreadLocalPointer<int>* slot_;
  int value_ = 0;
  // Starts non-null, so a null read proves the body saw an unset slot rather than never running.
  int* before_ = &value_;
  int* after_ = nullptr;
};

TEST(ThreadLocalPointerTest, EachThreadSeesItsOwnPointer) {
  base::ThreadLocalPointer<int> slot;
  int mine = 1;
  EXPECT_EQ(nullptr, slot.Get());
  slot.Set(&mine);
  SlotThread thread(&slot);
  thread.Start();
  thread.Join();
  // The new thread starts with a null value even though this thread set one.
  EXPECT_EQ(nullptr, thread.before_);
  EXPECT_EQ(&thread.value_, thread.after_);
  EXPECT_EQ(&mine, slot.Get());
}

}  // namespace
