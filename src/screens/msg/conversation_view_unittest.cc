// The chat screen over a real chat store: its rows and time lines, how the
// pump's notices change the listed messages, its commands, and the screen
// itself drawn on the headless screen of both sizes in a child process.
#include "screens/msg/conversation_view.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/string_number_conversions.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "client/theme_pack_test_util.h"
#include "client/login_service.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/reply.h"
#include "gtest/gtest.h"
#include "layout/idle_message_loop.h"
#include "layout/m_list_view.h"
#include "layout/page_stack_test_window.h"
#include "layout/screen_test_util.h"
#include "msg/media/download_queue.h"
#include "msg/media/media_file.h"
#include "msg/media/voice_clip_test_util.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "screens/msg/chat_bubble_view.h"
#include "msg/msg_test_support.h"
#include "screens/msg/chat_screen_test.h"
#include "screens/msg/screen_child_test.h"
#include "platform/display/screen.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/input.h"
#include "platform/windows.h"
#include "page_kit/input_dialog_view.h"
#include "page_kit/message_box_answerer.h"
#include "page_kit/message_box_window.h"
#include "page_kit/message_box_view.h"
#include "page_kit/page_test_child.h"
#include "page_kit/page_test_util.h"
#include "views/controls/label.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"
#include "testing/child_process.h"
#include "views/background.h"
#include "views/controls/button/text_button.h"
#include "views/fill_layout.h"
#include "views/focus/focus_manager.h"
#include "views/controls/textfield/textfield.h"
#include "platform/shell/sip.h"
#include "views/screen_metrics.h"

namespace {

// The owner the fixtures sign in as.
const int64_t kOwner = msg_testing::Owner().uid;
constexpr int64_t kPeer = 200;
const char16_t kPeerText[] = u"200";
// 2026-03-01 09:30 local time is far enough from any edge of a day.
int64_t BaseTime() {
  base::Time::Exploded when = {2026, 3, 0, 1, 9, 30, 0, 0};
  return base::Time::FromExploded(true, when).ToInternalValue();
}
constexpr int64_t kMinute = 60 * 1000000LL;

ChatMessage Message(const std::u16string& id, int64_t sender, int32_t state, int64_t time,
                    const std::u16string& text) {
  ChatMessage message;
  message.id = id;
  message.conversation_id = kPeerText;
  message.sender_id = sender;
  message.state = state;
  message.time_send = time;
  message.time_receive = time;
  message.content = text;
  return message;
}

class HostRecorder : public ConversationView::Host {
 public:
  void HideOperationMenu() override { ++hidden; }
  int hidden = 0;
};

// The chat screen with a host that counts how often its menu was hidden.
template <class Phone>
class ConversationTest : public msg_ui_testing::ScreenTest<Phone, ConversationView> {
 protected:
  HostRecorder host_;
};

class ConversationViewTest : public ConversationTest<msg_testing::LoggedInPhoneTest> {
 protected:
  // Stores `messages` and opens the screen on the newest page, as the
  // portal page does.
  void Open(const std::vector<ChatMessage>& messages) {
    MsgManager store;
    for (ChatMessage message : messages) ASSERT_TRUE(store.AddMessage(message));
    ChatMessageList page;
    ASSERT_TRUE(store.GetMessages(kPeerText, 0, &page));
    view_ = std::make_unique<ConversationView>(kPeerText, page, &host_, false);
    view_->SetBounds(0, 0, 240, 300);
    view_->Layout();
  }

  std::vector<int32_t> States() const {
    std::vector<int32_t> states;
    for (const ChatMessage& message : view_->messages()) states.push_back(message.state);
    return states;
  }

