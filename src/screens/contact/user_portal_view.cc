/*
 * Builds the page for one person or for several recipients. Each constructor parses the layout
 * through Build, which caches the named child views; AddChat then loads the conversation's stored
 * messages and embeds a chat screen in the content area. ButtonPressed dispatches on the sender's
 * string id, and ids it does not know, including the operation menu's commands, are forwarded to
 * the chat screen and close the menu. The chat screen calls back through HideOperationMenu, and
 * the tab bar through OnTabSelected, which only toggles the chat's visibility. When the layout
 * fails to parse, the cached pointers and chat_ stay null.
 */
#include "screens/contact/user_portal_view.h"

#include <memory>

#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "client/login_service.h"
#include "layout/config_parser.h"
#include "layout/layout_data.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "msg/msg_manager.h"
#include "screens/msg/group_send_view.h"
#include "screens/msg/message_view.h"
#include "page_kit/message_box.h"
#include "views/background.h"
#include "views/controls/button/text_button.h"
#include "views/controls/label.h"
#include "views/widget/widget.h"

namespace contact {
namespace {

// The recipients' line ("show_all") keeps clear of the back and menu buttons
// on either side of it, 56 pixels in, so that neither covers the other.
const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#E0E8EB\" ><view layout_width=\"fill_parent\" "
    u"background=\"@topbar_bg\" layout_height=\"30\" layout=\"relative\"><label id=\"name\" "
    u"font_color=\"#032869\" font_size=\"20\" alignment=\"center\" center_vertical=\"true\" "
    u"layout_width=\"fill_parent\"></label><button id=\"back\" center_vertical=\"true\" "
    u"pad_left=\"6\"><icon>topbar_ic_back</icon><normal>topbar_bg</normal><pushed>topbar_ic_"
    u"press</pushed></button><button id=\"action\" visible=\"false\" "
    u"align_parent_right=\"true\"  center_vertical=\"true\" "
    u"><icon>topbar_ic_send</icon><normal>topbar_bg</normal><pushed>topbar_ic_press</"
    u"pushed></button><button id=\"operation\" align_parent_right=\"true\"  "
    u"center_vertical=\"true\" "
    u"pad_right=\"6\"><icon>topbar_ic_more</icon><normal>topbar_bg</normal><pushed>topbar_ic_"
    u"press</pushed></button><button id=\"show_all\" visible=\"false\" "
    u"layout_width=\"fill_parent\" center_vertical=\"true\" alignment=\"center\" "
    u"pad_left=\"56\" "
    u"pad_right=\"56\"><normal_folder>topbar_btn</normal_folder><pushed_folder>topbar_btn</"
    u"pushed_folder></button></view><view id=\"tab_background\" visible=\"false\" "
    u"layout_width=\"fill_parent\" background=\"@topbar_bg\" layout_height=\"30\" "
    u"layout=\"relative\"><tabbar id=\"tab\" align_parent_top=\"true\" "
    u"center_horizontal=\"true\" layout_width=\"142\" layout_height=\"25\" "
    u"pad_top=\"3\"><item "
    u"id=\"message\"><text>短信</text><sel_bg>topbar_middle</sel_bg></item><item "
    u"id=\"namecard\"><text>名片</text><sel_bg>topbar_middle</sel_bg></item></tabbar></"
    u"view><view layout=\"relative\" layout_height=\"fill_parent\" "
    u"layout_width=\"fill_parent\"><view id=\"content\" layout=\"relative\" "
    u"layout_height=\"fill_parent\" layout_width=\"fill_parent\" ></view><view "
    u"id=\"operation_background\" visible=\"false\" layout=\"vertical\" "
    u"align_parent_right=\"true\" layout_width=\"90\" layout_height=\"215\" "
    u"pad_right=\"10\"><button id=\"photograph\" layout_width=\"80\" layout_height=\"45\" "
    u"pad_top=\"10\" pad_left=\"5\" "
    u"pad_right=\"5\"><icon>pop_camera</icon><normal_folder>pop_btn</"
    u"normal_folder><pushed_folder>pop_btn</pushed_folder></button><button "
    u"id=\"attachment\" layout_width=\"80\" layout_height=\"45\" pad_top=\"5\" "
    u"pad_left=\"5\" "
    u"pad_right=\"5\"><icon>pop_picture</icon><normal_folder>pop_btn</"
    u"normal_folder><pushed_folder>pop_btn</pushed_folder></button><button id=\"refresh\" "
    u"layout_width=\"80\" layout_height=\"45\" pad_top=\"5\" pad_left=\"5\" "
    u"pad_right=\"5\"><icon>pop_refresh</icon><normal_folder>pop_btn</"
    u"normal_folder><pushed_folder>pop_btn</pushed_folder></button><button id=\"delete\" "
    u"layout_width=\"80\" layout_height=\"45\" pad_top=\"5\" pad_left=\"5\" pad_right=\"5\" "
    u"pad_bottom=\"5\"><icon>pop_delete</icon><normal_folder>pop_btn</"
    u"normal_folder><pushed_folder>pop_btn</pushed_folder></button></view></view></root>";

}  // namespace

UserPortalView::UserPortalView(int64_t uid, int64_t contact_id, bool from_messages)
    : uid_(uid), contact_id_(contact_id), from_messages_(from_messages) {
  // A failed build returns before any chat screen exists, so chat_ stays null and the guarded
  // paths below skip it.
  if (!Build())
    return;
  tab_->SelectItem(from_messages_ ? u"message" : u"namecard");
  // A uid of 0 gives an empty conversation id, for which AddChat loads no messages. The chat is
  // visible only when the page was opened from the message page.
  AddChat(uid_ ? Int64ToWString(uid_) : std::u16string(), false, from_messages_);
}

UserPortalView::UserPortalView(const std::vector<ContactWithData>& recipients)
    : recipients_(recipients), several_recipients_(true) {
  if (!Build())
    return;
  show_all_->SetVisible(true);
  std::u16string conversation_id;
  std::u16string names;
  for (const ContactWithData& recipient : recipients_) {
    // The separator goes in before every entry but the first. Recipients with uids 1, 2, 3 named
    // 张三, 李四, 欧阳娜娜 give the id "1,2,3" and the line "发给：张三,李四,欧阳娜娜". An empty list gives an empty
    // id and no messages.
    if (!conversation_id.empty()) {
      conversation_id += u",";
      names += u",";
    }
    conversation_id += Int64ToWString(recipient.uid_);
    names += recipient.GetDisplayName();
  }
  // The show_all element is taken to be a text button, as the cast requires.
  static_cast<views::TextButton*>(show_all_)->SetText(u"发给：" + names);
  AddChat(conversation_id, true, true);
}

UserPortalView::~UserPortalView() = default;

// The one way to build a recipients page, since that constructor is private; the caller gets the
// new page and hands it to a page stack.
UserPortalView* UserPortalView::CreateForRecipients(
    const std::vector<ContactWithData>& recipients) {
  return new UserPortalView(recipients);
}

bool UserPortalView::Build() {
  layout::ConfigParser parser(this);
  // Set before Parse so the tab bar the parser creates reports to this page.
  parser.tab_bar_delegate = this;
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return false;
  }
  tab_ = static_cast<layout::TabBar*>(parser.GetViewById("tab"));
  operation_menu_ = parser.GetViewById("operation_background");
  content_ = parser.GetViewById("content");
  name_ = static_cast<views::Label*>(parser.GetViewById("name"));
  action_ = static_cast<views::Button*>(parser.GetViewById("action"));
  show_all_ = static_cast<views::Button*>(parser.GetViewById("show_all"));
  operation_menu_->SetBackground(views::Background::CreatePopBackground());
  return true;
}

