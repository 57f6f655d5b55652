#include "demo/newcomer_walk.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "screens/contact/sync_view.h"
#include "screens/contact/user_portal_view.h"
#include "layout/m_list_view.h"
#include "layout/test_views.h"
#include "screens/msg/conversation_view.h"
#include "layout/multi_choice_list_view.h"
#include "screens/tweet/select_contacts_view.h"
#include "demo/demo_driver.h"
#include "screens/msg/message_view.h"
#include "layout/contact_list_item.h"
#include "layout/long_press_button.h"
#include "msg/chat_message.h"
#include "platform/kernel/program_folder.h"
#include "platform/user/input.h"
#include "platform/phone/phone_sms.h"
#include "shell/account_upgrade_views.h"
#include "shell/app_entry.h"
#include "shell/login_view.h"
#include "shell/setting_view.h"
#include "views/controls/button/button.h"
#include "views/controls/textfield/textfield.h"

namespace demo {

namespace {

using Result = Driver::Result;

constexpr char16_t kMobile[] = u"13800000001";
constexpr char16_t kPassword[] = u"demo1234";
constexpr char16_t kPeerUid[] = u"20002";
constexpr int64_t kPeer = 20002;
constexpr char16_t kSaid[] = u"你好";
constexpr char16_t kSaidAgain[] = u"在吗";
// The guest's number and the profile it completes.
constexpr char16_t kGuestMobile[] = u"13800000009";
constexpr char16_t kGuestName[] = u"小红";
constexpr char16_t kGuestPassword[] = u"demo5678";
// Long enough for a clip the chat sends (one second at least).
constexpr DWORD kVoiceHoldMs = 1500;

// The chat of the contact portal on top, or null.
ConversationView* ShownChat() {
  auto* portal = FindShown<contact::UserPortalView>(Driver::ForegroundRoot());
  return portal && portal->chat() && Driver::Shown(portal->chat()) ? portal->chat() : nullptr;
}

// The shown text fields of `page`, in layout order.
std::vector<views::Textfield*> ShownTextfields(views::View* view) {
  std::vector<views::Textfield*> found;
  if (!view || !view->IsVisible()) return found;
  if (auto* field = dynamic_cast<views::Textfield*>(view)) {
    if (Driver::Shown(field)) found.push_back(field);
    return found;
  }
  for (int i = 0; i < view->GetChildViewCount(); ++i) {
    std::vector<views::Textfield*> more = ShownTextfields(view->GetChildViewAt(i));
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

views::Button* ShownButton(views::View* view, const std::u16string& id) {
  if (!view || !view->IsVisible()) return nullptr;
  if (auto* button = dynamic_cast<views::Button*>(view))
    if (button->GetStringId() == id) return Driver::Shown(button) ? button : nullptr;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (views::Button* found = ShownButton(view->GetChildViewAt(i), id)) return found;
  return nullptr;
}

// Types the text `text()` gives into the `index`th text field of the page
// `page()` gives: a tap gives it the focus, the keys follow once it has it.
void AddTyping(Driver* driver, const std::string& name, std::function<views::View*()> page,
               size_t index, std::function<std::u16string()> text) {
  driver->Add(name + " tapped", [page, index] {
    std::vector<views::Textfield*> fields = ShownTextfields(page());
    if (fields.size() <= index) return Result::kWait;
    Driver::Tap(fields[index]);
    return Result::kDone;
  });
  driver->Add(name + " typed", [page, index, text] {
    std::vector<views::Textfield*> fields = ShownTextfields(page());
    if (fields.size() <= index || !fields[index]->HasFocus()) return Result::kWait;
    const std::u16string typed = text();
    platform::InjectText(typed.c_str());
    return Result::kDone;
  });
  driver->Add(name + " shown", [page, index, text] {
    std::vector<views::Textfield*> fields = ShownTextfields(page());
    return fields.size() > index && fields[index]->text() == text() ? Result::kDone
                                                                    : Result::kWait;
  });
}

// Types `text` into the `index`th text field of the login form.
void AddTyping(Driver* driver, const std::string& name, size_t index, const char16_t* text) {
  AddTyping(driver, name, Driver::ForegroundRoot, index, [text] { return std::u16string(text); });
}

// On a small screen the keyboard covers the button `button_id` of the page
// `page()` gives: a tap on the page's title (the top bar that holds its
// button `bar_button_id`, else its first child) takes the focus from the
// field and puts the keyboard away.
void AddKeyboardPutAway(Driver* driver, const std::string& name,
                        std::function<views::View*()> page, const std::u16string& button_id,
                        const std::u16string& bar_button_id) {
  driver->Add(name, [page, button_id, bar_button_id] {
    views::View* shown = page();
    views::Button* button = ShownButton(shown, button_id);
    if (!button) return Result::kWait;
    if (!Driver::CoveredByKeyboard(button)) return Result::kDone;
    views::Button* in_bar = ShownButton(shown, bar_button_id);
    views::View* bar = in_bar ? in_bar->GetParent()
                              : (shown->GetChildViewCount() ? shown->GetChildViewAt(0) : nullptr);
    if (!bar) return Result::kWait;
    gfx::Point title(bar->width() / 2, bar->height() / 2);
    views::View::ConvertPointToScreen(bar, &title);
    Driver::TapAt(title.x(), title.y());
    return Result::kWait;
  });
}

// The password the service's SMS gave, or empty while none came: the newest
// message of the phone's inbox that tells one.
std::u16string SmsPassword() {
  std::vector<platform::SmsMessage> inbox;
  if (!platform::ReadSmsInbox(&inbox)) return std::u16string();
  const std::u16string marker = u"密码：";
  for (const platform::SmsMessage& sms : inbox) {
    const size_t at = sms.subject.find(marker);
    if (at == std::u16string::npos) continue;
    size_t end = at + marker.size();
    while (end < sms.subject.size() && sms.subject[end] >= u'0' && sms.subject[end] <= u'9') ++end;
    return sms.subject.substr(at + marker.size(), end - at - marker.size());
  }
  return std::u16string();
}

// The shown page of type T, or null.
template <class T>
std::function<views::View*()> PageOf() {
  return [] { return static_cast<views::View*>(FindShown<T>(Driver::ForegroundRoot())); };
}

// Whether the shown chat holds a message of `file_type` sent from here and
// the answer `answer`; fails the step when what was sent failed.
Result SentAndAnswered(Driver* driver, int32_t file_type, const std::u16string& answer,
                       const std::string& screen) {
  ConversationView* chat = ShownChat();
  if (!chat) return Result::kWait;
  bool sent = false;
  bool answered = false;
  for (const ChatMessage& message : chat->messages()) {
    if (message.file_type == file_type && message.sender_id != kPeer) {
      if (message.state == CHAT_STATE_FAILED) {
        driver->Save(screen);
        return driver->Fail("sending failed");
      }
      sent = sent || message.state != CHAT_STATE_SENDING;
    }
    answered = answered || message.content == answer;
  }
  if (!sent || !answered) return Result::kWait;
  if (!driver->Save(screen)) return driver->Fail("cannot save");
  return Result::kDone;
}

// Types `text` into the shown chat and sends it; `screen` is saved with the
// text typed.
void AddChatTyping(Driver* driver, const std::string& name, const char16_t* text,
                   const std::string& screen) {
  driver->Add(name + " field tapped", [] {
    ConversationView* chat = ShownChat();
    if (!chat) return Result::kWait;
    auto* input = FindShown<views::Textfield>(chat);
    if (!input) {
      // The chat starts on the voice button: the keyboard button brings the
      // text field.
      views::Button* show_text = ShownButton(chat, u"show_text");
      if (show_text) Driver::Tap(show_text);
      return Result::kWait;
    }
    Driver::Tap(input);
    return Result::kDone;
  });
  driver->Add(name + " typed", [text] {
    ConversationView* chat = ShownChat();
    auto* input = chat ? FindShown<views::Textfield>(chat) : nullptr;
    if (!input || !input->HasFocus()) return Result::kWait;
    platform::InjectText(text);
    return Result::kDone;
  });
  driver->Add(name + " sent", [driver, text, screen] {
    ConversationView* chat = ShownChat();
    auto* input = chat ? FindShown<views::Textfield>(chat) : nullptr;
    views::Button* ok = chat ? ShownButton(chat, u"ok") : nullptr;
    if (!input || input->text() != text || !ok || Driver::CoveredByKeyboard(ok))
      return Result::kWait;
    if (!driver->Save(screen)) return driver->Fail("cannot save");
    Driver::Tap(ok);
    return Result::kDone;
  });
}

// The picture the phone's file chooser gives: a screen the walk saved.
void ChooseFile(const std::string& path) {
  std::ofstream(platform::DeviceFolder("files") + "/choice") << path << "\n";
}

void AddSteps(Driver* driver) {
  // The login page, as a logged-out program opens it.
  driver->Add("login page", [driver] {
    views::View* root = Driver::ForegroundRoot();
    if (!FindShown<shell::LoginView>(root)) return Result::kWait;
    views::Button* show_login = ShownButton(root, u"show_login");
    if (!show_login) return Result::kWait;
    if (!driver->Save("login")) return driver->Fail("cannot save");
    Driver::Tap(show_login);
    return Result::kDone;
  });
  AddTyping(driver, "mobile number", 0, kMobile);
  AddTyping(driver, "password", 1, kPassword);
  AddKeyboardPutAway(driver, "keyboard put away", Driver::ForegroundRoot, u"login", u"back");
  driver->Add("login form sent", [driver] {
    views::Button* login = ShownButton(Driver::ForegroundRoot(), u"login");
    if (!login || Driver::CoveredByKeyboard(login)) return Result::kWait;
    if (!driver->Save("login_form")) return driver->Fail("cannot save");
    Driver::Tap(login);
    return Result::kDone;
  });
  // The demo account is new to the phone: the sync page follows the login.
  // It refuses while the phone's own contacts are read in, as a newcomer
  // would find; the run waits for that first.
  driver->Add("sync page", [driver] {
    views::View* root = Driver::ForegroundRoot();
    if (!FindShown<contact::SyncView>(root)) return Result::kWait;
    if (LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_LOCAL_SYNC)
      return Result::kWait;
    views::Button* sync = ShownButton(root, u"sync");
    if (!sync) return Result::kWait;
    if (!driver->Save("sync")) return driver->Fail("cannot save");
    Driver::Tap(sync);
    return Result::kDone;
  });
  driver->Add("sync result", [driver] {
    const std::u16string text = Driver::MessageBoxText();
    if (text.empty()) return Result::kWait;
    if (!driver->Save("sync_result")) return driver->Fail("cannot save");
    if (text != u"同步成功") return driver->Fail("the sync ended with " + WideToUTF8(text));
    Driver::AnswerMessageBox();
    return Result::kDone;
  });
  driver->Add("message list", [driver] {
    views::View* root = Driver::ForegroundRoot();
    if (!Driver::MessageBoxText().empty() || FindShown<contact::SyncView>(root))
      return Result::kWait;
    auto* list = FindShown<MessageView>(root);
    if (!list || !list->loaded()) return Result::kWait;
    if (!driver->Save("message_list")) return driver->Fail("cannot save");
    return Result::kDone;
  });
  // The new-conversation button opens the contact chooser: the synchronised
  // contacts are there. Cancel goes back to the list.
  driver->Add("contacts opened", [] {
    auto* list = FindShown<MessageView>(Driver::ForegroundRoot());
    views::Button* start = list ? ShownButton(list, u"conversation") : nullptr;
    if (!start || (LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_LOCAL_SYNC))
      return Result::kWait;
    Driver::Tap(start);
    return Result::kDone;
  });
  driver->Add("contacts", [driver] {
    auto* chooser = FindShown<wuzo::SelectContactsView>(Driver::ForegroundRoot());
    if (!chooser || !chooser->list() || !chooser->list()->model() ||
        chooser->list()->model()->GetCount() == 0)
      return Result::kWait;
    if (chooser->list()->model()->GetCount() != 4)
      return driver->Fail("the chooser lists " +
                          std::to_string(chooser->list()->model()->GetCount()) + " contacts");
    views::Button* cancel = ShownButton(chooser, u"cancel");
    if (!cancel) return Result::kWait;
    if (!driver->Save("contacts")) return driver->Fail("cannot save");
    Driver::Tap(cancel);
    return Result::kDone;
  });
  // 小明 has said hello: his conversation is on the list, marked unread.
  driver->Add("greeting", [driver] {
    auto* list = FindShown<MessageView>(Driver::ForegroundRoot());
    if (!list || !list->IsUnread(kPeerUid)) return Result::kWait;
    const ConversationRow* row = nullptr;
    for (const ConversationRow& each : list->rows())
      if (each.conversation_id == kPeerUid) row = &each;
    if (!row) return Result::kWait;
    if (!driver->Save("greeting")) return driver->Fail("cannot save");
    if (row->title != u"小明") return driver->Fail("the row is titled " + WideToUTF8(row->title));
    return Result::kDone;
  });
  // A tap on his row opens the conversation in his portal.
  driver->Add("conversation tapped", [] {
    auto* list = FindShown<MessageView>(Driver::ForegroundRoot());
    auto* rows = list ? FindShown<layout::MListView>(list) : nullptr;
    if (!rows) return Result::kWait;
    int index = 1;  // the assistant's row heads the list
    for (const ConversationRow& each : list->rows()) {
      if (each.conversation_id == kPeerUid) break;
      ++index;
    }
    if (index >= rows->GetChildViewCount()) return Result::kWait;
    Driver::Tap(rows->GetChildViewAt(index));
    return Result::kDone;
  });
  driver->Add("conversation", [driver] {
    ConversationView* chat = ShownChat();
    if (!chat || chat->messages().empty()) return Result::kWait;
    if (!driver->Save("conversation")) return driver->Fail("cannot save");
    return Result::kDone;
  });
  AddChatTyping(driver, "message", kSaid, "message_typed");
  // 小明 answers what he got.
  driver->Add("answer", [driver] {
    return SentAndAnswered(driver, CHAT_FILE_TEXT, std::u16string(u"收到：") + kSaid, "answer");
  });
  // A picture from the phone's files, through the chat's menu.
  driver->Add("picture menu", [] {
    auto* portal = FindShown<contact::UserPortalView>(Driver::ForegroundRoot());
    views::Button* menu = portal ? ShownButton(portal, u"operation") : nullptr;
    if (!menu) return Result::kWait;
    Driver::Tap(menu);
    return Result::kDone;
  });
  driver->Add("picture chosen", [driver] {
    auto* portal = FindShown<contact::UserPortalView>(Driver::ForegroundRoot());
    views::Button* picture = portal ? ShownButton(portal, u"attachment") : nullptr;
    if (!picture) return Result::kWait;
    if (!driver->Save("picture_menu")) return driver->Fail("cannot save");
    ChooseFile(driver->SavedPath("answer"));
    Driver::Tap(picture);
    return Result::kDone;
  });
  driver->Add("picture answer", [driver] {
    return SentAndAnswered(driver, CHAT_FILE_PICTURE, u"收到图片", "picture");
  });
  // A voice clip: the pen held on the record button, then lifted.
  driver->Add("voice bar", [] {
    ConversationView* chat = ShownChat();
    if (!chat) return Result::kWait;
    if (FindShown<layout::LongPressButton>(chat)) return Result::kDone;
    views::Button* show_audio = ShownButton(chat, u"show_audio");
    if (show_audio) Driver::Tap(show_audio);
    return Result::kWait;
  });
  auto held_since = std::make_shared<DWORD>(0);
  driver->Add("voice held", [held_since] {
    ConversationView* chat = ShownChat();
    auto* record = chat ? FindShown<layout::LongPressButton>(chat) : nullptr;
    if (!record) return Result::kWait;
    Driver::Press(record);
    *held_since = GetTickCount();
    return Result::kDone;
  });
  driver->Add("voice released", [driver, held_since] {
    ConversationView* chat = ShownChat();
    auto* record = chat ? FindShown<layout::LongPressButton>(chat) : nullptr;
    if (!record) return driver->Fail("the record button went away");
    if (GetTickCount() - *held_since < kVoiceHoldMs) return Result::kWait;
    if (!driver->Save("recording")) return driver->Fail("cannot save");
    Driver::Release(record);
    return Result::kDone;
  });
  driver->Add("voice answer", [driver] {
    return SentAndAnswered(driver, CHAT_FILE_VOICE, u"收到语音", "voice");
  });
  // Back on the list, a new conversation with 小明 from the contact chooser.
  driver->Add("back to the list", [] {
    auto* portal = FindShown<contact::UserPortalView>(Driver::ForegroundRoot());
    views::Button* back = portal ? ShownButton(portal, u"back") : nullptr;
    if (!back) return Result::kWait;
    Driver::Tap(back);
    return Result::kDone;
  });
  driver->Add("chooser opened", [] {
    views::View* root = Driver::ForegroundRoot();
    if (FindShown<contact::UserPortalView>(root)) return Result::kWait;
    auto* list = FindShown<MessageView>(root);
    views::Button* start = list ? ShownButton(list, u"conversation") : nullptr;
    if (!start) return Result::kWait;
    Driver::Tap(start);
    return Result::kDone;
  });
  driver->Add("chooser pick", [driver] {
    auto* chooser = FindShown<wuzo::SelectContactsView>(Driver::ForegroundRoot());
    if (!chooser || !chooser->list() || !chooser->list()->model() ||
        chooser->list()->model()->GetCount() == 0)
      return Result::kWait;
    std::vector<layout::ContactListItem> rows;
    chooser->list()->model()->GetItems(0, chooser->list()->model()->GetCount(), &rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].display_name != u"小明") continue;
      layout::MultiChoiceListView* list = chooser->list();
      gfx::Point row(list->width() / 3,
                     static_cast<int>(i) * list->row_height() + list->row_height() / 2);
      views::View::ConvertPointToScreen(list, &row);
      Driver::TapAt(row.x(), row.y());
      return Result::kDone;
    }
    return driver->Fail("小明 is not in the chooser");
  });
  driver->Add("chooser ok", [driver] {
    auto* chooser = FindShown<wuzo::SelectContactsView>(Driver::ForegroundRoot());
    views::Button* ok = chooser ? ShownButton(chooser, u"ok") : nullptr;
    if (!ok || chooser->GetChosenIds().size() != 1) return Result::kWait;
    if (!driver->Save("chooser")) return driver->Fail("cannot save");
    Driver::Tap(ok);
    return Result::kDone;
  });
  driver->Add("chooser chat", [driver] {
    const std::u16string box = Driver::MessageBoxText();
    if (!box.empty()) {
      driver->Save("chooser_chat");
      return driver->Fail("the chooser said " + WideToUTF8(box));
    }
    auto* portal = FindShown<contact::UserPortalView>(Driver::ForegroundRoot());
    ConversationView* chat = ShownChat();
    if (!portal || !chat || chat->messages().empty()) return Result::kWait;
    if (portal->uid() != kPeer) return driver->Fail("the chat is not with 小明");
    if (!driver->Save("chooser_chat")) return driver->Fail("cannot save");
    return Result::kDone;
  });
  AddChatTyping(driver, "message again", kSaidAgain, "chooser_typed");
  driver->Add("answer again", [driver] {
    return SentAndAnswered(driver, CHAT_FILE_TEXT, std::u16string(u"收到：") + kSaidAgain,
                           "chooser_answer");
  });
}


// The guest's way: "立即体验" on a fresh phone's login page makes a guest
// account.
void AddGuestAccountSteps(Driver* driver) {
  driver->Add("guest login page", [driver] {
    views::View* root = Driver::ForegroundRoot();
    if (!FindShown<shell::LoginView>(root)) return Result::kWait;
    views::Button* experience = ShownButton(root, u"experience");
    if (!experience) return Result::kWait;
    if (!driver->Save("guest_login")) return driver->Fail("cannot save");
    Driver::Tap(experience);
    return Result::kDone;
  });
}

// The screens of the guest's registration up to the SMS, and those of the
// login with its password; `prefix` stands before each name.
const std::vector<std::string> kRegistrationScreens = {
    "guest", "guest_settings", "register", "register_form", "register_sent", "sms_login"};
const std::vector<std::string> kSmsLoginScreens = {"sms_login_form", "complete_profile",
                                                   "complete_profile_form", "registered"};

// A guest's way to the SMS: a settings command that needs an account (my
// namecard) opens the mobile registration; the number sent, the login page
// follows and the password comes by SMS. `*password` is set to the newest
// SMS password unless it holds one already. The guest is logged in as
// `state` says: online when the account was made in this run, restored when
// it was made in an earlier one.
void AddRegistrationSteps(Driver* driver, const std::string& prefix,
                          LoginService::LoginState state,
                          std::shared_ptr<std::u16string> password) {
  // The message list of a guest offers the registration.
  driver->Add("guest", [driver, prefix, state] {
    views::View* root = Driver::ForegroundRoot();
    if (FindShown<shell::LoginView>(root)) return Result::kWait;
    auto* list = FindShown<MessageView>(root);
    if (!list || !list->loaded()) return Result::kWait;
    LoginService* service = LoginService::GetInstance();
    if (service->login_state() != state) return Result::kWait;
    if (service->user_status() != 0)
      return driver->Fail("the guest's status is " + std::to_string(service->user_status()));
    views::Button* settings = ShownButton(list, u"setting_view");
    if (!settings || !ShownButton(list, u"be_formal_user")) return Result::kWait;
    if (!driver->Save(prefix + "guest")) return driver->Fail("cannot save");
    Driver::Tap(settings);
    return Result::kDone;
  });
  driver->Add("guest settings", [driver, prefix] {
    auto* settings = FindShown<shell::SettingView>(Driver::ForegroundRoot());
    views::Button* namecard = settings ? ShownButton(settings, u"mynamecard") : nullptr;
    if (!namecard) return Result::kWait;
    if (settings->login_line().find(u"点击升级为注册用户") == std::u16string::npos)
      return driver->Fail("the settings say " + WideToUTF8(settings->login_line()));
    // Every line shows whole, the guest's long one too.
    const std::vector<std::u16string> cut = layout::CutTexts(settings);
    if (!cut.empty()) return driver->Fail("the settings cut " + WideToUTF8(cut.front()));
    if (!driver->Save(prefix + "guest_settings")) return driver->Fail("cannot save");
    Driver::Tap(namecard);
    return Result::kDone;
  });
  driver->Add("registration page", [driver, prefix] {
    if (!FindShown<shell::RegisterMobileView>(Driver::ForegroundRoot())) return Result::kWait;
    if (!(LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_ACCOUNT_REQUEST))
      return driver->Fail("the registration runs without its busy bit");
    if (!driver->Save(prefix + "register")) return driver->Fail("cannot save");
    return Result::kDone;
  });
  const auto register_page = PageOf<shell::RegisterMobileView>();
  AddTyping(driver, "guest's number", register_page, 0, [] { return std::u16string(kGuestMobile); });
  AddKeyboardPutAway(driver, "registration keyboard put away", register_page, u"ok", u"cancel");
  driver->Add("registration sent", [driver, prefix, register_page] {
    views::Button* ok = ShownButton(register_page(), u"ok");
    if (!ok || Driver::CoveredByKeyboard(ok)) return Result::kWait;
    if (!driver->Save(prefix + "register_form")) return driver->Fail("cannot save");
    Driver::Tap(ok);
    return Result::kDone;
  });
  driver->Add("registration message", [driver, prefix] {
    const std::u16string text = Driver::MessageBoxText();
    if (text.empty()) return Result::kWait;
    if (!driver->Save(prefix + "register_sent")) return driver->Fail("cannot save");
    if (text != u"请在收到短信后登录并完善个人信息")
      return driver->Fail("the registration said " + WideToUTF8(text));
    Driver::AnswerMessageBox();
    return Result::kDone;
  });
  // The login page follows with the number; the password is in the SMS.
  driver->Add("sms login page", [driver, prefix, password] {
    if (!Driver::MessageBoxText().empty()) return Result::kWait;
    auto* login = FindShown<shell::FirstRunLoginView>(Driver::ForegroundRoot());
    if (!login) return Result::kWait;
    if (login->number_text() != kGuestMobile)
      return driver->Fail("the login page has the number " + WideToUTF8(login->number_text()));
    if (password->empty()) *password = SmsPassword();
    if (password->empty()) return Result::kWait;
    if (!driver->Save(prefix + "sms_login")) return driver->Fail("cannot save");
    return Result::kDone;
  });
}

// The login with the SMS password `*password` asks for the profile; once it
// is complete the guest is a registered user, logged in as `state` says.
void AddSmsLoginSteps(Driver* driver, const std::string& prefix, LoginService::LoginState state,
                      std::shared_ptr<std::u16string> password) {
  const auto login_page = PageOf<shell::FirstRunLoginView>();
  AddTyping(driver, "sms password", login_page, 1, [password] { return *password; });
  AddKeyboardPutAway(driver, "sms login keyboard put away", login_page, u"login", u"back");
  driver->Add("sms login sent", [driver, prefix, login_page] {
    views::Button* login = ShownButton(login_page(), u"login");
    if (!login || Driver::CoveredByKeyboard(login)) return Result::kWait;
    if (!driver->Save(prefix + "sms_login_form")) return driver->Fail("cannot save");
    Driver::Tap(login);
    return Result::kDone;
  });
  // The new account's profile is still to complete.
  driver->Add("complete profile", [driver, prefix] {
    const std::u16string box = Driver::MessageBoxText();
    if (!box.empty()) {
      driver->Save(prefix + "complete_profile");
      return driver->Fail("the login said " + WideToUTF8(box));
    }
    if (auto* login = FindShown<shell::FirstRunLoginView>(Driver::ForegroundRoot())) {
      if (login->prompt_visible()) {
        driver->Save(prefix + "complete_profile");
        return driver->Fail("the login said " + WideToUTF8(login->prompt_text()));
      }
    }
    if (!FindShown<shell::CompleteProfileView>(Driver::ForegroundRoot())) return Result::kWait;
    if (LoginService::GetInstance()->user_status() != 1)
      return driver->Fail("the status is " +
                          std::to_string(LoginService::GetInstance()->user_status()));
    if (!driver->Save(prefix + "complete_profile")) return driver->Fail("cannot save");
    return Result::kDone;
  });
  const auto profile_page = PageOf<shell::CompleteProfileView>();
  AddTyping(driver, "real name", profile_page, 0, [] { return std::u16string(kGuestName); });
  AddTyping(driver, "new password", profile_page, 1, [] { return std::u16string(kGuestPassword); });
  AddKeyboardPutAway(driver, "profile keyboard put away", profile_page, u"ok", u"");
  driver->Add("profile sent", [driver, prefix, profile_page] {
    views::Button* ok = ShownButton(profile_page(), u"ok");
    if (!ok || Driver::CoveredByKeyboard(ok)) return Result::kWait;
    if (!driver->Save(prefix + "complete_profile_form")) return driver->Fail("cannot save");
    Driver::Tap(ok);
    return Result::kDone;
  });
  // Back on the settings: logged in as the registered user.
  driver->Add("registered", [driver, prefix, state] {
    const std::u16string box = Driver::MessageBoxText();
    if (!box.empty()) {
      driver->Save(prefix + "registered");
      return driver->Fail("the profile said " + WideToUTF8(box));
    }
    views::View* root = Driver::ForegroundRoot();
    if (FindShown<shell::CompleteProfileView>(root) || FindShown<shell::FirstRunLoginView>(root))
      return Result::kWait;
    auto* settings = FindShown<shell::SettingView>(root);
    if (!settings) return Result::kWait;
    LoginService* service = LoginService::GetInstance();
    if (service->user_status() != 3 || service->login_state() != state ||
        service->user_name() != kGuestMobile ||
        (service->GetStateFlags() & LoginService::BUSY_ACCOUNT_REQUEST))
      return Result::kWait;
    if (settings->login_line() != std::u16string(u"目前登录：") + kGuestName)
      return driver->Fail("the settings say " + WideToUTF8(settings->login_line()));
    if (!driver->Save(prefix + "registered")) return driver->Fail("cannot save");
    return Result::kDone;
  });
}

// The prefix of the screens of the run after the one that ended on the SMS.
constexpr char kNextDay[] = "next_day_";

void AddWalkSteps(Driver* driver, WalkKind kind) {
  auto password = std::make_shared<std::u16string>();
  switch (kind) {
    case WalkKind::kDemoAccount:
      AddSteps(driver);
      return;
    case WalkKind::kGuest:
      AddGuestAccountSteps(driver);
      AddRegistrationSteps(driver, "", LoginService::LOGIN_ONLINE, password);
      AddSmsLoginSteps(driver, "", LoginService::LOGIN_ONLINE, password);
      return;
    case WalkKind::kGuestUntilSms:
      AddGuestAccountSteps(driver);
      AddRegistrationSteps(driver, "", LoginService::LOGIN_ONLINE, password);
      return;
    case WalkKind::kGuestNextDay:
      // What the inbox holds before this run asks for anything: the SMS the
      // last run brought.
      driver->Add("the last run's sms", [driver, password] {
        *password = SmsPassword();
        if (password->empty()) return driver->Fail("the inbox holds no password");
        return Result::kDone;
      });
      AddRegistrationSteps(driver, kNextDay, LoginService::LOGIN_RESTORED, password);
      AddSmsLoginSteps(driver, kNextDay, LoginService::LOGIN_RESTORED, password);
      return;
  }
}

}  // namespace

std::vector<std::string> WalkScreens(WalkKind kind) {
  if (kind == WalkKind::kDemoAccount) {
    return {"login",        "login_form",    "sync",         "sync_result",  "message_list",
            "contacts",     "greeting",      "conversation", "message_typed", "answer",
            "picture_menu", "picture",       "recording",    "voice",        "chooser",
            "chooser_chat", "chooser_typed", "chooser_answer"};
  }
  std::vector<std::string> names;
  const std::string prefix = kind == WalkKind::kGuestNextDay ? kNextDay : "";
  if (kind != WalkKind::kGuestNextDay) names.push_back("guest_login");
  for (const std::string& name : kRegistrationScreens) names.push_back(prefix + name);
  if (kind != WalkKind::kGuestUntilSms)
    for (const std::string& name : kSmsLoginScreens) names.push_back(prefix + name);
  return names;
}

int RunNewcomerWalk(const std::string& out, WalkKind kind) {
  Driver driver(out);
  AddWalkSteps(&driver, kind);
  const char* const walk = kind == WalkKind::kDemoAccount ? "newcomer's" : "guest's";
  driver.Start([walk](const std::string& failure) {
    if (!failure.empty()) fprintf(stderr, "the %s walk stopped at %s\n", walk, failure.c_str());
    fflush(stderr);
    _exit(failure.empty() ? 0 : 3);
  });
  const char16_t* const args[] = {u"wuzo", nullptr};
  shell::WuzoMain(1, args);
  fprintf(stderr, "the program ended before the walk did\n");
  return 4;
}

}  // namespace demo