  void Press(const std::u16string& id) { msg_ui_testing::Press(view_.get(), id); }
};

TEST(ConversationTimeTextTest, ATimeLineShowsWhenSixWholeMinutesLieBetweenRows) {
  const struct {
    int64_t gap;
    bool shown;
  } cases[] = {
      {0, false},
      {5 * kMinute, false},
      {6 * kMinute - 1, false},
      {6 * kMinute, true},
      {-6 * kMinute, true},  // an older message listed below keeps its line too
      {90 * kMinute, true},
  };
  const ChatMessage above = Message(u"a", kPeer, CHAT_STATE_RECEIVED, BaseTime(), u"x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    ChatMessage row = above;
    row.time_send += c.gap;
    EXPECT_EQ(c.shown, !ConversationView::TimeTextFor(row, &above).empty());
  }
  EXPECT_EQ(u"2026-03-01 09:30", ConversationView::TimeTextFor(above, nullptr));
}

TEST_F(ConversationViewTest, RowsListTheOldestFirstWithTheirTimeLines) {
  // Sent 5 minutes apart, then 6: three rows, two time lines.
  ASSERT_NO_FATAL_FAILURE(Open({Message(u"m1", kPeer, CHAT_STATE_RECEIVED, BaseTime(), u"one"),
                                Message(u"m2", kOwner, CHAT_STATE_SENT, BaseTime() + 5 * kMinute,
                                        u"two"),
                                Message(u"m3", kPeer, CHAT_STATE_RECEIVED,
                                        BaseTime() + 11 * kMinute, u"three")}));
  ASSERT_EQ(3, view_->GetCount());
  EXPECT_EQ(u"m3", view_->messages().front().id);
  EXPECT_EQ(nullptr, view_->GetItemView(3));
  std::vector<std::u16string> lines;
  const ChatMessage* above = nullptr;
  for (auto it = view_->messages().rbegin(); it != view_->messages().rend(); ++it) {
    lines.push_back(ConversationView::TimeTextFor(*it, above));
    above = &*it;
  }
  EXPECT_EQ((std::vector<std::u16string>{u"2026-03-01 09:30", u"", u"2026-03-01 09:41"}), lines);
}

TEST_F(ConversationViewTest, PumpNoticesChangeOnlyThisConversationsRows) {
  ASSERT_NO_FATAL_FAILURE(Open({Message(u"sending", kOwner, CHAT_STATE_SENDING, BaseTime(), u"a"),
                                Message(u"sent", kOwner, CHAT_STATE_SENT, BaseTime() + 1, u"b"),
                                Message(u"failed", kOwner, CHAT_STATE_SENDING, BaseTime() + 2,
                                        u"c")}));
  // Newest first: failed, sent, sending.
  view_->OnSendTimeout(u"failed");
  EXPECT_EQ((std::vector<int32_t>{4, 2, 3}), States());

  ChatMessage other = Message(u"x", 300, CHAT_STATE_RECEIVED, BaseTime(), u"elsewhere");
  other.conversation_id = u"300";
  view_->OnMessage(other);
  EXPECT_EQ(3, view_->GetCount());

  // The echo of the waiting message makes it sent, without a second row.
  view_->OnMessage(Message(u"sending", kOwner, CHAT_STATE_RECEIVED, BaseTime(), u"a"));
  EXPECT_EQ((std::vector<int32_t>{4, 2, 2}), States());

  // A peer's message that reuses an id of the owner's is a row of its own.
  view_->OnMessage(Message(u"sent", kPeer, CHAT_STATE_RECEIVED, BaseTime() + 3, u"hi"));
  EXPECT_EQ((std::vector<int32_t>{1, 4, 2, 2}), States());

  // A delivery receipt changes nothing; a read receipt reads every sent row.
  RogerReceipt receipt;
  receipt.peer = kPeerText;
  receipt.state = CHAT_STATE_RECEIVED;
  view_->OnReceipt(receipt);
  EXPECT_EQ((std::vector<int32_t>{1, 4, 2, 2}), States());
  receipt.state = CHAT_STATE_READ;
  view_->OnReceipt(receipt);
  EXPECT_EQ((std::vector<int32_t>{1, 4, 5, 5}), States());

  // A read row stays read whatever late notice comes for it.
  view_->OnMessage(Message(u"sent", kOwner, CHAT_STATE_SENT, BaseTime() + 1, u"b"));
  EXPECT_EQ((std::vector<int32_t>{1, 4, 5, 5}), States());

  // The late echo of the failed message: the broker routed it after all.
  view_->OnMessage(Message(u"failed", kOwner, CHAT_STATE_RECEIVED, BaseTime() + 2, u"c"));
  EXPECT_EQ((std::vector<int32_t>{1, 2, 5, 5}), States());

  // The broker's refusal after the echo fails it again; a read row stays.
  view_->OnMessage(Message(u"failed", kOwner, CHAT_STATE_FAILED, BaseTime() + 2, u"c"));
  view_->OnMessage(Message(u"sent", kOwner, CHAT_STATE_FAILED, BaseTime() + 1, u"b"));
  EXPECT_EQ((std::vector<int32_t>{1, 4, 5, 5}), States());

  // Refused: no echo makes it sent again, but sending it again does.
  view_->OnMessage(Message(u"failed", kOwner, CHAT_STATE_REFUSED, BaseTime() + 2, u"c"));
  view_->OnMessage(Message(u"failed", kOwner, CHAT_STATE_RECEIVED, BaseTime() + 2, u"c"));
  EXPECT_EQ((std::vector<int32_t>{1, 6, 5, 5}), States());
  view_->OnMessage(Message(u"failed", kOwner, CHAT_STATE_SENDING, BaseTime() + 2, u"c"));
  EXPECT_EQ((std::vector<int32_t>{1, 3, 5, 5}), States());
}

TEST_F(ConversationViewTest, OkSendsTheTypedTextAndAnEmptyInputSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  Press(u"ok");
  EXPECT_EQ(0, view_->GetCount());
  EXPECT_EQ(0, host_.hidden);
  EXPECT_EQ(0, RowCount());

  Press(u"emo_im_smile");
  EXPECT_EQ(1, host_.hidden);
  Press(u"ok");
  ASSERT_EQ(1, view_->GetCount());
  EXPECT_EQ(u"[微笑]", view_->messages().front().content);
  EXPECT_EQ(kOwner, view_->messages().front().sender_id);
  EXPECT_EQ(1, RowCount());
  EXPECT_EQ(2, host_.hidden);
}

// What the file-open dialog stand-in "chooses" next; empty: a cancel.
void ChooseFile(const std::string& path) {
  std::ofstream(platform::DeviceFolder("files") + "/choice") << path;
}

TEST_F(ConversationViewTest, AttachmentSendsTheChosenFileOnlyWhenItIsAPicture) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  platform::ScopedTestFolder files;
  files.Write("a.png", theme_testing::MakePng(8, 6));
  files.Write("b.jpg", "not a picture");
  const struct {
    std::string choice;
    bool sent;
  } cases[] = {{"", false}, {files.Native("b.jpg"), false}, {files.Native("a.png"), true}};
  int hidden = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    ChooseFile(c.choice);
    const int before = view_->GetCount();
    Press(u"attachment");
    EXPECT_EQ(++hidden, host_.hidden);
    ASSERT_EQ(before + (c.sent ? 1 : 0), view_->GetCount());
    if (!c.sent) continue;
    EXPECT_EQ(CHAT_FILE_PICTURE, view_->messages().front().file_type);
    EXPECT_EQ(files.Wide("a.png"), view_->messages().front().file_path);
    EXPECT_EQ(1, RowCount());
  }
  std::filesystem::remove_all(platform::DeviceFolder("files"));
}

