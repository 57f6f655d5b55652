/*
 * Tests the waiting functions and the virtual clock: the results of any-waits and wait-alls,
 * argument limits, abandoned mutexes, the extra condition, and how virtual time moves only when no
 * known thread can run. VirtualWaitTest switches the virtual clock on with virtual now at 1000 ms
 * before each test and back to the real clock afterwards, so every expected time in its tests is
 * 1000 plus the waits.
 */
#include "platform/kernel/wait.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/event.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/thread_test_util.h"
#include "platform/user/message.h"

namespace {

TEST(WaitTest, WaitAnyReportsTheLowestSignalledIndex) {
  HANDLE events[3];
  for (HANDLE& event : events) event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetEvent(events[2]);
  SetEvent(events[1]);
  // The events are auto-reset, so each wait takes only the lowest set one: index 1 first, then
  // index 2, then nothing is left.
  EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(3, events, FALSE, 0));
  EXPECT_EQ(WAIT_OBJECT_0 + 2, WaitForMultipleObjects(3, events, FALSE, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(3, events, FALSE, 0));
  for (HANDLE event : events) CloseHandle(event);
}

TEST(WaitTest, WaitAllTakesAllObjectsOrNone) {
  HANDLE events[2];
  for (HANDLE& event : events) event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetEvent(events[0]);
  // With only event 0 set, the wait-all takes nothing, which the next single wait confirms.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, events, TRUE, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(events[0], 0));  // not taken above
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, events, TRUE, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, events, FALSE, 0));
  for (HANDLE event : events) CloseHandle(event);
}

TEST(WaitTest, BadArgumentsFail) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE handles[MAXIMUM_WAIT_OBJECTS + 1];
  for (HANDLE& h : handles) h = event;
  struct Case {
    DWORD count;
    const HANDLE* handles;
    DWORD error;
  } cases[] = {
      {0, handles, ERROR_INVALID_PARAMETER},
      {MAXIMUM_WAIT_OBJECTS + 1, handles, ERROR_INVALID_PARAMETER},
      {1, nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(c.count, c.handles, FALSE, 0));
    EXPECT_EQ(c.error, GetLastError());
  }
  // 0x7777 is not a handle the layer gave out, so the lookup fails and sets ERROR_INVALID_HANDLE.
  HANDLE with_bad[2] = {event, reinterpret_cast<HANDLE>(0x7777)};
  EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(2, with_bad, FALSE, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  CloseHandle(event);
}

