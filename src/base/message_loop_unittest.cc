/*
 * Tests MessageLoop's ordering, nesting, quit results, posting from another thread, destruction,
 * and pump wake-ups. MessageLoopTest runs a TestLoop on a virtual clock, set in SetUp and restored
 * in TearDown. It posts FuncTasks that append to log_, and At stamps each entry with virtual
 * milliseconds since the start, so the expected logs show exact times. MessageLoopWakeUpTest
 * registers CountingPump as the UI pump factory so that TYPE_UI loops count ScheduleWork calls and
 * record requested delays; TearDown reinstalls the UI pump.
 */
#include "base/message_loop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/message_pump_default.h"
#include "base/test_tasks.h"
#include "base/thread.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/user/message.h"
#include "platform/kernel/thread.h"
#include "testing/child_process.h"

namespace {

using base::FuncTask;

// A loop whose idle work can be hooked, as the application's UI loop hooks
// its idle handlers.
class TestLoop : public base::MessageLoop {
 public:
  // When the hook is set and returns true, the idle call counts as work done and the base idle
  // work, including its quit check, is skipped.
  std::function<bool()> on_idle;
  bool idle_saw_quit = false;
  bool DoIdleWork() override {
    // This records whether any idle call saw a pending quit request.
    idle_saw_quit = idle_saw_quit || quit_received();
    if (on_idle && on_idle()) return true;
    return MessageLoop::DoIdleWork();
  }
};

class MessageLoopTest : public testing::Test {
 protected:
  // The virtual clock starts at 5000 ms, which At subtracts so that stamps begin at 0.
  void SetUp() override { platform::UseVirtualClock(5000, FILETIME{0, 0x01d00000}); }
  void TearDown() override { platform::UseRealClock(); }

  void Post(std::function<void()> func) { loop_.PostTask(FROM_HERE, new FuncTask(func)); }
  void PostDelayed(int64_t delay_ms, std::function<void()> func) {
    loop_.PostDelayedTask(FROM_HERE, new FuncTask(func), delay_ms);
  }
  // Virtual milliseconds since the test began.
  std::string At(const char* what) {
    return std::string(what) + "@" + std::to_string(platform::VirtualNowMs() - 5000) + " ";
  }