void CameraFile(const std::string& name, const std::string& bytes) {
  std::ofstream(platform::DeviceFolder("camera") + "/" + name, std::ios::binary) << bytes;
}

TEST_F(ConversationViewTest, APhotographIsSentFromWhereverTheCameraSavedIt) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  std::filesystem::remove_all(platform::DeviceFolder("camera"));
  // No view: the capture fails and the host's menu stays.
  Press(u"photograph");
  EXPECT_EQ(0, view_->GetCount());
  EXPECT_EQ(0, host_.hidden);

  CameraFile("view.jpg", theme_testing::MakePng(8, 8));
  Press(u"photograph");
  ASSERT_EQ(1, view_->GetCount());
  EXPECT_EQ(CHAT_FILE_PICTURE, view_->messages().front().file_type);
  const std::u16string first = view_->messages().front().file_path;
  EXPECT_NE(std::u16string::npos, first.find(u"_photo.jpg"));
  EXPECT_EQ(1, host_.hidden);

  // A camera that names its own files: the new file of the cache folder.
  // The phone's clock stands before any file's time, so that the file
  // system's coarse stamps cannot make the new file look older.
  CameraFile("save_as", "IMG_0001.jpg");
  std::string cache;
  ASSERT_TRUE(platform::NativePath(first.substr(0, first.rfind(u'\\')).c_str(), &cache));
  std::filesystem::remove_all(cache);
  platform::UseVirtualClock(1000, FILETIME{});
  Press(u"photograph");
  platform::UseRealClock();
  ASSERT_EQ(2, view_->GetCount());
  const std::u16string second = view_->messages().front().file_path;
  EXPECT_EQ(u"IMG_0001.jpg", second.substr(second.rfind(u'\\') + 1));

  // A picture that does not decode is not sent.
  CameraFile("view.jpg", "not a picture");
  std::filesystem::remove(platform::DeviceFolder("camera") + "/save_as");
  Press(u"photograph");
  EXPECT_EQ(2, view_->GetCount());
  EXPECT_EQ(3, host_.hidden);
  std::filesystem::remove_all(platform::DeviceFolder("camera"));
}

