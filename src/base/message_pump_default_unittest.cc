#include "base/message_pump_default.h"

#include "base/scoped_refptr.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"

namespace {

// A delegate that reports a delayed work time already in the past the first
// time and quits the second time DoDelayedWork is called.
class PastDueDelegate : public base::MessagePump::Delegate {
 public:
  explicit PastDueDelegate(base::MessagePump* pump) : pump_(pump) {}
  bool DoWork() override { return false; }
  bool DoDelayedWork(base::TimeTicks* next) override {
    if (++delayed_calls_ == 2) {
      pump_->Quit();
    } else {
      *next = base::TimeTicks::Now() - base::TimeDelta::FromMilliseconds(1);
    }
    return false;
  }
  bool DoIdleWork() override { return false; }
  base::MessagePump* pump_;
  int delayed_calls_ = 0;
};

TEST(MessagePumpDefaultTest, PastDueDelayedWorkIsCalledAgainWithoutSleeping) {
  platform::UseVirtualClock(1000, FILETIME{0, 0x01d00000});
  scoped_refptr<base::MessagePumpDefault> pump(new base::MessagePumpDefault);
  PastDueDelegate delegate(pump.get());
  pump->Run(&delegate);
  EXPECT_EQ(2, delegate.delayed_calls_);
  EXPECT_EQ(1000u, platform::VirtualNowMs());  // no time passed
  platform::UseRealClock();
}

// Quits from idle work; the pump can run again afterwards.
class IdleQuitDelegate : public base::MessagePump::Delegate {
 public:
  explicit IdleQuitDelegate(base::MessagePump* pump) : pump_(pump) {}
  bool DoWork() override { return false; }
  bool DoDelayedWork(base::TimeTicks* next) override {
    *next = base::TimeTicks();
    return false;
  }
  bool DoIdleWork() override {
    ++idle_calls_;
    pump_->Quit();
    return false;
  }
  base::MessagePump* pump_;
  int idle_calls_ = 0;
};

TEST(MessagePumpDefaultTest, RunsAgainAfterQuit) {
  scoped_refptr<base::MessagePumpDefault> pump(new base::MessagePumpDefault);
  IdleQuitDelegate delegate(pump.get());
  pump->Run(&delegate);
  pump->Run(&delegate);
  EXPECT_EQ(2, delegate.idle_calls_);
}

}  // namespace
