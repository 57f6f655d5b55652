// The message list over a real chat store and the fake service: its rows,
// marks, sounds and login changes, and the page drawn on the headless
// screen of both sizes in a child process.
#include "screens/msg/message_view.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/string_number_conversions.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "screens/contact/user_portal_view.h"
#include "contact/wuzo_user_manager.h"
#include "fake_service/contact_endpoints.h"
#include "gtest/gtest.h"
#include "layout/idle_message_loop.h"
#include "layout/page_stack_test_window.h"
#include "layout/screen_test_util.h"
#include "msg/msg_manager.h"
#include "msg/msg_test_support.h"
#include "screens/msg/chat_screen_test.h"
#include "screens/msg/conversation_view.h"
#include "screens/msg/screen_child_test.h"
#include "page_kit/account_messages.h"
#include "page_kit/message_box_answerer.h"
#include "page_kit/message_box_view.h"
#include "page_kit/page_test_child.h"
#include "views/controls/button/text_button.h"
#include "views/controls/label.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"
#include "platform/display/screen.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/user/message.h"
#include "testing/child_process.h"
#include "views/screen_metrics.h"

namespace {

// The owner the fixtures sign in as.
const int64_t kOwner = msg_testing::Owner().uid;
constexpr int64_t kMinute = 60 * 1000000LL;

base::Time At(int year, int month, int day, int hour, int minute) {
  base::Time::Exploded when = {year, month, 0, day, hour, minute, 0, 0};
  return base::Time::FromExploded(true, when);
}

ChatMessage Message(const std::u16string& id, const std::u16string& conversation, int64_t sender,
                    const std::u16string& text, int64_t time) {
  ChatMessage message;
  message.id = id;
  message.conversation_id = conversation;
  message.sender_id = sender;
  message.state = sender == kOwner ? CHAT_STATE_SENDING : CHAT_STATE_RECEIVED;
  message.content = text;
  message.time_send = time;
  message.time_receive = time;
  return message;
}

TEST(MessageRowTextTest, PreviewsNameTheKindOfAMessageWithoutText) {
  const struct {
    const char16_t* conversation;
    const char16_t* text;
    int32_t type;
    const char16_t* preview;
  } cases[] = {
      {u"7", u"你好", CHAT_FILE_PICTURE, u"你好"}, {u"7", u"", CHAT_FILE_PICTURE, u"[图片]"},
      {u"7", u"", CHAT_FILE_NAMECARD, u"[名片]"},  {u"7", u"", CHAT_FILE_VOICE, u"[语音]"},
      {u"7", u"", CHAT_FILE_TEXT, u""},           {u"353", u"", CHAT_FILE_TEXT, u"你想跟小秘说些什么呢？"},
  };
  for (const auto& c : cases) {
    ConversationRow row;
    row.conversation_id = c.conversation;
    row.last_message.content = c.text;
    row.last_message.file_type = c.type;
    EXPECT_EQ(c.preview, MessageView::PreviewText(row)) << c.type << " " << WideToUTF8(c.text);
  }
}

TEST(MessageRowTextTest, TimesShowTheHourOnlyOnTodaysMonthAndDay) {
  const base::Time now = At(2026, 5, 20, 18, 0);
  const struct {
    base::Time sent;
    const char16_t* text;
  } cases[] = {
      {At(2026, 5, 20, 8, 5), u"08:05"},
      {At(2025, 5, 20, 23, 59), u"23:59"},  // a year ago: only month and day count
      {At(2026, 5, 19, 23, 59), u"05-19"},
      {At(2026, 1, 2, 0, 0), u"01-02"},
  };
  for (const auto& c : cases) {
    ChatMessage message;
    message.time_send = c.sent.ToInternalValue();
    EXPECT_EQ(c.text, MessageView::TimeText(message, now));
  }
  EXPECT_EQ(u"", MessageView::TimeText(ChatMessage(), now));
}

class MessageViewTest
    : public msg_ui_testing::ScreenTest<msg_testing::ServicePhoneTest, MessageView> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* sub : {"sound", "led"}) std::filesystem::remove_all(platform::DeviceFolder(sub));
  }

  void MakeView() {
    view_ = std::make_unique<MessageView>();
    view_->SetBounds(0, 0, 240, 300);
    view_->Layout();
  }

  std::vector<std::u16string> RowIds() const {
    std::vector<std::u16string> ids;
    for (const ConversationRow& row : view_->rows()) ids.push_back(row.conversation_id);
    return ids;
  }

  // Runs the loop until the history fetch the page started has ended.
  void WaitForHistory() {
    ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [] {
      return !(LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_HISTORY_FETCH);
    }));
    Settle();
  }

  static int Lines(const char* sub) {
    std::ifstream in(platform::DeviceFolder(sub) + "/events");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }
};