  TestLoop loop_;
  std::string log_;
};

TEST_F(MessageLoopTest, QuitReturnsOnlyOnceQueuedTasksHaveRun) {
  // Quit only marks the run and the pump quits at idle, so b and c both run, even though one is
  // posted before Quit and one after.
  Post([this] {
    log_ += "a ";
    Post([this] { log_ += "b "; });
    loop_.Quit();
    Post([this] { log_ += "c "; });
  });
  EXPECT_EQ(-1, loop_.Run());
  EXPECT_EQ("a b c ", log_);
}

TEST_F(MessageLoopTest, IdleWorkOverridesSeeTheQuitRequest) {
  // Outside Run there is no state, so the call returns false.
  EXPECT_FALSE(loop_.ProcessNextDelayedNonNestableTask());  // outside Run
  Post([this] { loop_.Quit(); });
  loop_.Run();
  EXPECT_TRUE(loop_.idle_saw_quit);
  EXPECT_FALSE(loop_.ProcessNextDelayedNonNestableTask());
}

TEST_F(MessageLoopTest, QuitWithResultEndsTheInnermostRunOnly) {
  bool nested_done = false;
  // This nested Run comes from idle work rather than from a task, so it runs the posted
  // QuitWithResult task. The 5 ends only that run, and the outer run returns -1 after its own
  // Quit.
  loop_.on_idle = [&] {
    if (nested_done) return false;
    nested_done = true;  // a nested run from idle work runs tasks
    Post([this] { loop_.QuitWithResult(5); });
    log_ += "nested=" + std::to_string(loop_.Run()) + " ";
    Post([this] { loop_.Quit(); });
    return true;
  };
  EXPECT_EQ(-1, loop_.Run());
  EXPECT_EQ("nested=5 ", log_);
}

TEST_F(MessageLoopTest, ANestedRunStartedByATaskRunsNoTasks) {
  bool in_task = false;
  loop_.on_idle = [&] {
    if (in_task) {
      log_ += "idle-in-nested ";
      loop_.Quit();
    }
    return false;
  };
  // The nested Run inside this task cannot run second, so it reaches idle, where the hook quits
  // it; second runs only after outer-end.
  Post([&] {
    log_ += "outer-start ";
    Post([this] {
      log_ += "second ";
      loop_.Quit();
    });
    in_task = true;
    loop_.Run();
    in_task = false;
    log_ += "outer-end ";
  });
  loop_.Run();
  EXPECT_EQ("outer-start idle-in-nested outer-end second ", log_);
}

TEST_F(MessageLoopTest, DelayedTasksRunByTimeThenByPostingOrder) {
  PostDelayed(100, [this] { log_ += At("late"); });
  PostDelayed(50, [this] { log_ += At("early"); });     // reschedules the pump
  PostDelayed(50, [this] { log_ += At("early2"); });    // same time: after "early"
  PostDelayed(70, [this] { log_ += At("middle"); });
  PostDelayed(-5, [this] { log_ += At("negative"); });  // runs at once
  Post([this] { log_ += At("now"); });
  PostDelayed(100, [this] {
    log_ += At("last");
    loop_.Quit();
  });
  loop_.Run();
  // The immediate tasks run at 0 in posting order, and the delayed ones run by time, with ties at
  // 50 and 100 going by posting order.
  EXPECT_EQ("negative@0 now@0 early@50 early2@50 middle@70 late@100 last@100 ", log_);
}

TEST_F(MessageLoopTest, ALaterDelayedTaskDoesNotPostponeAnEarlierOne) {
  // The 500 ms task is not the new earliest, so the 30 ms wake-up stands.
  PostDelayed(30, [this] { log_ += At("first"); });
  Post([this] {
    PostDelayed(500, [this] {
      log_ += At("second");
      loop_.Quit();
    });
  });
  loop_.Run();
  EXPECT_EQ("first@30 second@500 ", log_);
}

TEST_F(MessageLoopTest, QuitWithResultOutsideRunIsIgnored) {
  // The call is logged and ignored, and the later Run still returns -1.
  loop_.QuitWithResult(9);
  Post([this] { loop_.Quit(); });
  EXPECT_EQ(-1, loop_.Run());
}

class Poster : public base::Thread {
 public:
  Poster(base::MessageLoop* loop, std::string* log) : loop_(loop), log_(log) {}
  void ThreadMain() override {
    loop_->PostTask(FROM_HERE, new FuncTask([this] {
                      *log_ += "from-thread ";
                      loop_->QuitWithResult(3);
                    }));
  }
  base::MessageLoop* loop_;
  std::string* log_;
};

TEST_F(MessageLoopTest, ATaskPostedFromAnotherThreadWakesTheLoop) {
  Poster poster(&loop_, &log_);
  // The thread starts from inside Run, so its post has to wake a loop that is already waiting.
  Post([&poster] { poster.Start(); });
  EXPECT_EQ(3, loop_.Run());
  poster.Join();
  EXPECT_EQ("from-thread ", log_);
}

TEST_F(MessageLoopTest, CurrentIsTheThreadsLoop) {
  EXPECT_EQ(&loop_, base::MessageLoop::current());
  EXPECT_EQ(base::MessageLoop::TYPE_DEFAULT, loop_.type());
  base::MessageLoop* seen = &loop_;
  class Probe : public base::Thread {
   public:
    explicit Probe(base::MessageLoop** seen) : seen_(seen) {}
    void ThreadMain() override { *seen_ = base::MessageLoop::current(); }
    base::MessageLoop** seen_;
  } probe(&seen);
  probe.Start();
  probe.Join();
  // A thread without a loop of its own sees null, because the current loop is kept per thread.
  EXPECT_EQ(nullptr, seen);
}

class Observer : public base::MessageLoop::DestructionObserver {
 public:
  // This records whether the loop was still current while observers were told.
  void WillDestroyCurrentMessageLoop() override { told = base::MessageLoop::current() != nullptr; }
  bool told = false;
};

TEST(MessageLoopDestructionTest, DeletesDelayedTasksAndDropsImmediateOnes) {
  int immediate_deleted = 0, delayed_deleted = 0;
  bool ran = false;
  // immediate_deleted lets the test see whether the loop deleted this task.
  FuncTask* immediate = new FuncTask([&ran] { ran = true; }, &immediate_deleted);
  Observer observer;
  {
    base::MessageLoop loop;
    loop.AddDestructionObserver(&observer);
    loop.PostTask(FROM_HERE, immediate);
    loop.PostDelayedTask(FROM_HERE, new FuncTask([&ran] { ran = true; }, &delayed_deleted), 10);
  }
  EXPECT_TRUE(observer.told);
  EXPECT_FALSE(ran);
  EXPECT_EQ(1, delayed_deleted);
  EXPECT_EQ(0, immediate_deleted);
  EXPECT_EQ(nullptr, base::MessageLoop::current());
  delete immediate;  // the loop dropped it undeleted
}

// argv[1]: "default" or "ui", the type of loop that ends with a task (and
// the buffer it holds) still queued.
WUZO_CHILD_MAIN(loop_ends_with_a_task) {
  // A missing argument exits with 2, which differs from the 0 the test expects.
  if (argc < 2) return 2;
  const bool ui = std::string(argv[1]) == "ui";
  auto loop = std::make_unique<base::MessageLoop>(ui ? base::MessageLoop::TYPE_UI
                                                     : base::MessageLoop::TYPE_DEFAULT);
  auto buffer = std::make_shared<std::vector<char>>(4096);
  loop->PostTask(FROM_HERE, new FuncTask([buffer] { (*buffer)[0] = 1; }));
  // After this reset only the queued task holds the buffer, so the dropped task is the only thing
  // that reaches it.
  buffer.reset();
  loop.reset();
  return 0;
}

// The drop is the loop's promise, not a leak: a leak checker that ends the
// process with an error at exit (LeakSanitizer, in its builds) stays quiet.
TEST(MessageLoopDestructionTest, ATaskDroppedAtTheEndIsNoLeakAtExit) {
  for (const char* type : {"default", "ui"}) {
    // Each loop type runs in a child process, so a leak report at that process's exit shows as a
    // nonzero exit code.
    EXPECT_EQ(0, wuzo_testing::RunChild("loop_ends_with_a_task", {type})) << type;
  }
}

class MessageRecorder : public base::MessagePumpWin::Observer {
 public:
  void WillProcessMessage(const MSG& msg) override { seen += "will:" + std::to_string(msg.message) + " "; }
  void DidProcessMessage(const MSG& msg) override { seen += "did:" + std::to_string(msg.message) + " "; }
  std::string seen;
};

TEST(MessageLoopForUITest, ObserversSeeThreadMessagesAndRunsReturnTheirResult) {
  base::MessageLoopForUI loop;
  EXPECT_EQ(&loop, base::MessageLoopForUI::current());
  MessageRecorder recorder;
  loop.AddObserver(&recorder);
  // This thread message reaches the UI pump during Run, and the recorder sees both a will and a
  // did call for it.
  PostThreadMessageW(GetCurrentThreadId(), WM_APP + 5, 0, 0);
  loop.PostTask(FROM_HERE, new FuncTask([&loop] { loop.QuitWithResult(7); }));
  EXPECT_EQ(7, loop.Run());
  loop.RemoveObserver(&recorder);
  const std::string app5 = std::to_string(WM_APP + 5);
  EXPECT_EQ("will:" + app5 + " did:" + app5 + " ", recorder.seen);
}

// A pump that counts the loop's wake-up requests.
class CountingPump : public base::MessagePumpDefault {
 public:
  void ScheduleWork() override {
    ++schedule_work;
    MessagePumpDefault::ScheduleWork();
  }
  void ScheduleDelayedWork(const base::TimeTicks& time) override {
    // Requests are kept as milliseconds after the test's start time.
    delayed_requests.push_back((time - start).InMilliseconds());
    MessagePumpDefault::ScheduleDelayedWork(time);
  }
  static base::MessagePump* Make() { return new CountingPump; }

