#include "screens/msg/message_view.h"

#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "base/logging.h"
#include "base/message_loop.h"
#include "base/string_number_conversions.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "client/zip_theme_provider.h"
#include "contact/contact_manager.h"
#include "contact/local_sync.h"
#include "contact/uid_lookup.h"
#include "screens/contact/user_portal_view.h"
#include "contact/wuzo_user_manager.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/config_parser.h"
#include "layout/m_list_view.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "msg/media/download_queue.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "screens/msg/conversation_view.h"
#include "screens/msg/message_page_links.h"
#include "page_kit/account_messages.h"
#include "page_kit/message_box.h"
#include "screens/tweet/select_contacts_view.h"
#include "utils/device_services.h"
#include "views/screen_metrics.h"
#include "views/widget/widget.h"

namespace {

const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#F2F3F4\">"
    u"<view layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"30\""
    u" background=\"@topbar_bg\">"
    u"<label layout_width=\"fill_parent\" alignment=\"center\" center_vertical=\"true\""
    u" font_color=\"#032869\" font_size=\"20\"><text>WUZO短信</text></label>"
    u"<button id=\"setting_view\" align_parent_left=\"true\" center_vertical=\"true\""
    u" pad_left=\"6\"><icon>topbar_ic_setting</icon><normal>topbar_bg</normal>"
    u"<pushed>topbar_ic_press</pushed></button>"
    u"<button id=\"conversation\" align_parent_right=\"true\" center_vertical=\"true\""
    u" pad_right=\"6\"><icon>topbar_ic_new</icon><normal>topbar_bg</normal>"
    u"<pushed>topbar_ic_press</pushed></button>"
    u"</view>"
    u"<view id=\"be_formal_user_background\" visible=\"false\" layout=\"vertical\""
    u" layout_width=\"fill_parent\" layout_height=\"30\" background=\"#e0f7ff\">"
    u"<button id=\"be_formal_user\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" alignment=\"center\" color=\"#088aad\" font_size=\"13\"><text>点击升级为注册用户</text>"
    u"</button></view>"
    u"<view id=\"get_new_messages_view\" visible=\"false\" layout=\"vertical\""
    u" layout_width=\"fill_parent\" layout_height=\"20\">"
    u"<label layout_width=\"fill_parent\" layout_height=\"fill_parent\" alignment=\"center\""
    u" font_size=\"14\"><text>下载中...</text></label></view>"
    u"<mlistview id=\"list\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" layout_weight=\"1.0\" background=\"#F2F3F4\"/>"
    u"</root>";

constexpr int kRowHeight = 47;
constexpr SkColor kUnreadColor = 0xFFFFEFD6;
constexpr SkColor kSeparatorColor = 0xFF69B0C2;
constexpr SkColor kGreyColor = 0xFF9C9D9D;

base::MessageLoopForUI* UiLoop() {
  return base::MessageLoopForUI::current();
}

bool LoggedIn() {
  return LoginService::GetInstance()->login_state() != LoginService::LOGOUT;
}

std::u16string AssistantId() {
  return Int64ToWString(Profile::GetAssistantUid());
}

SkBitmap ThemeBitmap(const char16_t* name) {
  ZipThemeProvider* theme = Profile::GetInstance()->GetThemeProvider();
  SkBitmap* bitmap = theme ? theme->GetBitmapNamed(name) : nullptr;
  return bitmap ? *bitmap : SkBitmap();
}

// The default face at `size` pixels, scaled for the screen.
gfx::Font FontOfSize(int size) {
  return gfx::Font::CreateFont(gfx::Font().GetFontName(), views::ScaleForScreen(size));
}

}  // namespace

// One row: avatar, title, time and preview; an unread row is tinted.
class ConversationItemView : public layout::DragTrackingView {
 public:
  explicit ConversationItemView(MessageView* page) : page_(page) { delayed_highlight_ = true; }

  void Fill(const std::u16string& title, ConversationRow* row, bool unread) {
    title_ = title;
    row_ = row;
    unread_ = unread;
    frame_ = ThemeBitmap(u"head_avatar_white");
    std::vector<int64_t> uids;
    MsgManager::SplitConversationId(row->conversation_id, &uids);
    avatar_ = SkBitmap();
    with_frame_ = false;
    if (uids.size() > 1) {
      avatar_ = ThemeBitmap(u"head_avatar_all");
    } else {
      WuzoUser user;
      if (uids.size() == 1 && WuzoUserManager().GetUser(uids[0], &user) && !user.avatar.empty()) {
        avatar_ = user.avatar;
        with_frame_ = true;
      } else {
        avatar_ = ThemeBitmap(u"head_avatar");
      }
    }
    for (char16_t& c : row->last_message.content)
      if (c == u'\n') c = u' ';
  }