TEST_F(ConversationViewTest, DeleteAsksFirstAndOnlyOkEmptiesTheConversation) {
  ASSERT_NO_FATAL_FAILURE(Open({Message(u"m1", kPeer, CHAT_STATE_RECEIVED, BaseTime(), u"one"),
                                Message(u"m2", kOwner, CHAT_STATE_SENT, BaseTime() + 1, u"two")}));
  page_kit_testing::MessageBoxAnswerer answerer;
  answerer.Answer("cancel");
  Press(u"delete");
  EXPECT_EQ(std::vector<std::u16string>{u"确定删除所有消息？"}, answerer.texts());
  EXPECT_EQ(2, view_->GetCount());
  EXPECT_EQ(2, RowCount());
  EXPECT_EQ(0, host_.hidden);

  answerer.Answer("ok");
  Press(u"delete");
  EXPECT_EQ(std::vector<std::u16string>(2, u"确定删除所有消息？"), answerer.texts());
  EXPECT_EQ(0, view_->GetCount());
  EXPECT_EQ(0, RowCount());
  EXPECT_EQ(1, host_.hidden);
  // The message list hears that the conversation changed.
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, kMsgMessageListChanged, kMsgMessageListChanged,
                           PM_REMOVE));
}

TEST_F(ConversationViewTest, NoCommandRunsForAnUnknownPeerOrTheOwner) {
  const struct {
    const char16_t* conversation;
    const char16_t* told;
  } cases[] = {{u"", u"该用户不合法，不能进行相关操作"}, {u"100", u"不能对自己进行相关操作"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.conversation));
    ConversationView view(c.conversation, ChatMessageList(), &host_, false);
    page_kit_testing::MessageBoxAnswerer answerer;
    answerer.Answer("ok");
    msg_ui_testing::Press(&view, u"show_text");
    EXPECT_EQ(std::vector<std::u16string>{c.told}, answerer.texts());
    EXPECT_EQ(0, host_.hidden);
  }
}

TEST_F(ConversationViewTest, ScrollingToTheTopBringsTheOlderPageAbove) {
  std::vector<ChatMessage> messages;
  for (int i = 0; i < MsgManager::kPageSize + 3; ++i) {
    messages.push_back(Message(u"m" + Int64ToWString(i), kPeer, CHAT_STATE_RECEIVED,
                               BaseTime() + i * kMinute, u"text"));
  }
  ASSERT_NO_FATAL_FAILURE(Open(messages));
  ASSERT_EQ(MsgManager::kPageSize, view_->GetCount());
  view_->OnScrollStopped(layout::DragViewListener::kStoppedElsewhere);
  ASSERT_EQ(MsgManager::kPageSize, view_->GetCount());
  view_->OnScrollStopped(layout::DragViewListener::kStoppedAtTop);
  ASSERT_EQ(MsgManager::kPageSize + 3, view_->GetCount());
  EXPECT_EQ(u"m0", view_->messages().back().id);
  EXPECT_EQ(u"m12", view_->messages().front().id);
}