void UserPortalView::AddChat(const std::u16string& conversation_id, bool several_recipients,
                             bool visible) {
  ChatMessageList messages;
  // Skipped for an empty id, which leaves the chat screen with no messages.
  if (!conversation_id.empty())
    MsgManager().GetMessages(conversation_id, 0, &messages);
  // The chat screen gets this page as its host, so its HideOperationMenu calls come back here.
  chat_ = new ConversationView(conversation_id, messages, this, several_recipients);
  auto* fill = new layout::RelativeLayoutData;
  fill->width = layout::LayoutData::kFillParent;
  fill->height = layout::LayoutData::kFillParent;
  chat_->SetLayoutData(fill);
  chat_->SetVisible(visible);
  content_->AddChildView(chat_);
}

void UserPortalView::SetName(const std::u16string& name) {
  if (!name_)
    return;
  name_->SetText(name);
  Layout();
  SchedulePaint();
}

void UserPortalView::ButtonPressed(views::Button* sender, const views::Event& event) {
  const std::u16string id = sender->GetStringId();
  if (id == u"back") {
    // Done before the pop: the page stack deletes this page, and nothing here touches members
    // afterwards.
    if (message_page_)
      message_page_->ClearOpenConversation();
    if (layout::NavigationView* navigation = layout::FindNavigationView(this))
      navigation->PopView(this, true, true);
  } else if (id == u"action") {
    HWND owner = GetWidget() ? GetWidget()->GetNativeView() : nullptr;
    // The owner check comes first, so if user_id() is 0, a uid of 0 gets the own-card box rather
    // than the non-user box.
    if (uid_ == LoginService::GetInstance()->user_id())
      page_kit::ShowMessageBox(owner, u"不能给自己发送名片", std::u16string(), MB_OK);
    else if (uid_ == 0)
      page_kit::ShowMessageBox(owner, u"该联系人不是WUZO用户，无法发送名片", std::u16string(),
                               MB_OK);
    else if (chat_)
      chat_->SendMyCard();
  } else if (id == u"show_all") {
    layout::NavigationView* navigation = layout::FindNavigationView(this);
    if (!navigation)
      return;
    // The list gets its own copy of the recipients.
    auto* list = new GroupSendView(recipients_);
    // Refused while another slide runs: the tap is lost, not the page.
    if (!navigation->PushView(list, true))
      delete list;
  } else if (id == u"operation") {
    operation_menu_->SetVisible(!operation_menu_->IsVisible());
    Layout();
    SchedulePaint();
    // Toggling the menu in either direction also closes the chat's emoticon panel.
    if (chat_)
      chat_->HideEmoticonPanel();
  } else {
    // Reached by the menu's photograph, attachment, refresh and delete, among others. The menu
    // closes after each, whether or not a chat screen exists.
    if (chat_)
      chat_->ButtonPressed(sender, event);
    HideOperationMenu();
  }
}

void UserPortalView::OnTabSelected(layout::TabBar* /*bar*/, const layout::TabItem& item) {
  // No namecard view exists, so only the chat screen changes.
  if (chat_)
    chat_->SetVisible(item.id == u"message");
  Layout();
  SchedulePaint();
}

void UserPortalView::HideOperationMenu() {
  // Returns early when the menu is already hidden, so no needless relayout or repaint happens.
  if (!operation_menu_ || !operation_menu_->IsVisible())
    return;
  operation_menu_->SetVisible(false);
  Layout();
  SchedulePaint();
}

}  // namespace contact