  int GetHeightForWidth(int /*width*/) override { return views::ScaleForScreen(kRowHeight); }

  void Paint(gfx::Canvas* canvas) override {
    if (unread_) canvas->FillRectInt(kUnreadColor, 0, 0, width(), height());
    const gfx::Font title_font = FontOfSize(15);
    const gfx::Font small_font = FontOfSize(12);
    const int six = views::ScaleForScreen(6);
    const int side = views::ScaleForScreen(35);
    if (!avatar_.empty()) {
      canvas->DrawBitmapRectToRect(avatar_, 0, 0, avatar_.width(), avatar_.height(), six, six, side, side,
                            true);
    }
    if (with_frame_ && !frame_.empty()) canvas->DrawBitmapInt(frame_, six, six);
    canvas->DrawLineInt(kSeparatorColor, 0, height() - 1, width(), height() - 1);
    const int text_x = views::ScaleForScreen(45);
    canvas->DrawStringInt(title_, title_font, 0xFF000000, text_x, six, width() - text_x,
                          title_font.GetHeight());
    const std::u16string time = MessageView::TimeText(row_->last_message, base::Time::Now());
    if (!time.empty()) {
      canvas->DrawStringWithFlags(time, small_font, kGreyColor, 0, six,
                                  width() - views::ScaleForScreen(10), small_font.GetHeight(),
                                  gfx::Canvas::TEXT_ALIGN_RIGHT);
    }
    canvas->DrawStringInt(MessageView::PreviewText(*row_), small_font, kGreyColor, text_x,
                          six + title_font.GetHeight(), width() - views::ScaleForScreen(60),
                          small_font.GetHeight());
  }

  void OnClick(const views::MouseEvent& /*event*/) override {
    // The page may rebuild its rows while the portal opens; tap a copy.
    const ConversationRow row = *row_;
    page_->OpenConversation(row);
  }

 private:
  MessageView* const page_;
  std::u16string title_;
  ConversationRow* row_ = nullptr;
  bool unread_ = false;
  SkBitmap avatar_;
  SkBitmap frame_;
  bool with_frame_ = false;
};

MessageView::MessageView() : manager_(std::make_unique<MsgManager>()) {
  ResetAssistantRow();
  layout::ConfigParser parser(this);
  parser.drag_view_listener = this;
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  be_formal_user_background_ = parser.GetViewById("be_formal_user_background");
  get_new_messages_view_ = parser.GetViewById("get_new_messages_view");
  list_ = static_cast<layout::MListView*>(parser.GetViewById("list"));
  list_->set_provider(this);
  pump_ = MsgPump::GetInstance();
  UiLoop()->AddObserver(this);
  pump_->AddObserver(this);
  registered_ = true;
}

MessageView::~MessageView() {
  if (!registered_) return;
  pump_->Stop();
  pump_->RemoveObserver(this);
  UiLoop()->RemoveObserver(this);
}

void MessageView::ResetAssistantRow() {
  assistant_row_.last_message = ChatMessage();
  assistant_row_.last_message.time_send = 0;
  assistant_row_.title = kAssistantTitle;
  assistant_row_.conversation_id = AssistantId();
}

bool MessageView::IsUnread(const std::u16string& conversation_id) const {
  auto it = unread_.find(conversation_id);
  return it != unread_.end() && it->second;
}

void MessageView::LoadConversations() {
  if (!registered_ || !LoggedIn() || loaded_) return;
  be_formal_user_background_->SetVisible(LoginService::GetInstance()->user_status() != 3);
  Layout();
  loaded_ = true;
  pump_->Start();
  BuildRowsFromStore();
  StartHistoryFetch();
  list_->ResetScroll();
  ReloadList();
  SchedulePaint();
}

void MessageView::StartLocalSyncOnce() {
  if (local_sync_started_) return;
  local_sync_started_ = true;
  contact::StartLocalSyncThread();
}

void MessageView::StartHistoryFetch() {
  if (!manager_->FetchHistory()) return;
  get_new_messages_view_->SetVisible(true);
  Layout();
}

