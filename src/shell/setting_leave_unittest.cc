// Leaving from the settings page while the broker's answers to a burst of
// sends are still on their way: the program's main window and message page
// in a child process, signed in to the real broker the test script starts,
// and a receiver whose queue refuses every message. Logging out and
// quitting both stop the messaging pump, which stores every refusal first:
// none of the burst can be made sent by its echo, which the owner's own
// queue took, at the next start.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/utf_string_conversions.h"
#include "broker/test_broker.h"
#include "client/login_service.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "page_kit/page_test_util.h"
#include "shell/main_page_child.h"
#include "shell/setting_view.h"

namespace shell {
namespace {

using broker_testing::BrokerIdentity;
using broker_testing::BrokerPeer;
using broker_testing::TestBroker;
using page_kit_testing::PageProcessTest;
using page_kit_testing::PageScript;
using shell_testing::MainPageChild;

constexpr int kBurst = 130;

std::string BurstId(int i) { return "burst-" + std::to_string(i); }

class AboutMeSeen : public MsgPumpObserver {
 public:
  std::atomic<int> count{0};
  void OnMessage(const ChatMessage&) override {}
  void OnReceipt(const RogerReceipt&) override {}
  void OnAboutMe(const int32_t&) override { ++count; }
  void OnSendTimeout(const std::u16string&) override {}
};

// argv: out, server URL, "logout" or "quit", the refusing receiver's uid,
// then a peer's uid, token and secret. The saved login is the owner's on
// the test broker, and an "aboutme" waits in the owner's queue. The
// broker's answers to the burst are held back until the pump's stop waits
// for them and the peer's message, published then, has come ahead of them:
// the answers come as the user leaves, behind a delivery the pages still
// hear of. Exit codes: the script's, 4 when the stop did not go so, 50 when
// a message of the burst is not refused.
WUZO_CHILD_MAIN(leave_with_refused_sends) {
  if (argc != 8) return 2;
  const std::string mode = argv[3];
  const std::u16string receiver = UTF8ToWide(argv[4]);
  const int64_t peer = atoll(argv[5]);
  BrokerPeer peer_phone;
  if (!peer_phone.Connect(argv[6], argv[7])) return 3;
  alarm(120);
  // Before the child, whose end ends a pump that a failed step left running.
  AboutMeSeen about_me;
  std::atomic<int> published{0};
  std::atomic<bool> stopping{false}, delivered_while_stopping{false};
  MainPageChild child(argv[2]);
  Profile::GetInstance()->InitThemeProvider();
  const int64_t owner = LoginService::GetInstance()->user_id();
  MsgPump* pump = MsgPump::GetInstance();
  pump->AddObserver(&about_me);
  pump->SetStepHookForTesting([&, ui = GetCurrentThreadId(), owner](MsgPump::Step step) {
    // The script looks again once the loop wakes.
    if (step == MsgPump::STEP_MESSAGE_PUBLISHING && ++published == kBurst)
      PostThreadMessageW(ui, WM_NULL, 0, 0);
    if (step == MsgPump::STEP_STOP_AWAITS_ANSWERS) {
      stopping = true;
      peer_phone.Publish(std::to_string(peer) + "." + std::to_string(owner),
                         R"({"kind":"sms","data":{"id":"while-leaving","sender":{"id":)" +
                             std::to_string(peer) + R"(,"name":"乙"},"receiver":[{"id":)" +
                             std::to_string(owner) + R"(}],"content":{"text":"等等"}}})");
    }
    if (step == MsgPump::STEP_DELIVERY_ARRIVED && stopping) delivered_while_stopping = true;
  });
  pump->SetHoldHookForTesting([&](MsgPump::Held held) {
    return held == MsgPump::HELD_ANSWER && !delivered_while_stopping;
  });
  PageScript script(&child, argv[1]);
  std::vector<std::u16string> messages;
  script.AnswerMessages(&messages);
  // The main page started the pump with the restored login.
  script.WaitFor([&] { return about_me.count > 0; });
  script.Add([&] {
    for (int i = 0; i < kBurst; ++i)
      pump->SendMessage(receiver, u"再见", CHAT_FILE_TEXT, u"", UTF8ToWide(BurstId(i)));
    return true;
  });
  script.WaitFor([&] { return published == kBurst && pump->HasNoPendingTasks(); });
  script.Add([&] {
    child.navigation()->PushView(new SettingView, false);
    return true;
  });
  script.Tap(UTF8ToWide(mode));
  if (mode == "logout") {
    script.Check(4, [&] {
      return LoginService::GetInstance()->login_state() == LoginService::LOGOUT &&
             !pump->IsRunning();
    });
  }
  const int result = script.Run();
  if (result) return result;
  // A quit closed the main window with its message page, which stopped the
  // pump; the loop the script ran in ended with it.
  if (pump->IsRunning() || !delivered_while_stopping ||
      msg_testing::LoggedInPhoneTest::StoredState(peer, "while-leaving") != CHAT_STATE_RECEIVED)
    return 4;
  for (int i = 0; i < kBurst; ++i) {
    const int state = msg_testing::LoggedInPhoneTest::StoredState(owner, BurstId(i));
    if (state != CHAT_STATE_REFUSED) {
      fprintf(stderr, "%s is in state %d\n", BurstId(i).c_str(), state);
      return 50;
    }
  }
  return 0;
}

class SettingLeaveTest : public PageProcessTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_BROKER();
    PageProcessTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TestBroker::NewIdentity(&owner_));
    ASSERT_TRUE(TestBroker::NewIdentity(&peer_));
    ASSERT_TRUE(TestBroker::NewIdentity(&refusing_));
    BrokerPeer setup;
    ASSERT_TRUE(setup.Connect(owner_.token, owner_.secret)) << setup.error();
    ASSERT_TRUE(setup.Bind(owner_)) << setup.error();
    BrokerPeer refusing_setup;
    ASSERT_TRUE(refusing_setup.Connect(refusing_.token, refusing_.secret))
        << refusing_setup.error();
    ASSERT_TRUE(refusing_setup.BindRefusingAll(refusing_)) << refusing_setup.error();
    // The service knows the owner, whose main page fetches its history.
    fake_service::Account account;
    account.mobile = "13900000002";
    account.uid = owner_.uid;
    account.token = owner_.token;
    account.token_secret = owner_.secret;
    account.qname = owner_.qname;
    service_->AddAccount(account);
    // The login the child restores, as after a restart.
    base::AtExitManager at_exit;
    ASSERT_TRUE(msg_testing::SignIn(msg_testing::OwnerOf(owner_), TestBroker::Host(),
                                    TestBroker::Port()));
  }

  // Runs the child that leaves by `mode` once its pump consumes.
  int Leave(const std::string& mode) {
    BrokerPeer peer;
    if (!peer.Connect(peer_.token, peer_.secret)) return -1;
    if (!peer.Publish(std::to_string(peer_.uid) + "." + std::to_string(owner_.uid),
                      R"({"kind":"aboutme","data":1})"))
      return -2;
    platform::ScopedTestFolder out;
    return RunPage("leave_with_refused_sends", out.Native(), "240x320",
                   {mode, std::to_string(refusing_.uid), std::to_string(peer_.uid), peer_.token,
                    peer_.secret});
  }

  BrokerIdentity owner_, peer_, refusing_;
};

TEST_F(SettingLeaveTest, LoggingOutKeepsTheRefusalsOnTheirWay) { EXPECT_EQ(0, Leave("logout")); }

TEST_F(SettingLeaveTest, QuittingKeepsTheRefusalsOnTheirWay) { EXPECT_EQ(0, Leave("quit")); }

}  // namespace
}  // namespace shell