// The last handle of the largest wait is waited on too; one handle more is
// refused. The message-aware wait keeps one place for the input queue.
TEST(WaitTest, TheMostHandlesAreWaitedOnAndOneMoreIsRefused) {
  std::vector<HANDLE> events(MAXIMUM_WAIT_OBJECTS + 1);
  // Manual-reset events stay set across repeated waits and are reset after each case so the next
  // case starts idle.
  for (HANDLE& event : events) event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const struct {
    const char* name;
    DWORD most;
    std::function<DWORD(DWORD, const HANDLE*)> wait;
  } cases[] = {
      {"WaitForMultipleObjects", MAXIMUM_WAIT_OBJECTS,
       [](DWORD count, const HANDLE* handles) {
         return WaitForMultipleObjects(count, handles, FALSE, 0);
       }},
      {"MsgWaitForMultipleObjectsEx", MAXIMUM_WAIT_OBJECTS - 1,
       [](DWORD count, const HANDLE* handles) {
         return MsgWaitForMultipleObjectsEx(count, handles, 0, QS_ALLINPUT, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WAIT_TIMEOUT, c.wait(c.most, events.data()));
    SetEvent(events[c.most - 1]);
    EXPECT_EQ(WAIT_OBJECT_0 + c.most - 1, c.wait(c.most, events.data()));
    SetLastError(0);
    EXPECT_EQ(WAIT_FAILED, c.wait(c.most + 1, events.data()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    ResetEvent(events[c.most - 1]);
  }
  for (HANDLE event : events) CloseHandle(event);
}

// Mutexes that a thread took and ended without releasing.
std::vector<HANDLE> AbandonedMutexes(int count) {
  std::vector<HANDLE> mutexes(count);
  for (HANDLE& mutex : mutexes) mutex = CreateMutexW(nullptr, FALSE, nullptr);
  // The thread takes each mutex and ends while still owning them, which abandons them.
  platform::RunThreadToEnd(
      [](LPVOID p) -> DWORD {
        for (HANDLE mutex : *static_cast<std::vector<HANDLE>*>(p))
          WaitForSingleObject(mutex, INFINITE);
        return 0;
      },
      &mutexes);
  return mutexes;
}

// An abandoned mutex is named by its own index; a wait for all names the
// first abandoned one and still takes every object.
TEST(WaitTest, WaitResultsNameTheAbandonedMutex) {
  HANDLE idle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE set = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  std::vector<HANDLE> abandoned = AbandonedMutexes(2);
  // The same handle may appear twice in an any-wait.
  HANDLE any[3] = {idle, idle, abandoned[0]};
  EXPECT_EQ(WAIT_ABANDONED_0 + 2, WaitForMultipleObjects(3, any, FALSE, 0));
  // The wait took ownership, so the mutex must be released before a fresh wait. The second wait
  // now sees it as only signalled.
  EXPECT_TRUE(ReleaseMutex(abandoned[0]));
  EXPECT_EQ(WAIT_OBJECT_0 + 2, WaitForMultipleObjects(3, any, FALSE, 0));  // no longer abandoned
  EXPECT_TRUE(ReleaseMutex(abandoned[0]));
  for (HANDLE mutex : abandoned) CloseHandle(mutex);

  abandoned = AbandonedMutexes(2);
  HANDLE all[3] = {set, abandoned[0], abandoned[1]};
  EXPECT_EQ(WAIT_ABANDONED_0 + 1, WaitForMultipleObjects(3, all, TRUE, 0));
  // Both were taken, and neither is abandoned any more.
  for (HANDLE mutex : abandoned) {
    // Each mutex is now owned twice, once by the wait-all and once here, so two releases succeed
    // and the third fails.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);
  }
  CloseHandle(idle);
  CloseHandle(set);
}

TEST(WaitTest, ExtraConditionIsTestedAfterTheObjects) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto object = platform::LookupHandle(event);
  platform::KernelObject* objects[1] = {object.get()};
  bool flag = true;
  std::function<bool()> extra = [&flag] { return flag; };
  // The event is unset and `flag` is true, so the result is index 1, which is the object count.
  EXPECT_EQ(WAIT_OBJECT_0 + 1, platform::WaitForObjects(objects, 1, false, 0, extra));
  SetEvent(event);
  EXPECT_EQ(WAIT_OBJECT_0, platform::WaitForObjects(objects, 1, false, 0, extra));
  CloseHandle(event);
}

TEST(WaitTest, ExtraConditionChangedByAnotherThreadWakesTheWait) {
  // Static because the thread function is a captureless lambda. The flag is changed under the wait
  // lock and followed by a notify, as WaitLocked requires.
  static bool flag = false;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        std::lock_guard<std::mutex> hold(platform::WaitLock());
        flag = true;
        platform::NotifyWaitersLocked();
        return 0;
      },
      nullptr, 0, nullptr);
  std::function<bool()> extra = [] { return flag; };
  EXPECT_EQ(WAIT_OBJECT_0, platform::WaitForObjects(nullptr, 0, false, INFINITE, extra));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

class VirtualWaitTest : public testing::Test {
 protected:
  void SetUp() override { platform::UseVirtualClock(1000, FILETIME{0, 0x01d00000}); }
  void TearDown() override { platform::UseRealClock(); }
};

TEST_F(VirtualWaitTest, SleepMovesVirtualTimeNotRealTime) {
  auto start = std::chrono::steady_clock::now();
  // Only the main thread is known and it is waiting, so the clock jumps straight to the one-hour
  // deadline.
  Sleep(3600 * 1000);
  EXPECT_EQ(1000u + 3600 * 1000, platform::VirtualNowMs());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 250));
  EXPECT_EQ(1000u + 3600 * 1000 + 250, platform::VirtualNowMs());
  CloseHandle(event);
}

DWORD WINAPI SleepAndReportTime(LPVOID parameter) {
  auto* sleep_then_time = static_cast<ULONGLONG*>(parameter);
  Sleep(static_cast<DWORD>(*sleep_then_time));
  *sleep_then_time = platform::VirtualNowMs();
  return 0;
}