void MessageView::BuildRowsFromStore() {
  ChatMessageList last;
  if (!manager_->GetLastMessages(&last)) return;
  const std::u16string assistant = AssistantId();
  for (const ChatMessage& message : last) {
    if (message.conversation_id == assistant) {
      assistant_row_.last_message = message;
      continue;
    }
    ConversationRow row;
    row.last_message = message;
    row.conversation_id = message.conversation_id;
    MsgManager::GetConversationTitle(message.conversation_id, &row.title);
    AddRow(row);
  }
}

void MessageView::AddRow(const ConversationRow& row) {
  rows_.remove_if([&](const ConversationRow& listed) {
    return listed.conversation_id == row.conversation_id;
  });
  rows_.push_front(row);
}

void MessageView::ReloadList() {
  if (list_) list_->Reload();
}

std::u16string MessageView::PreviewText(const ConversationRow& row) {
  const ChatMessage& message = row.last_message;
  if (!message.content.empty()) return message.content;
  switch (message.file_type) {
    case CHAT_FILE_PICTURE: return u"[图片]";
    case CHAT_FILE_NAMECARD: return u"[名片]";
    case CHAT_FILE_VOICE: return u"[语音]";
    default: break;
  }
  return row.conversation_id == AssistantId() ? kAssistantPrompt : std::u16string();
}

std::u16string MessageView::TimeText(const ChatMessage& message, base::Time now) {
  if (message.time_send == 0) return std::u16string();
  base::Time::Exploded sent;
  base::Time::Exploded today;
  base::Time::FromInternalValue(message.time_send).Explode(true, &sent);
  now.Explode(true, &today);
  char text[16];
  if (sent.month == today.month && sent.day_of_month == today.day_of_month)
    snprintf(text, sizeof(text), "%02d:%02d", sent.hour, sent.minute);
  else
    snprintf(text, sizeof(text), "%02d-%02d", sent.month, sent.day_of_month);
  return UTF8ToWide(text);
}

void MessageView::MarkOpen(const std::u16string& conversation_id) {
  unread_.erase(conversation_id);
  open_conversation_id_ = conversation_id;
  ReloadList();
  SchedulePaint();
}

void MessageView::PushPage(views::View* page, bool animated) {
  layout::NavigationView* navigation = layout::FindNavigationView(this);
  if (!navigation) {
    delete page;
    return;
  }
  // A slide still running refuses the next one: the page then comes at once
  // rather than the tap being lost.
  if (!animated || !navigation->PushView(page, true)) navigation->PushView(page, false);
}

void MessageView::PushPortal(contact::UserPortalView* portal) {
  portal->set_message_page(this);
  PushPage(portal, true);
}

void MessageView::OpenConversation(const ConversationRow& row) {
  MarkOpen(row.conversation_id);
  std::vector<int64_t> uids;
  MsgManager::SplitConversationId(row.conversation_id, &uids);
  if (uids.size() == 1) pump_->PostReadReceipt(uids[0]);
  if (!layout::FindNavigationView(this)) return;
  contact::ContactManager contacts;
  std::vector<ContactWithData> people;
  for (int64_t uid : uids) {
    ContactWithData person;
    // A uid neither the contacts nor the user cache know still names the
    // conversation.
    if (!contacts.GetContactByUid(uid, &person)) person.uid_ = uid;
    people.push_back(person);
  }
  contact::UserPortalView* portal;
  if (people.size() == 1) {
    portal = new contact::UserPortalView(people[0].uid_, people[0].contact_id_, true);
    portal->SetName(row.title);
  } else {
    portal = contact::UserPortalView::CreateForRecipients(people);
  }
  PushPortal(portal);
}

void MessageView::OnContactChosen(const ContactWithData& contact) {
  ContactWithData person = contact;
  if (person.uid_ <= 0) {
    contact::ContactManager manager;
    contact::LookUpUid(&manager, &person);
  }
  auto* portal = new contact::UserPortalView(person.uid_, person.contact_id_, true);
  portal->SetName(person.GetDisplayName());
  MarkOpen(Int64ToWString(person.uid_));
  PushPortal(portal);
}

void MessageView::OnContactsChosen(const std::vector<ContactWithData>& contacts) {
  std::u16string conversation_id;
  for (const ContactWithData& person : contacts) {
    if (!conversation_id.empty()) conversation_id += u",";
    conversation_id += Int64ToWString(person.uid_);
  }
  contact::UserPortalView* portal = contact::UserPortalView::CreateForRecipients(contacts);
  MarkOpen(conversation_id);
  PushPortal(portal);
}