// A page of the service's copy of a conversation with kPeer, newest first.
nlohmann::json ServicePage(int64_t owner) {
  nlohmann::json page = nlohmann::json::array();
  for (int i = 3; i >= 1; --i) {
    page.push_back({{"id", "s" + std::to_string(i)},
                    {"sender", {{"id", kPeer}, {"name", "Peer"}}},
                    {"receiver", {{{"id", owner}, {"name", "Owner"}}}},
                    {"content", {{"text", "from the service " + std::to_string(i)}}},
                    {"timestamp", 1300000000000LL + i * 60000},
                    {"status", {{"sms_send", 1}}}});
  }
  return page;
}

// The screen in a window's page stack, so that the refresh's progress
// overlay has a stack to cover.
class ConversationWindowTest : public ConversationTest<msg_testing::ServicePhoneTest> {
 protected:
  void SetUp() override {
    ConversationTest::SetUp();
    if (HasFatalFailure()) return;
    MakeWindow();
  }

  ConversationView* Open(bool several) {
    ChatMessage local = Message(u"local", kPeer, CHAT_STATE_RECEIVED, BaseTime(), u"local");
    MsgManager().AddMessage(local);
    ChatMessageList page;
    MsgManager().GetMessages(kPeerText, 0, &page);
    auto* view = new ConversationView(kPeerText, page, &host_, several);
    navigation()->PushView(view, false);
    Settle();
    return view;
  }
};

TEST_F(ConversationWindowTest, RefreshReplacesTheRowsByTheServicesPageNewestAtTheBottom) {
  service_->SetReplies("im/more/200.json", {fake_service::Reply::Json(200, ServicePage(kOwner))});
  ConversationView* view = Open(false);
  msg_ui_testing::Press(view, u"refresh");
  ASSERT_EQ(1u, service_->RequestsTo("im/more/200.json").size());
  std::vector<std::u16string> ids;
  for (const ChatMessage& message : view->messages()) ids.push_back(message.id);
  EXPECT_EQ((std::vector<std::u16string>{u"s3", u"s2", u"s1"}), ids);
  EXPECT_EQ(1, host_.hidden);
  EXPECT_EQ(3, RowCount());
}

TEST_F(ConversationWindowTest, TheSoftKeyboardTakesTheBottomWhileTheInputHasTheFocus) {
  ConversationView* view = Open(false);
  const gfx::Rect before = view->GetBounds();
  msg_ui_testing::Press(view, u"show_text");
  views::Textfield* input = page_kit_testing::FindView<views::Textfield>(view);
  ASSERT_NE(nullptr, input);
  input->RequestFocus();
  Settle();
  SIPINFO sip = {};
  sip.cbSize = sizeof(sip);
  ASSERT_TRUE(SipGetInfo(&sip));
  const int keyboard = sip.rcSipRect.bottom - sip.rcSipRect.top;
  ASSERT_GT(keyboard, 0);
  EXPECT_EQ(before.width(), view->width());
  EXPECT_EQ(before.y(), view->y());
  // The keyboard and the empty menu bar under it.
  EXPECT_LE(view->height(), before.height() - keyboard);
  // "show_text" hid the host's menu, and so did the focus.
  EXPECT_EQ(2, host_.hidden);

  if (views::FocusManager* focus = view->GetFocusManager()) focus->ClearFocus();
  Settle();
  EXPECT_EQ(before, view->GetBounds());
}

TEST_F(ConversationWindowTest, AFailedOrGroupRefreshKeepsTheRows) {
  service_->SetReplies("im/more/200.json", {fake_service::Reply::Json(500, {})});
  for (bool several : {false, true}) {
    SCOPED_TRACE(several);
    ConversationView* view = Open(several);
    msg_ui_testing::Press(view, u"refresh");
    ASSERT_EQ(1, view->GetCount());
    EXPECT_EQ(u"local", view->messages().front().id);
  }
  // Only the one-peer screen asked, and its failure left the menu alone.
  EXPECT_EQ(1u, service_->RequestsTo("im/more/200.json").size());
  EXPECT_EQ(1, host_.hidden);
}