  static int schedule_work;
  static std::vector<int64_t> delayed_requests;
  static base::TimeTicks start;
};
int CountingPump::schedule_work = 0;
std::vector<int64_t> CountingPump::delayed_requests;
base::TimeTicks CountingPump::start;

class MessageLoopWakeUpTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::UseVirtualClock(5000, FILETIME{0, 0x01d00000});
    // With a null runner, Run calls the counting pump's own Run.
    base::MessageLoop::SetUIPump(CountingPump::Make, nullptr);
    CountingPump::schedule_work = 0;
    CountingPump::delayed_requests.clear();
    CountingPump::start = base::TimeTicks::Now();
  }
  void TearDown() override {
    base::InstallMessagePumpForUI();
    platform::UseRealClock();
  }
};

TEST_F(MessageLoopWakeUpTest, ABurstOfPostsWakesThePumpOnce) {
  base::MessageLoop loop(base::MessageLoop::TYPE_UI);
  int ran = 0;
  loop.PostTask(FROM_HERE, new FuncTask([&] {
                  int before = CountingPump::schedule_work;
                  // Only the first of these 100 posts finds incoming_queue_ empty, so only that
                  // post calls ScheduleWork.
                  for (int i = 0; i < 100; ++i) loop.PostTask(FROM_HERE, new FuncTask([&ran] { ++ran; }));
                  EXPECT_EQ(before + 1, CountingPump::schedule_work);
                  loop.Quit();
                }));
  loop.Run();
  EXPECT_EQ(100, ran);
}

TEST_F(MessageLoopWakeUpTest, OnlyANewEarliestDelayedTaskReschedulesThePump) {
  base::MessageLoop loop(base::MessageLoop::TYPE_UI);
  loop.PostDelayedTask(FROM_HERE, new FuncTask([] {}), 100);
  loop.PostDelayedTask(FROM_HERE, new FuncTask([] {}), 200);  // later: no request
  loop.PostDelayedTask(FROM_HERE, new FuncTask([] {}), 50);   // earlier: a request
  loop.PostDelayedTask(FROM_HERE, new FuncTask([&loop] { loop.Quit(); }), 300);
  loop.Run();
  // All four tasks reach DoWork in one batch: 100 becomes the first top, 200 is not earlier, 50
  // becomes the new top, and 300 is not earlier.
  EXPECT_EQ((std::vector<int64_t>{100, 50}), CountingPump::delayed_requests);
}

}  // namespace
