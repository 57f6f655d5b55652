// Two phones chatting on their screens through the real broker the test
// script starts and the fake service: alice types a message on her chat
// screen, it shows on bob's message list, bob taps its row and finds it in
// the contact portal's chat, and his opening it sends the read receipt that
// turns alice's "已发送" into "已读". Each
// phone is a child process with its own program folder on a headless screen
// of the size under test; both save what they show.
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/string_number_conversions.h"
#include "base/utf_string_conversions.h"
#include "broker/test_broker.h"
#include "screens/contact/user_portal_view.h"
#include "gtest/gtest.h"
#include "layout/idle_message_loop.h"
#include "layout/m_list_view.h"
#include "layout/page_stack_test_window.h"
#include "layout/screen_test_util.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "screens/msg/conversation_view.h"
#include "screens/msg/message_view.h"
#include "screens/msg/screen_child_test.h"
#include "platform/display/screen.h"
#include "platform/user/input.h"
#include "page_kit/page_test_child.h"
#include "page_kit/page_test_util.h"
#include "testing/child_process.h"
#include "testing/test_time.h"
#include "tools/database_install.h"
#include "views/background.h"
#include "views/controls/button/button.h"
#include "views/controls/textfield/textfield.h"
#include "views/fill_layout.h"
#include "views/screen_metrics.h"

namespace {

using broker_testing::BrokerIdentity;
using broker_testing::BrokerPeer;
using broker_testing::TestBroker;

const int kPhoneWaitMs = wuzo_testing::StretchedMs(60000);
const char16_t kTyped[] = u"在吗？晚上一起吃饭";

// What a phone child is told on its command line.
struct PhoneArgs {
  std::string role;  // "alice" types, "bob" reads
  std::string out;   // where screens and flags go (shared by both phones)
  int64_t peer = 0;
  BrokerIdentity self;
  std::string server_url;

  std::vector<std::string> ToArgv() const {
    return {role, out, std::to_string(peer), std::to_string(self.uid), self.token, self.secret,
            self.qname, server_url};
  }
  bool FromArgv(int argc, char** argv) {
    if (argc != 9) return false;
    role = argv[1];
    out = argv[2];
    peer = atoll(argv[3]);
    self.uid = atoll(argv[4]);
    self.token = argv[5];
    self.secret = argv[6];
    self.qname = argv[7];
    server_url = argv[8];
    return true;
  }
};

// One phone on its own screen: signed in, its page stack, the UI loop.
class Phone {
 public:
  explicit Phone(const PhoneArgs& args) : args_(args), child_("") {}

  bool Start() {
    msg_testing::Owner owner;
    owner.uid = args_.self.uid;
    owner.token = args_.self.token;
    owner.secret = args_.self.secret;
    owner.qname = args_.self.qname;
    owner.real_name = UTF8ToWide(args_.role);
    if (!msg_testing::SignIn(owner, TestBroker::Host(), TestBroker::Port())) return false;
    wuzo_testing::ConfigureClient(msg_testing::ServicePhoneTest::kConsumerKey,
                                  msg_testing::ServicePhoneTest::kConsumerSecret,
                                  args_.server_url, "");
    Settle();
    return true;
  }

  // Pushes the chat screen with the peer, on a page of the portal's colour.
  ConversationView* OpenChat() {
    ChatMessageList page;
    MsgManager().GetMessages(Peer(), 0, &page);
    auto* view = new ConversationView(Peer(), page, nullptr, false);
    auto* holder = new views::View;
    holder->SetBackground(views::Background::CreateSolidBackground(0xFFE0E8EB));
    holder->SetLayoutManager(new views::FillLayout);
    holder->AddChildView(view);
    child_.Push(holder);
    return view;
  }

  void Push(views::View* page) { child_.Push(page); }
  void Settle() { child_.Settle(); }
  void FinishAnimations() { child_.FinishAnimations(); }
  views::View* Top() const { return child_.navigation()->GetTopView(); }
  bool WaitFor(const std::function<bool()>& done) {
    return msg_testing::RunLoopUntil(child_.loop(), done, kPhoneWaitMs);
  }
  bool Save(const std::string& name) { return child_.Save(args_.out, args_.role + "_" + name); }

  // Flags between the two phones: empty files in the shared folder.
  void Raise(const std::string& flag) { std::ofstream(args_.out + "/" + flag); }
  bool Raised(const std::string& flag) const {
    return std::filesystem::exists(args_.out + "/" + flag);
  }

  std::u16string Peer() const { return Int64ToWString(args_.peer); }