// The bubble that shows the message `id` in `view`'s list, or null when no
// row in sight shows it.
ChatBubbleView* ShownBubble(ConversationView* view, const std::u16string& id) {
  layout::MListView* list = page_kit_testing::FindView<layout::MListView>(view);
  for (int i = 0; list && i < list->GetChildViewCount(); ++i) {
    auto* bubble = dynamic_cast<ChatBubbleView*>(list->GetChildViewAt(i));
    if (bubble && bubble->message().id == id) return bubble;
  }
  return nullptr;
}

TEST_F(ConversationWindowTest, AFetchedHistoryListsTheStoresNewestPageWithTheNewestInView) {
  // The service holds twelve long messages of this conversation, newest
  // first, and one of another.
  const int64_t base_ms =
      static_cast<int64_t>(base::Time::FromInternalValue(BaseTime()).ToDoubleT()) * 1000;
  nlohmann::json history = nlohmann::json::array();
  std::string long_text;
  for (int i = 0; i < 8; ++i) long_text += "这是一条从服务器取回的很长的消息，";
  for (int i = 12; i >= 1; --i) {
    history.push_back({{"id", "h" + std::to_string(i)},
                       {"sender", {{"id", kPeer}, {"name", "Peer"}}},
                       {"receiver", {{{"id", kOwner}, {"name", "Owner"}}}},
                       {"content", {{"text", long_text + std::to_string(i)}}},
                       {"timestamp", base_ms + i * 60000},
                       {"status", {{"sms_send", 1}}}});
  }
  history.push_back({{"id", "elsewhere"},
                     {"sender", {{"id", 300}, {"name", "Other"}}},
                     {"receiver", {{{"id", kOwner}, {"name", "Owner"}}}},
                     {"content", {{"text", "not here"}}},
                     {"timestamp", base_ms}});
  service_->SetReplies("im/all.json", {fake_service::Reply::Json(200, history)});
  ConversationView* view = Open(false);
  ASSERT_EQ(1, view->GetCount());

  MsgManager fetcher;
  ASSERT_TRUE(fetcher.FetchHistory());
  ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [] {
    return !(LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_HISTORY_FETCH);
  }));
  Settle();

  // The store's newest page of this conversation, newest first.
  std::vector<std::u16string> ids;
  for (const ChatMessage& message : view->messages()) ids.push_back(message.id);
  EXPECT_EQ((std::vector<std::u16string>{u"h12", u"h11", u"h10", u"h9", u"h8", u"h7", u"h6",
                                         u"h5", u"h4", u"h3"}),
            ids);
  // Listed and scrolled so that the newest row shows at the bottom.
  layout::MListView* list = page_kit_testing::FindView<layout::MListView>(view);
  ASSERT_NE(nullptr, list);
  ASSERT_GT(list->GetContentHeight(), list->height());
  EXPECT_GT(list->first_row(), 0);
  EXPECT_NE(nullptr, ShownBubble(view, u"h12"));
}

TEST_F(ConversationWindowTest, AFinishedDownloadShowsTheVoiceClipInItsRow) {
  platform::ScopedTestFolder scratch;
  std::string amr;
  ASSERT_TRUE(msg_testing::MakeVoiceClip(scratch, &amr));
  service_->ServeMedia("media/v/clip.amr", amr);

  ChatMessage clip = Message(u"clip", kPeer, CHAT_STATE_RECEIVED, BaseTime() + kMinute, u"");
  clip.file_type = CHAT_FILE_VOICE;
  clip.url = UTF8ToWide(service_->ServerUrl() + "media/v/clip.amr");
  clip.file_path = CacheFilePathForUrl(clip.url);
  ASSERT_TRUE(MsgManager().AddMessage(clip));
  ConversationView* view = Open(false);
  ChatBubbleView* bubble = ShownBubble(view, u"clip");
  ASSERT_NE(nullptr, bubble);
  ASSERT_EQ(0, bubble->voice_length_ms());

  MsgPump::QueueMediaDownload(clip);
  ASSERT_TRUE(
      msg_testing::RunLoopUntil(&loop_, [] { return DownloadQueue::GetInstance()->IsIdle(); }));
  Settle();
  bubble = ShownBubble(view, u"clip");
  ASSERT_NE(nullptr, bubble);
  EXPECT_EQ(1000, bubble->voice_length_ms());
}