void MessageView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  if (id == u"conversation") {
    if (!LoggedIn()) return;
    // The chooser reads the contacts the local synchronisation is writing.
    if (LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_LOCAL_SYNC) {
      views::Widget* widget = GetWidget();
      page_kit::ShowMessageBox(widget ? widget->GetNativeView() : nullptr, u"正在本地同步",
                               std::u16string(), MB_OK);
      return;
    }
    PushPage(new wuzo::SelectContactsView(true, this), false);
  } else if (id == u"setting_view") {
    const MessagePageLinks& links = CurrentMessagePageLinks();
    if (links.create_setting_page) PushPage(links.create_setting_page(), false);
  } else if (id == u"be_formal_user") {
    const MessagePageLinks& links = CurrentMessagePageLinks();
    if (!links.create_upgrade_page) return;
    LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_ACCOUNT_REQUEST, true);
    PushPage(links.create_upgrade_page(), false);
  }
}

int MessageView::GetCount() {
  return static_cast<int>(rows_.size()) + 1;
}

views::View* MessageView::GetItemView(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  ConversationRow* row = &assistant_row_;
  if (index > 0) {
    auto it = rows_.begin();
    std::advance(it, index - 1);
    row = &*it;
  }
  auto* view = static_cast<ConversationItemView*>(pool_.Take());
  if (!view) view = new ConversationItemView(this);
  view->Fill(row->title, row, IsUnread(row->conversation_id));
  return view;
}

void MessageView::ReleaseItemView(views::View* view) {
  pool_.Recycle(view);
}

void MessageView::OnScrollStopped(int position) {
  if (position == kStoppedAtTop) StartHistoryFetch();
}

void MessageView::OnLoggedOut() {
  rows_.clear();
  loaded_ = false;
  local_sync_started_ = false;
  unread_.clear();
  open_conversation_id_.clear();
  ResetAssistantRow();
  ReloadList();
  pump_->Stop();
}

void MessageView::WillProcessMessage(const MSG& msg) {
  if (msg.hwnd || !registered_) return;
  switch (msg.message) {
    case kMsgLoginStateChanged:
      if (LoggedIn())
        LoadConversations();
      else
        OnLoggedOut();
      break;
    case kMsgMessageListChanged:
      rows_.clear();
      ResetAssistantRow();
      BuildRowsFromStore();
      ReloadList();
      SchedulePaint();
      break;
    case kMsgHistoryFetched: {
      std::vector<int64_t> uids;
      MsgManager::SplitConversationId(Profile::GetInstance()->GetUnreadId(), &uids);
      for (int64_t uid : uids) {
        const std::u16string id = Int64ToWString(uid);
        if (id != open_conversation_id_) unread_[id] = true;
      }
      BuildRowsFromStore();
      get_new_messages_view_->SetVisible(false);
      Layout();
      list_->ResetScroll();
      ReloadList();
      SchedulePaint();
      break;
    }
    case kMsgDownloadFinished:
      ReloadList();
      SchedulePaint();
      break;
    case page_kit::kMsgProfileCompleted:
      be_formal_user_background_->SetVisible(false);
      Layout();
      break;
    default:
      break;
  }
}

void MessageView::OnMessage(const ChatMessage& message) {
  if (!message.is_new || !registered_) return;
  const int64_t owner = LoginService::GetInstance()->user_id();
  if (message.conversation_id == AssistantId()) {
    assistant_row_.last_message = message;
  } else {
    ConversationRow row;
    row.last_message = message;
    row.conversation_id = message.conversation_id;
    MsgManager::GetConversationTitle(message.conversation_id, &row.title);
    AddRow(row);
  }
  const bool from_other = message.sender_id != owner;
  if (message.conversation_id != open_conversation_id_ && from_other)
    unread_[message.conversation_id] = true;
  ReloadList();
  SchedulePaint();
  if (!open_conversation_id_.empty() && open_conversation_id_ == message.conversation_id &&
      from_other) {
    pump_->PostReadReceipt(WideStringToInt64Value(open_conversation_id_));
  }
  if (WideStringToInt64Value(message.conversation_id) == message.sender_id) {
    Profile* profile = Profile::GetInstance();
    if (!profile->GetSoundClose()) utils::PlayWaveFile(profile->GetMessageSoundPath());
    if (!profile->GetShockClose()) utils::Vibrate();
  }
}

void MessageView::OnClick(const views::MouseEvent& event) {
  const int edge = views::ScaleForScreen(80);
  if (event.x() <= edge || event.x() >= width() - edge || event.y() >= views::ScaleForScreen(30))
    return;
  list_->ResetScroll();
  ReloadList();
  SchedulePaint();
}