TEST_F(MessageViewTest, AnEmptyStoreShowsOnlyTheAssistantRow) {
  MakeView();
  view_->LoadConversations();
  WaitForHistory();
  EXPECT_TRUE(view_->loaded());
  EXPECT_EQ(1, view_->GetCount());
  EXPECT_EQ(u"WUZO小秘", view_->assistant_row().title);
  EXPECT_EQ(u"你想跟小秘说些什么呢？", MessageView::PreviewText(view_->assistant_row()));
  EXPECT_EQ(u"", MessageView::TimeText(view_->assistant_row().last_message, base::Time::Now()));
  EXPECT_EQ(nullptr, view_->GetItemView(1));
}

TEST_F(MessageViewTest, StoredConversationsBecomeRowsNewestFirstUnderTheAssistant) {
  WuzoUser peer;
  peer.uid = 7;
  peer.realname = u"张三";
  ASSERT_TRUE(WuzoUserManager().SaveUser(peer));
  const int64_t now = base::Time::Now().ToInternalValue();
  MsgManager store;
  for (ChatMessage message : {Message(u"a", u"7", 7, u"old", now - 3 * kMinute),
                              Message(u"b", u"8,9", kOwner, u"group", now - 2 * kMinute),
                              Message(u"c", u"353", 353, u"hello from the assistant", now)}) {
    ASSERT_TRUE(store.AddMessage(message));
  }
  MakeView();
  view_->LoadConversations();
  WaitForHistory();
  ASSERT_EQ(3, view_->GetCount());
  EXPECT_EQ(u"hello from the assistant", view_->assistant_row().last_message.content);
  std::vector<std::u16string> titles;
  for (const ConversationRow& row : view_->rows()) titles.push_back(row.title);
  EXPECT_EQ((std::vector<std::u16string>{u"群发(2)", u"张三"}), titles);
}

TEST_F(MessageViewTest, NewMessagesMoveTheirRowUpMarkItAndRingForOthersOnly) {
  std::string sound;
  ASSERT_TRUE(platform::NativePath(
      Profile::GetInstance()->GetDataDir().Append(u"breeding.wav").ToWString().c_str(), &sound));
  std::ofstream(sound, std::ios::binary) << std::string("RIFF\0\0\0\0WAVEfmt ", 16);
  const int64_t now = base::Time::Now().ToInternalValue();
  MakeView();
  view_->LoadConversations();
  WaitForHistory();
  const struct {
    ChatMessage message;
    std::vector<std::u16string> rows;
    bool unread;
    int rings;
  } cases[] = {
      {Message(u"m1", u"7", 7, u"hi", now), {u"7"}, true, 1},
      {Message(u"m2", u"8", 8, u"hey", now + 1), {u"8", u"7"}, true, 2},
      {Message(u"m3", u"7", kOwner, u"mine", now + 2), {u"7", u"8"}, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.message.id));
    ChatMessage message = c.message;
    ASSERT_TRUE(MsgManager().AddMessage(message));
    ASSERT_TRUE(message.is_new);
    view_->OnMessage(message);
    EXPECT_EQ(c.rows, RowIds());
    EXPECT_EQ(c.unread, view_->IsUnread(message.conversation_id));
    EXPECT_EQ(c.rings, Lines("sound"));
    EXPECT_EQ(2 * c.rings, Lines("led"));  // on, then off
  }
  // A message that was stored before changes no row.
  ChatMessage again = cases[1].message;
  ASSERT_TRUE(MsgManager().AddMessage(again));
  view_->OnMessage(again);
  EXPECT_EQ((std::vector<std::u16string>{u"7", u"8"}), RowIds());

  // The open conversation is not marked.
  ConversationRow row;
  row.conversation_id = u"8";
  view_->OpenConversation(row);
  EXPECT_FALSE(view_->IsUnread(u"8"));
  ChatMessage in_open = Message(u"m4", u"8", 8, u"seen", now + 3);
  ASSERT_TRUE(MsgManager().AddMessage(in_open));
  view_->OnMessage(in_open);
  EXPECT_FALSE(view_->IsUnread(u"8"));
  EXPECT_TRUE(view_->IsUnread(u"7"));
  EXPECT_EQ(u"8", view_->open_conversation_id());
}