// The name dialog in front, or null.
page_kit::InputDialogView* NameDialogInFront() {
  auto* window = dynamic_cast<page_kit::MessageBoxWindow*>(
      views::GetWidgetWinFromWindow(GetForegroundWindow()));
  return window ? page_kit_testing::FindView<page_kit::InputDialogView>(window->GetRootView())
                : nullptr;
}

// A guest without a name: a send first asks for one with the name dialog.
class GuestNameTest : public ConversationWindowTest {
 protected:
  void SetUp() override {
    ConversationWindowTest::SetUp();
    if (HasFatalFailure()) return;
    endpoints_.Install(service_.get());
    LoginService::GetInstance()->SetRealName(u"");
  }

  // Queues the answer to the name dialog the next command may open: the
  // name `name` saved, or the dialog cancelled (null). Sets `*asked` when
  // a dialog opened.
  void AnswerNameDialog(const char16_t* name, bool* asked) {
    *asked = false;
    runner_.Post([name, asked] {
      page_kit::InputDialogView* dialog = NameDialogInFront();
      if (!dialog) return;
      *asked = true;
      if (name) dialog->input()->SetText(name);
      msg_ui_testing::Press(dialog, name ? u"ok" : u"cancel");
    });
  }

  fake_service::ContactEndpoints endpoints_;
  layout::WindowMessageRunner runner_;
};

TEST_F(GuestNameTest, ASendWaitsForTheNameAndACancelledDialogAbandonsIt) {
  ConversationView* view = Open(false);
  msg_ui_testing::Press(view, u"show_text");
  views::Textfield* input = page_kit_testing::FindView<views::Textfield>(view);
  ASSERT_NE(nullptr, input);
  const struct {
    const char16_t* name;  // typed into the dialog; null cancels it
    bool asked;
    bool sent;
  } cases[] = {
      {nullptr, true, false},
      {u"王五", true, true},
      {nullptr, false, true},  // named now: nothing is asked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? WideToUTF8(c.name) : "cancel");
    const int before = view->GetCount();
    input->SetText(u"你好");
    bool asked = false;
    AnswerNameDialog(c.name, &asked);
    msg_ui_testing::Press(view, u"ok");
    Settle();
    EXPECT_EQ(c.asked, asked);
    EXPECT_EQ(before + (c.sent ? 1 : 0), view->GetCount());
    // An abandoned send keeps the typed text.
    EXPECT_EQ(c.sent ? u"" : u"你好", input->text());
  }
  EXPECT_EQ(u"王五", LoginService::GetInstance()->GetRealName());
  EXPECT_EQ("王五", endpoints_.CardUpdate(kOwner).value("name", ""));
}

// The visible label under `view` that shows `text`, or null.
views::Label* FindLabel(views::View* view, const std::u16string& text) {
  if (!view->IsVisible()) return nullptr;
  if (auto* label = dynamic_cast<views::Label*>(view))
    if (label->GetText() == text) return label;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (views::Label* found = FindLabel(view->GetChildViewAt(i), text)) return found;
  return nullptr;
}

