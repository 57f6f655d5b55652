/*
 * Runs timers in a MessageLoop on a virtual clock and checks an Owner's log of the virtual times
 * at which its methods ran. A table of cases covers restarting, a method that restarts or stops
 * its own timer, an owner destroyed with its task pending, and rounding of delays. A last test,
 * without the fixture, destroys the loop under a pending one-shot.
 */
#include "base/timer.h"

#include <memory>
#include <string>

#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"

namespace {

class TimerTest : public testing::Test {
 protected:
  void SetUp() override { platform::UseVirtualClock(0, FILETIME{0, 0x01d00000}); }
  void TearDown() override { platform::UseRealClock(); }

  // Ends the loop's run after `ms` of virtual time.
  void QuitAfter(int64_t ms) {
    // The loop's Run returns when this task runs, so each timer due earlier fires first.
    loop_.PostDelayedTask(FROM_HERE, new base::QuitTask, ms);
  }

  base::MessageLoop loop_;
};

// An owner with one timer of each kind and a log of its calls.
class Owner {
 public:
  explicit Owner(std::string* log) : log_(log) {}

  void Fire() { *log_ += "fire@" + std::to_string(platform::VirtualNowMs()) + " "; }
  // Start runs inside the one-shot's own Run, which has already cleared the timer, so Start's
  // DCHECK holds; the first call restarts at 10 ms and the second does not, giving fire@10
  // fire@20.
  void RestartSelf() {
    Fire();
    if (++calls_ < 2) one_shot_.Start(base::TimeDelta::FromMilliseconds(10), this, &Owner::RestartSelf);
  }
  void StopAfterTwo() {
    Fire();
    // The repeating Run has already posted the next task before calling this, so Stop orphans it:
    // fire@25, fire@50 and no third call.
    if (++calls_ == 2) repeating_.Stop();
  }

  std::string* log_;
  int calls_ = 0;
  base::OneShotTimer<Owner> one_shot_;
  base::RepeatingTimer<Owner> repeating_;
};

TEST_F(TimerTest, OrphaningCases) {
  using Delta = base::TimeDelta;
  struct Case {
    const char* name;
    void (*act)(Owner* owner, std::unique_ptr<Owner>* holder);
    const char* log;
  } cases[] = {
      {"stop then start again before the first delay",
       [](Owner* o, std::unique_ptr<Owner>*) {
         o->one_shot_.Start(Delta::FromMilliseconds(20), o, &Owner::Fire);
         o->one_shot_.Stop();
         o->one_shot_.Start(Delta::FromMilliseconds(30), o, &Owner::Fire);
       },
       "fire@30 "},
      {"a one-shot method restarts its own timer",
       [](Owner* o, std::unique_ptr<Owner>*) {
         o->one_shot_.Start(Delta::FromMilliseconds(10), o, &Owner::RestartSelf);
       },
       "fire@10 fire@20 "},
      {"a repeating method stops its timer",
       [](Owner* o, std::unique_ptr<Owner>*) {
         o->repeating_.Start(Delta::FromMilliseconds(25), o, &Owner::StopAfterTwo);
       },
       "fire@25 fire@50 "},
      {"the owner is destroyed with its task pending",
       [](Owner* o, std::unique_ptr<Owner>* holder) {
         o->one_shot_.Start(Delta::FromMilliseconds(10), o, &Owner::Fire);
         // The timer's destructor orphans the queued task, which then runs without touching the
         // freed owner; `o` is not used after this.
         holder->reset();
       },
       ""},
      {"1.5 s posts 1500 ms",
       [](Owner* o, std::unique_ptr<Owner>*) {
         o->one_shot_.Start(Delta::FromMicroseconds(1500000), o, &Owner::Fire);
       },
       "fire@1500 "},
      {"1 us posts 1 ms",
       [](Owner* o, std::unique_ptr<Owner>*) {
         o->one_shot_.Start(Delta::FromMicroseconds(1), o, &Owner::Fire);
       },
       "fire@1 "},
  };
  for (const Case& c : cases) {
    std::string log;
    auto owner = std::make_unique<Owner>(&log);
    // The previous case's run took the clock to 2000 ms.
    platform::UseVirtualClock(0, FILETIME{0, 0x01d00000});  // each case starts at 0
    c.act(owner.get(), &owner);
    QuitAfter(2000);
    loop_.Run();
    EXPECT_EQ(c.log, log) << c.name;
  }
}

TEST_F(TimerTest, ARepeatingTimerKeepsItsPeriodAndRunsUntilStopped) {
  std::string log;
  Owner owner(&log);
  owner.repeating_.Start(base::TimeDelta::FromMilliseconds(100), &owner, &Owner::Fire);
  EXPECT_TRUE(owner.repeating_.IsRunning());
  QuitAfter(350);
  loop_.Run();
  EXPECT_EQ("fire@100 fire@200 fire@300 ", log);
  // The call at 300 already posted the next task, due at 400, before the quit at 350.
  EXPECT_TRUE(owner.repeating_.IsRunning());
  owner.repeating_.Stop();
  EXPECT_FALSE(owner.repeating_.IsRunning());
}

TEST(TimerLoopTest, DestroyingTheLoopStopsAPendingTimer) {
  std::string log;
  Owner owner(&log);
  {
    base::MessageLoop loop;
    // InitiateDelayedTask CHECKs for a current loop; this scoped one is the only loop in this
    // test.
    owner.one_shot_.Start(base::TimeDelta::FromMilliseconds(10), &owner, &Owner::Fire);
    EXPECT_TRUE(owner.one_shot_.IsRunning());
  }
  // The queued task was deleted with the loop, and its destructor cleared the timer's link.
  EXPECT_FALSE(owner.one_shot_.IsRunning());
  EXPECT_EQ("", log);
}

}  // namespace
