// The contact portal in a child process on each screen size: the chat
// screen it embeds (hidden when opened from the contacts page, shown from
// the message page), its operation menu, the page for several recipients
// with its recipient list, and the way back.
#include "screens/contact/user_portal_view.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "layout/screen_test_util.h"
#include "msg/chat_message.h"
#include "msg/msg_manager.h"
#include "screens/msg/group_send_view.h"
#include "page_kit/message_box_answerer.h"
#include "page_kit/page_test_child.h"
#include "testing/child_process.h"
#include "testing/signed_in_service_test.h"
#include "views/controls/button/text_button.h"

namespace contact {
namespace {

// Builds a recipient with only a uid and a name split into last and first parts; the page joins
// them, so (1, 张, 三) appears as 张三.
ContactWithData Recipient(int64_t uid, const char16_t* last, const char16_t* first) {
  ContactWithData contact;
  contact.uid_ = uid;
  contact.last_name_ = last;
  contact.first_name_ = first;
  return contact;
}

// Names the top page by its type, so the facts read "portal" or "group send", and anything else
// reads "other".
std::string TopPage(page_kit_testing::PageChild* child) {
  views::View* top = child->navigation()->GetTopView();
  if (dynamic_cast<UserPortalView*>(top)) return "portal";
  if (dynamic_cast<GroupSendView*>(top)) return "group send";
  return "other";
}

// The send-card command refuses the owner and non-users, each with a box.
WUZO_CHILD_MAIN(portal_send_card) {
  // Needs the output folder and the server URL; exit code 2 means missing arguments.
  if (argc < 3) return 2;
  std::ofstream facts(std::string(argv[1]) + "/facts.txt");
  page_kit_testing::PageChild child(argv[2]);
  page_kit_testing::MessageBoxAnswerer boxes;
  // The uid 0 case runs first, so the non-user box text comes before the own-card one, the order
  // the last test expects.
  for (int64_t uid : {int64_t{0}, wuzo_testing::SignedInServiceTest::kOwnerUid}) {
    auto* page = new UserPortalView(uid, 0, false);
    child.Push(page);
    // The answer is queued before the press, so the box that the press opens is closed with "ok".
    boxes.Answer("ok");
    // Calls the handler directly with a synthetic release event at 0,0 instead of tapping.
    page->ButtonPressed(page_kit_testing::FindButton(page, u"action"),
                        views::MouseEvent(views::Event::ET_MOUSE_RELEASED, 0, 0, 0));
    child.navigation()->PopView(page, false, true);
    child.Settle();
  }
  for (const std::u16string& text : boxes.texts()) facts << WideToUTF8(text) << "\n";
  return 0;
}

// argv: output folder, server URL, script ("contacts", "messages",
// "recipients"). Writes one fact per line to facts.txt.
WUZO_CHILD_MAIN(portal_page) {
  if (argc < 4) return 2;
  const std::string out = argv[1];
  const std::string script = argv[3];
  std::ofstream facts(out + "/facts.txt");
  page_kit_testing::PageChild child(argv[2]);
  // A plain page under the portal, so after "back" the stack holds one page and the facts end with
  // "pages 1".
  child.Push(new views::View);
  UserPortalView* page;
  if (script == "recipients") {
    // These uids match the group conversation "1,2,3" that SetUp stores with one message, giving
    // "messages 1".
    page = UserPortalView::CreateForRecipients(
        {Recipient(1, u"张", u"三"), Recipient(2, u"李", u"四"), Recipient(3, u"欧阳", u"娜娜")});
  } else {
    // Uid 9001 matches the conversation with two stored messages. Only the "messages" script opens
    // it as from the message page, so only there does its chat show.
    page = new UserPortalView(9001, 2, script == "messages");
    page->SetName(u"李四");
  }
  child.Push(page);
  // Example line: "9001 chat 0 messages 2", with the visibility printed as 0 or 1.
  facts << WideToUTF8(page->chat()->conversation_id()) << " chat " << page->chat()->IsVisible()
        << " messages " << page->chat()->messages().size() << "\n";
  // Exit code 3 marks a failed screenshot.
  if (!child.Save(out, "portal_" + script)) return 3;

  if (script == "contacts") {
    // The menu opens over the empty content; its commands reach the hidden
    // chat screen and close the menu.
    page_kit_testing::Tap(page_kit_testing::FindButton(page, u"operation"));
    facts << "menu " << page->operation_menu()->IsVisible() << "\n";
    if (!child.Save(out, "portal_menu")) return 3;
    // Refresh is not one of the page's own ids, so it reaches the chat screen and closes the menu,
    // giving "menu 0".
    page_kit_testing::Tap(page_kit_testing::FindButton(page, u"refresh"));
    child.Settle();
    facts << "menu " << page->operation_menu()->IsVisible() << "\n";
  } else if (script == "recipients") {
    facts << WideToUTF8(static_cast<views::TextButton*>(page->show_all())->text()) << "\n";
    page_kit_testing::Tap(page->show_all());
    child.FinishAnimations();
    facts << TopPage(&child) << "\n";
    if (!child.Save(out, "portal_recipients_list")) return 3;
    // The list's cancel button brings the portal back to the top, giving "portal".
    page_kit_testing::Tap(
        page_kit_testing::FindButton(child.navigation()->GetTopView(), u"cancel"));
    child.FinishAnimations();
    facts << TopPage(&child) << "\n";
  }
  // Back pops the portal itself in every script.
  page_kit_testing::Tap(page_kit_testing::FindButton(page, u"back"));
  child.FinishAnimations();
  facts << "pages " << child.navigation()->GetChildViewCount() << "\n";
  return 0;
}

class PortalTest : public page_kit_testing::PageTest {
 protected:
  // The child main this fixture runs is portal_page.
  PortalTest() : PageTest("portal_page") {}

  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    // The owner's uid, as a login saves it.
    Profile::GetInstance()->SetInt64(profile_key::WUZO_USERID, kOwnerUid);
    // Two messages of the conversation with 9001 and one of the group.
    MsgManager store;
    const struct {
      const char16_t* id;
      const char16_t* conversation;
      int64_t sender;
      const char16_t* text;
    } kMessages[] = {{u"m1", u"9001", 9001, u"晚上一起吃饭吗？"},
                     {u"m2", u"9001", kOwnerUid, u"好的，七点见"},
                     {u"m3", u"1,2,3", kOwnerUid, u"周末爬山，大家都来"}};
    // Each message is stamped 60000000 later than the previous one, so m1, m2 and m3 are stored in
    // that order of time.
    int64_t time = 13300000000000000;
    for (const auto& m : kMessages) {
      ChatMessage message;
      message.id = m.id;
      message.conversation_id = m.conversation;
      message.sender_id = m.sender;
      message.name = m.sender == kOwnerUid ? u"我" : u"李四";
      message.content = m.text;
      message.time_send = message.time_receive = (time += 60000000);
      message.state = CHAT_STATE_RECEIVED;
      // A failed store ends SetUp with a fatal failure.
      ASSERT_TRUE(store.AddMessage(message));
    }
  }
};

TEST_F(PortalTest, OnePersonAndSeveralRecipientsOnBothScreens) {
  const struct {
    const char* script;
    std::vector<std::string> facts;
    std::vector<std::string> screens;
  } kCases[] = {
      {"contacts",
       {"9001 chat 0 messages 2", "menu 1", "menu 0", "pages 1"},
       {"portal_contacts", "portal_menu"}},
      {"messages", {"9001 chat 1 messages 2", "pages 1"}, {"portal_messages"}},
      {"recipients",
       {"1,2,3 chat 1 messages 1", "发给：张三,李四,欧阳娜娜", "group send", "portal", "pages 1"},
       {"portal_recipients", "portal_recipients_list"}},
  };
  // Every script runs on every screen size, each in its own output folder.
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    for (const auto& test : kCases) {
      SCOPED_TRACE(std::string(c.screen) + " " + test.script);
      platform::ScopedTestFolder out;
      EXPECT_EQ(test.facts, Run(test.script, c, out));
      page_kit_testing::ExpectScreens(out, test.screens, c.screen);
    }
  }
}

TEST_F(PortalTest, SendingTheCardRefusesTheOwnerAndNonUsers) {
  platform::ScopedTestFolder out;
  const std::vector<std::string> lines = page_kit_testing::RunPageChild(
      "portal_send_card", {out.Native(), service_->ServerUrl()}, "240x320", Folder(), out);
  EXPECT_EQ((std::vector<std::string>{"该联系人不是WUZO用户，无法发送名片", "不能给自己发送名片"}), lines);
}

}  // namespace
}  // namespace contact