// The screen on the headless screen, in a full-screen window's page stack.
// argv: output folder.
WUZO_CHILD_MAIN(conversation_screen) {
  if (argc < 2) return 2;
  page_kit_testing::PageChild child("");
  if (!msg_testing::SignIn(msg_testing::Owner(), "", 0)) return 3;
  MsgManager store;
  std::vector<ChatMessage> messages = {
      Message(u"m1", kPeer, CHAT_STATE_RECEIVED, BaseTime(), u"你好，今天下午有空吗？"),
      Message(u"m2", kOwner, CHAT_STATE_READ, BaseTime() + 2 * kMinute, u"有空，三点见"),
      Message(u"m3", kOwner, CHAT_STATE_SENT, BaseTime() + 9 * kMinute, u"[微笑]"),
      Message(u"m4", kOwner, CHAT_STATE_FAILED, BaseTime() + 10 * kMinute, u"在哪里？")};
  for (ChatMessage& message : messages)
    if (!store.AddMessage(message)) return 4;
  ChatMessageList page;
  store.GetMessages(kPeerText, 0, &page);
  // The screen paints nothing of its own: the embedding page's background
  // shows through, as on the portal page.
  auto* page_view = new views::View;
  page_view->SetBackground(views::Background::CreateSolidBackground(0xFFE0E8EB));
  page_view->SetLayoutManager(new views::FillLayout);
  auto* view = new ConversationView(kPeerText, page, nullptr, false);
  page_view->AddChildView(view);
  child.Push(page_view);
  if (!child.Save(argv[1], "conversation")) return 5;
  // The text bar with the emoticon panel over the rows.
  for (const char16_t* id : {u"show_text", u"emo_im"}) {
    views::Button* button = page_kit_testing::FindButton(view, id);
    if (!button) return 6;
    page_kit_testing::Tap(button);
  }
  if (!child.Save(argv[1], "conversation_emoticons")) return 5;

  // A guest without a name sends: the name dialog comes over the screen.
  page_kit_testing::Tap(page_kit_testing::FindButton(view, u"emo_im"));
  auto* input = page_kit_testing::FindView<views::Textfield>(view);
  if (!input) return 6;
  input->SetText(u"明天见");
  LoginService::GetInstance()->SetRealName(u"");
  layout::WindowMessageRunner runner;
  bool dialog_saved = false;
  runner.Post([&] {
    page_kit::InputDialogView* dialog = NameDialogInFront();
    if (!dialog) return;
    platform::RunUntilIdle();
    dialog_saved = child.Save(argv[1], "conversation_name_dialog");
    msg_ui_testing::Press(dialog, u"cancel");
  });
  // Pressed from here, the dialog's own loop is the first to run the answer.
  msg_ui_testing::Press(view, u"ok");
  child.Settle();
  if (!dialog_saved) return 9;
  if (view->GetCount() != 4 || input->text() != u"明天见") return 10;
  LoginService::GetInstance()->SetRealName(msg_testing::Owner().real_name);

  // Hold to talk, on the virtual clock so that the seconds pass at once:
  // the overlay after two ticks, then the voice bubble once released.
  views::Button* show_audio = page_kit_testing::FindButton(view, u"show_audio");
  if (!show_audio) return 6;
  page_kit_testing::Tap(show_audio);
  SYSTEMTIME today = {};
  GetSystemTime(&today);
  FILETIME now = {};
  SystemTimeToFileTime(&today, &now);
  platform::UseVirtualClock(1000, now);
  views::View* record = page_kit_testing::FindButton(view, u"record_audio");
  if (!record) return 6;
  gfx::Point centre(record->width() / 2, record->height() / 2);
  views::View::ConvertPointToScreen(record, &centre);
  platform::InjectPen(platform::PenAction::kDown, {centre.x(), centre.y()});
  views::Label* state = nullptr;
  if (!msg_testing::RunLoopUntil(child.loop(), [&] {
        state = FindLabel(view, u"正在录音.. ");
        return state != nullptr;
      })) {
    return 7;
  }
  if (!child.Save(argv[1], "conversation_recording")) return 5;
  platform::InjectPen(platform::PenAction::kUp, {centre.x(), centre.y()});
  if (!msg_testing::RunLoopUntil(child.loop(), [&] {
        return view->GetCount() == 5 && view->messages().front().file_type == CHAT_FILE_VOICE;
      })) {
    return 8;
  }
  const bool saved = child.Save(argv[1], "conversation_voice");
  platform::UseRealClock();
  return saved ? 0 : 5;
}

class ConversationScreenTest : public msg_ui_testing::ScreenChildTest {};

TEST_F(ConversationScreenTest, TheScreenIsDrawnOnBothScreenSizes) {
  ExpectScreens("conversation_screen",
                {"conversation", "conversation_emoticons", "conversation_name_dialog",
                 "conversation_recording", "conversation_voice"},
                [](const layout::ScreenCase&, const std::string& name, const SkBitmap& shot) {
                  if (name != "conversation") return;
                  // The labels of the read, sent and failed messages.
                  for (SkColor label : {0xFFE19910u, 0xFF56B60Au, 0xFFDF5C5Au})
                    EXPECT_TRUE(msg_ui_testing::ShowsColour(shot, label)) << std::hex << label;
                });
}

}  // namespace
