/*
 * Tests both reset modes, TimedWait's millisecond rounding under a virtual clock, and a wake-up
 * coming from another thread.
 */
#include "base/waitable_event.h"

#include "base/thread.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"

namespace {

TEST(WaitableEventTest, AutoResetIsConsumedByOneWait) {
  base::WaitableEvent event(false, true);
  // The event starts signalled, so a zero wait succeeds; being auto-reset, that wait consumes the
  // signal and the next zero wait times out.
  EXPECT_TRUE(event.TimedWait(base::TimeDelta()));
  EXPECT_FALSE(event.TimedWait(base::TimeDelta()));
  event.Signal();
  EXPECT_TRUE(event.Wait());
  EXPECT_FALSE(event.TimedWait(base::TimeDelta()));
}

TEST(WaitableEventTest, ManualResetStaysSignalled) {
  base::WaitableEvent event(true, false);
  EXPECT_FALSE(event.TimedWait(base::TimeDelta()));
  event.Signal();
  EXPECT_TRUE(event.TimedWait(base::TimeDelta()));
  EXPECT_TRUE(event.Wait());
}

TEST(WaitableEventTest, TimedWaitRoundsUpToWholeMilliseconds) {
  platform::UseVirtualClock(0, FILETIME{0, 0x01d00000});
  base::WaitableEvent event(false, false);
  struct Case {
    int64_t wait_us;
    ULONGLONG waited_ms;
  } cases[] = {{5500, 6}, {1, 1}, {2000, 2}};
  // Nothing signals the event, so each wait times out after its rounded time. 5500 us is 5.5 ms
  // and is taken up to 6, while 2000 us is exactly 2 and stays 2.
  for (const Case& c : cases) {
    ULONGLONG start = platform::VirtualNowMs();
    EXPECT_FALSE(event.TimedWait(base::TimeDelta::FromMicroseconds(c.wait_us)));
    EXPECT_EQ(c.waited_ms, platform::VirtualNowMs() - start) << c.wait_us << " us";
  }
  // Switched back so later tests in the process use real time.
  platform::UseRealClock();
}

class Signaller : public base::Thread {
 public:
  explicit Signaller(base::WaitableEvent* event) : event_(event) {}
  void ThreadMain() override { event_->Signal(); }
  base::WaitableEvent* event_;
};

TEST(WaitableEventTest, ASignalFromAnotherThreadEndsTheWait) {
  base::WaitableEvent event(false, false);
  Signaller signaller(&event);
  signaller.Start();
  EXPECT_TRUE(event.Wait());
  signaller.Join();
}

}  // namespace