TEST_F(MessageViewTest, AFetchedHistoryMarksItsUnreadConversationsButTheOpenOne) {
  MakeView();
  view_->LoadConversations();
  WaitForHistory();
  ConversationRow open;
  open.conversation_id = u"8";
  view_->OpenConversation(open);
  const int64_t now = base::Time::Now().ToInternalValue();
  for (ChatMessage message : {Message(u"a", u"7", 7, u"x", now), Message(u"b", u"8", 8, u"y", now),
                              Message(u"c", u"9", 9, u"z", now)}) {
    ASSERT_TRUE(MsgManager().AddMessage(message));
  }
  Profile::GetInstance()->SetUnreadId(u"7,8");
  PostThreadMessageW(GetCurrentThreadId(), kMsgHistoryFetched, 0, 0);
  Settle();
  EXPECT_EQ((std::vector<std::u16string>{u"9", u"8", u"7"}), RowIds());
  EXPECT_TRUE(view_->IsUnread(u"7"));
  EXPECT_FALSE(view_->IsUnread(u"8"));
  EXPECT_FALSE(view_->IsUnread(u"9"));
}

TEST_F(MessageViewTest, NoNewConversationWhileTheLocalSynchronisationRuns) {
  MakeView();
  page_kit_testing::MessageBoxAnswerer answerer;
  answerer.Answer("ok");
  LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, true);
  msg_ui_testing::Press(view_.get(), u"conversation");
  LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, false);
  EXPECT_EQ(std::vector<std::u16string>{u"正在本地同步"}, answerer.texts());
}

TEST_F(MessageViewTest, LoggingOutEmptiesThePageAndTheStoreRefillsIt) {
  const int64_t now = base::Time::Now().ToInternalValue();
  MsgManager store;
  ChatMessage stored = Message(u"a", u"7", 7, u"hi", now);
  ASSERT_TRUE(store.AddMessage(stored));
  MakeView();
  view_->LoadConversations();
  WaitForHistory();
  ASSERT_EQ(2, view_->GetCount());

  // The chat screen deleted or reloaded a conversation.
  ChatMessage other = Message(u"b", u"9", 9, u"new", now + 1);
  ASSERT_TRUE(store.AddMessage(other));
  PostThreadMessageW(GetCurrentThreadId(), kMsgMessageListChanged, 0, 0);
  Settle();
  EXPECT_EQ((std::vector<std::u16string>{u"9", u"7"}), RowIds());

  LoginService::GetInstance()->Logout();
  Settle();
  EXPECT_FALSE(view_->loaded());
  EXPECT_EQ(1, view_->GetCount());
  EXPECT_TRUE(view_->open_conversation_id().empty());
}

// The page on a page stack, as the main page shows it: what it opens goes on
// that stack.
class MessageViewOnStackTest : public MessageViewTest {
 protected:
  void SetUp() override {
    MessageViewTest::SetUp();
    if (HasFatalFailure()) return;
    contact::ContactManager::ResetCacheForTesting();
    endpoints_.Install(service_.get());
    page_ = new MessageView;
    MakeWindowWith(page_);
  }
  void TearDown() override {
    CloseWindow();
    contact::ContactManager::ResetCacheForTesting();
    MessageViewTest::TearDown();
  }

  void PopTop() { PopTopBackTo(page_); }

  static void SaveUser(int64_t uid, const char16_t* name) {
    WuzoUser user;
    user.uid = uid;
    user.realname = name;
    ASSERT_TRUE(WuzoUserManager().SaveUser(user));
  }

  fake_service::ContactEndpoints endpoints_;
  MessageView* page_ = nullptr;
};

TEST_F(MessageViewOnStackTest, ATappedRowOpensItsPortalWhoseBackClosesTheConversation) {
  SaveUser(7, u"张三");
  SaveUser(8, u"李四");
  const struct {
    const char16_t* conversation;
    int64_t uid;  // the portal's person; 0 for several recipients
    const char16_t* recipients;  // the several recipients' line
  } cases[] = {
      {u"7", 7, nullptr},
      {u"4242", 4242, nullptr},  // known neither as a contact nor as a user
      {u"7,8", 0, u"发给：张三,李四"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.conversation));
    ConversationRow row;
    row.conversation_id = c.conversation;
    row.title = u"标题";
    page_->OpenConversation(row);
    auto* portal = dynamic_cast<contact::UserPortalView*>(Top());
    ASSERT_NE(nullptr, portal);
    ASSERT_NE(nullptr, portal->chat());
    EXPECT_EQ(c.conversation, portal->chat()->conversation_id());
    EXPECT_TRUE(portal->chat()->IsVisible());
    EXPECT_EQ(c.uid, portal->uid());
    EXPECT_EQ(c.recipients != nullptr, portal->show_all()->IsVisible());
    if (c.recipients)
      EXPECT_EQ(c.recipients, static_cast<views::TextButton*>(portal->show_all())->text());
    EXPECT_EQ(c.conversation, page_->open_conversation_id());
    FinishAnimations();
    msg_ui_testing::Press(portal, u"back");
    EXPECT_TRUE(page_->open_conversation_id().empty());
    FinishAnimations();
    EXPECT_EQ(page_, Top());
  }
}