 private:
  const PhoneArgs args_;
  page_kit_testing::PageChild child_;
};

int Fail(const std::string& role, const std::string& why, int code) {
  fprintf(stderr, "%s's phone: %s\n", role.c_str(), why.c_str());
  return code;
}

int32_t StateOfOnlyMessage(const ConversationView* view) {
  return view->messages().size() == 1 ? view->messages().front().state : 0;
}

int RunAlice(const PhoneArgs& args) {
  Phone phone(args);
  if (!phone.Start()) return Fail(args.role, "cannot sign in", 3);
  ConversationView* chat = phone.OpenChat();
  if (!MsgPump::GetInstance()->Start()) return Fail(args.role, "pump did not start", 4);
  views::Button* show_text = page_kit_testing::FindButton(chat, u"show_text");
  if (!show_text) return Fail(args.role, "no show_text", 5);
  page_kit_testing::Tap(show_text);
  phone.Settle();
  views::Textfield* input = page_kit_testing::FindView<views::Textfield>(chat);
  if (!input) return Fail(args.role, "no input", 5);
  page_kit_testing::Tap(input);
  phone.Settle();
  platform::InjectText(kTyped);
  phone.Settle();
  if (!phone.Save("typed")) return Fail(args.role, "cannot save", 6);
  page_kit_testing::Tap(page_kit_testing::FindButton(chat, u"ok"));
  phone.Settle();
  if (!phone.WaitFor([&] { return StateOfOnlyMessage(chat) == CHAT_STATE_SENT; }))
    return Fail(args.role, "the message never came back sent", 7);
  if (chat->messages().front().content != kTyped) return Fail(args.role, "wrong text sent", 8);
  if (!phone.Save("sent")) return Fail(args.role, "cannot save", 6);
  phone.Raise("alice_saw_sent");
  if (!phone.WaitFor([&] { return StateOfOnlyMessage(chat) == CHAT_STATE_READ; }))
    return Fail(args.role, "no read receipt", 9);
  if (!phone.Save("read")) return Fail(args.role, "cannot save", 6);
  MsgPump::GetInstance()->Stop();
  return 0;
}

int RunBob(const PhoneArgs& args) {
  Phone phone(args);
  if (!phone.Start()) return Fail(args.role, "cannot sign in", 3);
  auto* list = new MessageView;
  phone.Push(list);
  list->LoadConversations();
  const std::u16string alice = phone.Peer();
  if (!phone.WaitFor([&] { return list->IsUnread(alice); }))
    return Fail(args.role, "alice's message never arrived", 10);
  if (!phone.Save("list")) return Fail(args.role, "cannot save", 6);
  // Alice has seen her message sent; now bob opens the conversation.
  if (!phone.WaitFor([&] { return phone.Raised("alice_saw_sent"); }))
    return Fail(args.role, "alice never saw her message sent", 11);
  auto* rows = page_kit_testing::FindView<layout::MListView>(list);
  if (!rows || rows->GetChildViewCount() < 2) return Fail(args.role, "no row for alice", 12);
  page_kit_testing::Tap(rows->GetChildViewAt(1));
  phone.FinishAnimations();
  if (list->open_conversation_id() != alice || list->IsUnread(alice))
    return Fail(args.role, "the tap did not open alice's conversation", 13);
  auto* portal = dynamic_cast<contact::UserPortalView*>(phone.Top());
  if (!portal || !portal->chat()) return Fail(args.role, "the tap opened no portal", 13);
  ConversationView* chat = portal->chat();
  if (chat->conversation_id() != alice || chat->GetCount() != 1 ||
      chat->messages().front().content != kTyped)
    return Fail(args.role, "the chat screen lacks alice's message", 14);
  if (!phone.Save("chat")) return Fail(args.role, "cannot save", 6);
  if (!phone.WaitFor([] { return MsgPump::GetInstance()->HasNoPendingTasks(); }))
    return Fail(args.role, "the read receipt never went", 15);
  // Leaving the portal closes the conversation on the list.
  page_kit_testing::Tap(page_kit_testing::FindButton(portal, u"back"));
  phone.FinishAnimations();
  if (phone.Top() != list || !list->open_conversation_id().empty())
    return Fail(args.role, "back did not close alice's conversation", 17);
  phone.Raise("bob_done");
  if (!phone.WaitFor([&] { return phone.Raised("alice_done"); }))
    return Fail(args.role, "alice never finished", 16);
  return 0;
}

WUZO_CHILD_MAIN(chat_screen_phone) {
  PhoneArgs args;
  if (!args.FromArgv(argc, argv)) return 2;
  const int result = args.role == "alice" ? RunAlice(args) : RunBob(args);
  if (args.role == "alice") std::ofstream(args.out + "/alice_done");
  return result;
}

// The state labels' colours appear nowhere else on the chat screen.
constexpr SkColor kSentColour = 0xFF56B60A;
constexpr SkColor kReadColour = 0xFFE19910;

class ChatScreensEndToEndTest : public msg_testing::ServicePhoneTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_BROKER();
    ASSERT_TRUE(TestBroker::NewIdentity(&alice_));
    ASSERT_TRUE(TestBroker::NewIdentity(&bob_));
    msg_testing::Owner owner;
    ASSERT_NO_FATAL_FAILURE(LogInWithService(owner));
    for (const BrokerIdentity* identity : {&alice_, &bob_}) {
      msg_testing::Owner account;
      account.uid = identity->uid;
      account.token = identity->token;
      account.secret = identity->secret;
      account.qname = identity->qname;
      AddServiceAccount(account);
      // The queues exist before anything is sent, as the service makes them
      // at registration.
      BrokerPeer setup;
      ASSERT_TRUE(setup.Connect(identity->token, identity->secret)) << setup.error();
      ASSERT_TRUE(setup.Bind(*identity)) << setup.error();
    }
  }

  // A fresh program folder with databases and the theme pack.
  static void MakePhoneFolder(const platform::ScopedTestFolder& folder) {
    ASSERT_TRUE(folder.valid());
    ASSERT_TRUE(tools::InstallDatabases(folder.Native(), nullptr));
    std::error_code error;
    std::filesystem::copy_file(WUZO_THEME_PACK_PATH, folder.Native("theme.zip"), error);
    ASSERT_FALSE(error) << error.message();
  }

  // Waits for the child `pid`, killing it after the phones' time.
  static int WaitPhone(int pid) {
    if (pid < 0) return -1;
    int status = 0;
    const bool ended = msg_testing::RunUntil(
        [&] { return waitpid(pid, &status, WNOHANG) == pid; }, 2 * kPhoneWaitMs + 10000);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  BrokerIdentity alice_, bob_;
};

