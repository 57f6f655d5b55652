// Idle handlers on the UI loop: who runs in a pass, with handlers that add
// and remove handlers while they run.
#include "layout/idle_message_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/test_tasks.h"

namespace layout {
namespace {

// Appends its name to a log; runs an action, then answers `more`.
class LoggingHandler : public IdleHandler {
 public:
  LoggingHandler(const char* name, std::string* log) : name_(name), log_(log) {}
  bool OnIdle() override {
    *log_ += name_;
    if (action) action();
    return more;
  }

  std::function<void()> action;
  bool more = false;

 private:
  const char* name_;
  std::string* log_;
};

class IdleMessageLoopTest : public testing::Test {
 protected:
  IdleMessageLoopTest() : a_("a", &log_), b_("b", &log_), c_("c", &log_) {}

  // One idle pass, as the pump makes it when it runs out of work: the log
  // of the pass and whether it asked for more.
  std::string Pass(bool* more = nullptr) {
    log_.clear();
    bool result = loop_.DoIdleWork();
    if (more) *more = result;
    return log_;
  }

  IdleMessageLoop loop_;
  std::string log_;
  LoggingHandler a_, b_, c_;
};

TEST_F(IdleMessageLoopTest, IsTheThreadsCurrentLoop) { EXPECT_EQ(&loop_, IdleMessageLoop::current()); }

TEST_F(IdleMessageLoopTest, HandlersRunInOrderOncePerEntry) {
  struct Case {
    const char* name;
    std::function<void(IdleMessageLoop*, IdleHandler*, IdleHandler*)> setup;
    const char* pass;
  } cases[] = {
      {"none", [](IdleMessageLoop*, IdleHandler*, IdleHandler*) {}, ""},
      {"in order",
       [](IdleMessageLoop* l, IdleHandler* a, IdleHandler* b) {
         l->AddIdleHandler(b);
         l->AddIdleHandler(a);
       },
       "ba"},
      {"added twice",
       [](IdleMessageLoop* l, IdleHandler* a, IdleHandler* b) {
         l->AddIdleHandler(a);
         l->AddIdleHandler(b);
         l->AddIdleHandler(a);
       },
       "aba"},
      {"added twice, removed once",
       [](IdleMessageLoop* l, IdleHandler* a, IdleHandler* b) {
         l->AddIdleHandler(a);
         l->AddIdleHandler(b);
         l->AddIdleHandler(a);
         l->RemoveIdleHandler(a);
       },
       "ba"},
      {"added twice, removed twice",
       [](IdleMessageLoop* l, IdleHandler* a, IdleHandler* b) {
         l->AddIdleHandler(a);
         l->AddIdleHandler(a);
         l->RemoveIdleHandler(a);
         l->RemoveIdleHandler(a);
         l->AddIdleHandler(b);
       },
       "b"},
      {"removing one not registered",
       [](IdleMessageLoop* l, IdleHandler* a, IdleHandler* b) {
         l->AddIdleHandler(a);
         l->RemoveIdleHandler(b);
       },
       "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup(&loop_, &a_, &b_);
    EXPECT_EQ(c.pass, Pass());
    for (int i = 0; i < 3; ++i) {
      loop_.RemoveIdleHandler(&a_);
      loop_.RemoveIdleHandler(&b_);
    }
  }
}

TEST_F(IdleMessageLoopTest, HandlersChangingTheListDuringAPass) {
  loop_.AddIdleHandler(&a_);
  loop_.AddIdleHandler(&b_);
  loop_.AddIdleHandler(&c_);
  // a removes itself: it has run in this pass and is gone from the next.
  a_.action = [&] { loop_.RemoveIdleHandler(&a_); };
  EXPECT_EQ("abc", Pass());
  EXPECT_EQ("bc", Pass());
  // b removes c, which has not had its turn yet: c is not called (it may
  // already be gone).
  b_.action = [&] { loop_.RemoveIdleHandler(&c_); };
  EXPECT_EQ("b", Pass());
  // b adds a: a runs from the next pass on.
  b_.action = [&] {
    loop_.AddIdleHandler(&a_);
    b_.action = nullptr;
  };
  EXPECT_EQ("b", Pass());
  EXPECT_EQ("ba", Pass());
}

TEST_F(IdleMessageLoopTest, AnyHandlerWantingMoreMakesThePassReportWork) {
  loop_.AddIdleHandler(&a_);
  loop_.AddIdleHandler(&b_);
  struct Case {
    bool a_more, b_more, reported;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const Case& c : cases) {
    a_.more = c.a_more;
    b_.more = c.b_more;
    bool more = !c.reported;
    EXPECT_EQ("ab", Pass(&more));
    EXPECT_EQ(c.reported, more);
  }
  a_.more = b_.more = false;
}

TEST_F(IdleMessageLoopTest, AHandlerWantingMoreIsCalledAgainBeforeTheRunEnds) {
  // The run is asked to end at once, but a handler with more idle work is
  // called until it has none.
  int calls = 0;
  a_.action = [&] { a_.more = ++calls < 5; };
  loop_.AddIdleHandler(&a_);
  loop_.PostTask(FROM_HERE, new base::QuitTask);
  loop_.Run();
  EXPECT_EQ(5, calls);
}

}  // namespace
}  // namespace layout