TEST_F(VirtualWaitTest, TimeMovesToEachDeadlineInTurn) {
  // Each thread sleeps its own time and writes back the virtual time at which it woke.
  ULONGLONG times[3] = {30, 10, 20};
  HANDLE threads[3];
  for (int i = 0; i < 3; ++i) {
    threads[i] = CreateThread(nullptr, 0, SleepAndReportTime, &times[i], 0, nullptr);
  }
  // The main thread waits without a time-out, so only the sleepers' deadlines move time: first to
  // 1010, then 1020, then 1030.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(3, threads, TRUE, INFINITE));
  EXPECT_EQ(1030u, times[0]);
  EXPECT_EQ(1010u, times[1]);
  EXPECT_EQ(1020u, times[2]);
  EXPECT_EQ(1030u, platform::VirtualNowMs());
  for (HANDLE thread : threads) CloseHandle(thread);
}

struct Relay {
  HANDLE in;
  HANDLE out;
  ULONGLONG woke_at = 0;
};

TEST_F(VirtualWaitTest, ASignalledThreadRunsBeforeTimeMoves) {
  Relay relay{CreateEventW(nullptr, FALSE, FALSE, nullptr),
              CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* relay = static_cast<Relay*>(p);
        WaitForSingleObject(relay->in, INFINITE);
        relay->woke_at = platform::VirtualNowMs();
        SetEvent(relay->out);
        return 0;
      },
      &relay, 0, nullptr);
  // After this, the worker's wait is satisfied, so it counts as runnable even before it wakes.
  SetEvent(relay.in);
  // The waiter was released but may not have run yet: this timed wait must
  // not move time past it.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(relay.out, 5000));
  // No virtual time passed, even though the main thread's 5000 ms wait was registered while the
  // worker had not yet run.
  EXPECT_EQ(1000u, relay.woke_at);
  EXPECT_EQ(1000u, platform::VirtualNowMs());
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(relay.in);
  CloseHandle(relay.out);
}

TEST_F(VirtualWaitTest, ARunningThreadHoldsTimeStill) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  static HANDLE waited;
  // Static so the captureless thread lambda can reach them.
  static std::atomic<bool> in_wait;
  static ULONGLONG woke_at;
  waited = event;
  in_wait = false;
  woke_at = 0;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        auto object = platform::LookupHandle(waited);
        platform::KernelObject* objects[1] = {object.get()};
        // Tested under the wait lock as the wait starts: once the flag shows,
        // the wait is registered by the time anyone else holds the lock.
        std::function<bool()> note_entry = [] {
          in_wait = true;
          return false;
        };
        platform::WaitForObjects(objects, 1, false, 100, note_entry);
        woke_at = platform::VirtualNowMs();
        return 0;
      },
      nullptr, 0, nullptr);
  // The main thread keeps running, however long the worker takes to start.
  while (!in_wait) SwitchToThread();
  // A zero wait takes the wait lock, so the worker's timed wait is in place.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(event, 0));
  // A zero wait never registers a waiter, so the worker's 100 ms deadline has not been reached.
  EXPECT_EQ(1000u, platform::VirtualNowMs());
  // Once the main thread waits too, nothing can run: the time-out comes.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
  // Woke at 1000 plus the worker's 100 ms time-out, reached once the main thread blocked.
  EXPECT_EQ(1100u, woke_at);
  CloseHandle(thread);
  CloseHandle(event);
}

struct Server {
  HANDLE ready;
  int pipe_fds[2];
};

TEST_F(VirtualWaitTest, AnIgnoredThreadBlockedOutsideWaitsDoesNotHoldTimeStill) {
  Server server{CreateEventW(nullptr, TRUE, FALSE, nullptr), {-1, -1}};
  ASSERT_EQ(0, pipe(server.pipe_fds));
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* server = static_cast<Server*>(p);
        // The ignored thread is not counted, even while blocked in read outside any wait.
        platform::IgnoreCallingThreadForVirtualClock();
        SetEvent(server->ready);
        char byte;
        return static_cast<DWORD>(read(server->pipe_fds[0], &byte, 1));
      },
      &server, 0, nullptr);
  WaitForSingleObject(server.ready, INFINITE);
  auto start = std::chrono::steady_clock::now();
  Sleep(1000);
  // The clock moved at once: the main thread was the only counted thread and it was waiting.
  EXPECT_EQ(2000u, platform::VirtualNowMs());
  // Well below the real time after which a stalled wait moves time itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(platform::kVirtualStallMs / 2));
  // The write unblocks the server thread's read so the thread can end.
  ASSERT_EQ(1, write(server.pipe_fds[1], "x", 1));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(server.ready);
  close(server.pipe_fds[0]);
  close(server.pipe_fds[1]);
}

}  // namespace