TEST_F(MessageViewOnStackTest, ChosenContactsBecomeTheOpenConversation) {
  // One contact has no uid yet: the service knows it by its number.
  endpoints_.AddUser("13900000055", 55);
  ContactWithData known = contact_testing::Person(u"张", u"三", u"13900000007");
  known.uid_ = 7;
  ContactWithData unknown = contact_testing::Person(u"王", u"五", u"13900000055");
  contact::ContactManagerSqlite writer(false, true);
  ASSERT_GT(writer.AddContact(&known), 0);
  ASSERT_GT(writer.AddContact(&unknown), 0);

  page_->OnContactChosen(unknown);
  auto* portal = dynamic_cast<contact::UserPortalView*>(Top());
  ASSERT_NE(nullptr, portal);
  EXPECT_EQ(55, portal->uid());
  EXPECT_EQ(u"55", portal->chat()->conversation_id());
  EXPECT_EQ(u"55", page_->open_conversation_id());
  ASSERT_NO_FATAL_FAILURE(PopTop());

  ContactWithData reached = unknown;
  reached.uid_ = 55;
  page_->OnContactsChosen({known, reached});
  portal = dynamic_cast<contact::UserPortalView*>(Top());
  ASSERT_NE(nullptr, portal);
  EXPECT_EQ(u"7,55", portal->chat()->conversation_id());
  EXPECT_EQ(u"发给：张三,王五", static_cast<views::TextButton*>(portal->show_all())->text());
  EXPECT_EQ(u"7,55", page_->open_conversation_id());
  FinishAnimations();
  msg_ui_testing::Press(portal, u"back");
  EXPECT_TRUE(page_->open_conversation_id().empty());
}

TEST_F(MessageViewOnStackTest, ACompletedProfileHidesTheUpgradeBar) {
  page_->LoadConversations();
  WaitForHistory();
  views::Button* upgrade = page_kit_testing::FindButton(page_, u"be_formal_user");
  ASSERT_NE(nullptr, upgrade);
  views::View* bar = upgrade->GetParent();
  EXPECT_TRUE(bar->IsVisible());
  PostThreadMessageW(GetCurrentThreadId(), page_kit::kMsgProfileCompleted, 0, 0);
  Settle();
  EXPECT_FALSE(bar->IsVisible());
}

// The page on the headless screen, in a full-screen window's page stack,
// with three conversations, one of them unread. argv: output folder.
WUZO_CHILD_MAIN(message_list_screen) {
  if (argc < 2) return 2;
  page_kit_testing::PageChild child("");
  if (!msg_testing::SignIn(msg_testing::Owner(), "127.0.0.1", 1)) return 3;
  for (auto [uid, name] : {std::pair<int64_t, const char16_t*>{7, u"张三"}, {8, u"李四"}}) {
    WuzoUser user;
    user.uid = uid;
    user.realname = name;
    if (!WuzoUserManager().SaveUser(user)) return 4;
  }
  const int64_t now = base::Time::Now().ToInternalValue();
  ChatMessage card = Message(u"a", u"8", 8, u"", now - 3 * 24 * 60 * kMinute);
  card.file_type = CHAT_FILE_NAMECARD;
  ChatMessage group = Message(u"b", u"7,8", kOwner, u"周末一起爬山吗？\n早上八点出发", now - 5 * kMinute);
  for (ChatMessage* message : {&card, &group})
    if (!MsgManager().AddMessage(*message)) return 5;
  auto* page = new MessageView;
  child.Push(page);
  page->LoadConversations();
  if (!msg_testing::RunLoopUntil(child.loop(), [] {
        return !(LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_HISTORY_FETCH);
      })) {
    return 6;
  }
  ChatMessage hello = Message(u"c", u"7", 7, u"在吗？下午开会", now);
  if (!MsgManager().AddMessage(hello)) return 5;
  page->OnMessage(hello);
  return child.Save(argv[1], "message_list") ? 0 : 7;
}

class MessageListScreenTest : public msg_ui_testing::ScreenChildTest {};

TEST_F(MessageListScreenTest, ThePageIsDrawnOnBothScreenSizes) {
  ExpectScreens("message_list_screen", {"message_list"},
                [](const layout::ScreenCase& screen, const std::string&, const SkBitmap& shot) {
                  // The unread row, the first under the assistant's, below the
                  // title bar and the guest's upgrade bar, is tinted.
                  const int y = screen.scale * (30 + 30 + 47 + 10);
                  EXPECT_TRUE(
                      layout::NearColour(*shot.getAddr32(screen.width - 4, y), 0xFFFFEFD6));
                });
}

}  // namespace