TEST_F(ChatScreensEndToEndTest, ATypedMessageShowsOnThePeersScreenAndItsReadReceiptOnTheSenders) {
  for (const layout::ScreenCase& screen : layout::kScreenCases) {
    SCOPED_TRACE(screen.screen);
    platform::ScopedTestFolder alice_folder, bob_folder, out;
    ASSERT_NO_FATAL_FAILURE(MakePhoneFolder(alice_folder));
    ASSERT_NO_FATAL_FAILURE(MakePhoneFolder(bob_folder));
    PhoneArgs alice{"alice", out.Native(), bob_.uid, alice_, service_->ServerUrl()};
    PhoneArgs bob{"bob", out.Native(), alice_.uid, bob_, service_->ServerUrl()};
    const int bob_pid = wuzo_testing::SpawnChild(
        "chat_screen_phone", bob.ToArgv(),
        {{"WUZO_PROGRAM_DIR", bob_folder.Native()}, {"WUZO_SCREEN", screen.screen}});
    const int alice_pid = wuzo_testing::SpawnChild(
        "chat_screen_phone", alice.ToArgv(),
        {{"WUZO_PROGRAM_DIR", alice_folder.Native()}, {"WUZO_SCREEN", screen.screen}});
    EXPECT_EQ(0, WaitPhone(alice_pid));
    EXPECT_EQ(0, WaitPhone(bob_pid));
    std::map<std::string, SkBitmap> shots;
    for (const char* name : {"alice_typed", "alice_sent", "alice_read", "bob_list", "bob_chat"}) {
      const std::string file = std::string(name) + "-" + screen.screen + ".png";
      EXPECT_TRUE(layout::ReadSavedScreen(out, file, "chat_" + file, &shots[name])) << file;
    }
    // Alice's bubble is labelled sent, then read.
    EXPECT_TRUE(msg_ui_testing::ShowsColour(shots["alice_sent"], kSentColour));
    EXPECT_FALSE(msg_ui_testing::ShowsColour(shots["alice_sent"], kReadColour));
    EXPECT_TRUE(msg_ui_testing::ShowsColour(shots["alice_read"], kReadColour));
    EXPECT_FALSE(msg_ui_testing::ShowsColour(shots["alice_read"], kSentColour));
    // A peer's bubble carries no label.
    EXPECT_FALSE(msg_ui_testing::ShowsColour(shots["bob_chat"], kSentColour));
    EXPECT_FALSE(msg_ui_testing::ShowsColour(shots["bob_chat"], kReadColour));
  }
}

}  // namespace
