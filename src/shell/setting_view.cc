/*
 * The settings page: the constructor builds its view tree from the markup below, keeps the buttons
 * it needs by id and fills their lines from the profile and login state. Each button press goes to
 * RunCommand by the button's string id. That one dispatcher pushes pages onto the parent
 * navigation stack, flips stored settings, closes the window or logs out. While the page lives it
 * watches the UI thread's messages, and the login, verify-code, card and profile notices among
 * them rewrite the login line and lay the rows out again. LogOut refuses while shares, comments,
 * messages or downloads are pending; otherwise it stops the senders, then the pump, before logging
 * out.
 */
#include "shell/setting_view.h"

#include <memory>

#include "base/file_path.h"
#include "base/logging.h"
#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact_manager.h"
#include "contact/image_manager.h"
#include "screens/contact/sync_view.h"
#include "screens/contact/user_portal_view.h"
#include "layout/config_parser.h"
#include "layout/navigation_view.h"
#include "msg/msg_pump.h"
#include "platform/kernel/module.h"
#include "platform/user/message_box_headless.h"
#include "shell/about_view.h"
#include "page_kit/account_messages.h"
#include "page_kit/account_tasks.h"
#include "shell/account_upgrade_views.h"
#include "shell/branding.h"
#include "shell/browser.h"
#include "shell/companion_service.h"
#include "shell/ddraw_window.h"
#include "shell/net_config_view.h"
#include "shell/net_flow_view.h"
#include "page_kit/page_message.h"
#include "shell/register_wuzo_view.h"
#include "shell/set_favorite_view.h"
#include "shell/update_view.h"
#include "tweet/comment_publish_deque.h"
#include "tweet/record_publish_deque.h"
#include "views/controls/button/text_button.h"
#include "views/widget/widget.h"
#include "views/window/window.h"

namespace shell {

namespace {

// The ids here are the ones the constructor looks up and RunCommand compares against.
// "sync_progress" and "dorvane" start hidden and are shown only by code.
const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#e0e8eb\">"
    u"<view layout_width=\"fill_parent\" background=\"@topbar_bg\" layout_height=\"30\""
    u" layout=\"relative\">"
    u"<label font_color=\"#032869\" font_size=\"20\" alignment=\"center\""
    u" center_vertical=\"true\" center_horizontal=\"true\"><text>设置</text></label>"
    u"<button id=\"cancel\" align_parent_left=\"true\" center_vertical=\"true\""
    u" pad_left=\"6\" ><icon>topbar_ic_back</icon><normal>topbar_bg</normal><pushed>"
    u"topbar_ic_press</pushed></button></view>"
    u"<draggableviewex layout_width=\"fill_parent\" layout_height=\"fill_parent\"><id>"
    u"drag_view</id><groupview layout_width=\"fill_parent\" pad_top=\"20\"><group>"
    u"<button id=\"mynamecard\" layout=\"relative\" cell_height=\"36\" /></group>"
    u"</groupview><groupview layout_width=\"fill_parent\" pad_top=\"8\"><group>"
    u"<progressview id=\"sync_progress\" visible=\"false\""
    u" rotation_icon=\"setting_synchronism\" cell_height=\"36\"></progressview>"
    u"<button id=\"sync\" layout=\"relative\" visible=\"true\" cell_height=\"36\"><text>"
    u"同步联系人</text></button></group></groupview>"
    u"<groupview layout_width=\"fill_parent\" pad_top=\"8\"><group>"
    u"<button id=\"sound\" layout=\"relative\" visible=\"true\" cell_height=\"36\" />"
    u"<button id=\"shock\" layout=\"relative\" visible=\"true\" cell_height=\"36\" />"
    u"</group></groupview>"
    u"<groupview id=\"group\" layout_width=\"fill_parent\" pad_top=\"8\"><group>"
    u"<button id=\"update\" layout=\"relative\" cell_height=\"36\"><text>检查更新</text>"
    u"</button><button id=\"about\" layout=\"relative\" cell_height=\"36\"><text>"
    u"关于WUZO</text></button>"
    u"<button id=\"dorvane\" visible=\"false\" layout=\"relative\" cell_height=\"36\">"
    u"<text>dorvane应用中心</text></button></group></groupview>"
    u"<groupview layout_width=\"fill_parent\" pad_top=\"16\"><group>"
    u"<button id=\"logout\" cell_height=\"36\"><text>注销登录</text></button></group>"
    u"</groupview>"
    u"<button id=\"quit\" alignment=\"center\" layout_height=\"36\""
    u" layout_width=\"fill_parent\" pad_left=\"12\" pad_right=\"12\" pad_top=\"8\""
    u" pad_bottom=\"12\"><text>退出WUZO</text><normal_folder>btn_red</normal_folder>"
    u"<pushed_folder>btn_red</pushed_folder></button></draggableviewex></root>";

// Compared with the profile's issuer; only on a match does the constructor show the "dorvane" row.
const char16_t kPartnerIssuer[] = u"dorvane";

// The constructor and destructor both go through this, so they must run on the same UI thread for
// the observer removal to match the registration.
base::MessageLoopForUI* UiLoop() {
  return base::MessageLoopForUI::current();
}

// Fetches the full-size avatars off the UI thread.
class OriginalImagesTask : public page_kit::AccountTask {
 public:
  // `window` is the page widget's native view, or null when the page has no widget yet.
  explicit OriginalImagesTask(HWND window) : window_(window) {}

 protected:
  // Always reports success and leaves the text out-parameter untouched.
  bool Request(std::u16string* /*text*/) override {
    ImageManager().DownloadOriginalImages(window_);
    return true;
  }

 private:
  const HWND window_;
};

}  // namespace

// On a parse failure the view stays empty: every cached pointer stays null, and the rest,
// including the observer registration, is skipped.
SettingView::SettingView() {
  layout::ConfigParser parser(this);
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  group_ = parser.GetViewById("group");
  sync_progress_ = parser.GetViewById("sync_progress");
  mynamecard_ = static_cast<views::TextButton*>(parser.GetViewById("mynamecard"));
  // Kept before any fitting, so FitLoginLine always shrinks from the layout's own size instead of
  // from an already shrunk font.
  login_font_ = mynamecard_->font();
  sound_ = static_cast<views::TextButton*>(parser.GetViewById("sound"));
  shock_ = static_cast<views::TextButton*>(parser.GetViewById("shock"));
  sync_ = parser.GetViewById("sync");
  logout_ = parser.GetViewById("logout");
  dorvane_ = parser.GetViewById("dorvane");
  SetSoundLines();
  if (Profile::GetInstance()->GetIssuer() == kPartnerIssuer) dorvane_->SetVisible(true);
  SetLoginLine(false);
  // From here on WillProcessMessage sees the UI thread's messages until the destructor removes
  // this observer.
  UiLoop()->AddObserver(this);
}

SettingView::~SettingView() {
  UiLoop()->RemoveObserver(this);
}

// These accessors return empty or false when the parse failed and the buttons were never found.
std::u16string SettingView::login_line() const {
  return mynamecard_ ? mynamecard_->text() : std::u16string();
}

std::u16string SettingView::sound_line() const {
  return sound_ ? sound_->text() : std::u16string();
}

std::u16string SettingView::shock_line() const {
  return shock_ ? shock_->text() : std::u16string();
}

bool SettingView::partner_visible() const {
  return dorvane_ && dorvane_->IsVisible();
}

void SettingView::SetSoundLines() {
  Profile* profile = Profile::GetInstance();
  sound_->SetText(profile->GetSoundClose() ? u"声音提醒(关闭)" : u"声音提醒(开启)");
  shock_->SetText(profile->GetShockClose() ? u"震动提醒(关闭)" : u"震动提醒(开启)");
}

// While a verify code is awaited or the user is logged out, the button keeps its previous text.
// Status 3 with a name gets the prefixed name. No name gets the guest line, and `refresh` picks
// the prefixed form. A name with any other status, say status 2 and "张三", gets the name followed
// by the upgrade hint.
void SettingView::SetLoginLine(bool refresh) {
  LoginService* service = LoginService::GetInstance();
  if (service->waiting_verify_code() || service->login_state() == LoginService::LOGOUT) return;
  const std::u16string name = service->GetRealName();
  std::u16string line;
  if (service->user_status() == 3 && !name.empty())
    line = u"目前登录：" + name;
  else if (name.empty())
    line = refresh ? u"目前登录：体验者（点击升级为注册用户）" : u"体验者(点击升级为注册用户)";
  else
    line = name + u"（点击升级为注册用户）";
  mynamecard_->SetText(line);
  FitLoginLine();
}

// Before the first layout the width is 0, so nothing is fitted; Layout calls this again once the
// width is known. Each step is one size smaller, so a size-14 font ends at size 8 at the smallest,
// even if the line still overflows.
void SettingView::FitLoginLine() {
  if (!mynamecard_ || mynamecard_->width() <= 0) return;
  // A few steps down at most: the line stays readable.
  constexpr int kMostSteps = 6;
  const std::u16string line = mynamecard_->text();
  const int room = mynamecard_->width() - mynamecard_->GetInsets().width();
  gfx::Font font = login_font_;
  for (int step = 0; step < kMostSteps && font.GetStringWidth(line) > room; ++step)
    font = font.DeriveFontBySize(-1);
  mynamecard_->SetFont(font);
  mynamecard_->SetText(line);  // measured again in that font
  mynamecard_->SchedulePaint();
}

// The base layout runs first so the button already has its new width when the line is measured.
void SettingView::Layout() {
  View::Layout();
  FitLoginLine();
}

// Laying out the group's parent moves the sibling rows when a row of the group is shown or hidden.
void SettingView::LayOutGroup() {
  if (group_ && group_->GetParent()) group_->GetParent()->Layout();
  SchedulePaint();
}

void SettingView::ShowSyncButton() {
  sync_progress_->SetVisible(false);
  sync_->SetVisible(true);
  LayOutGroup();
}

// Takes ownership of `page`: without a NavigationView parent it is deleted at once.
void SettingView::Push(views::View* page, bool animated) {
  auto* navigation = dynamic_cast<layout::NavigationView*>(GetParent());
  if (!navigation) {
    delete page;
    return;
  }
  if (!navigation->PushView(page, animated)) navigation->PushView(page, false);
}

void SettingView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  RunCommand(sender->GetStringId());
}

// The status is read once on entry, and unknown ids do nothing. For "sync", status 1 completes the
// profile, any status but 3 opens the upgrade, and 3 synchronises; "mynamecard" does nothing for
// status 3.
void SettingView::RunCommand(const std::u16string& id) {
  Profile* profile = Profile::GetInstance();
  const int status = LoginService::GetInstance()->user_status();
  if (id == u"cancel") {
    page_kit::PopPage(this);
  } else if (id == u"sync") {
    if (status == 1)
      RunCompleteProfile(this);
    else if (status != 3)
      OpenUpgrade();
    else
      RunContactSync();
  } else if (id == u"mynamecard") {
    if (status == 1)
      RunCompleteProfile(this);
    else if (status != 3)
      OpenUpgrade();
  } else if (id == u"about") {
    Push(new AboutView, true);
  } else if (id == u"update") {
    // With a null module this is the running program's path. The returned length is the count of
    // characters written, so a failure gives an empty path.
    char16_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    Push(new UpdateView(FilePath(std::u16string(module, length))), false);
  } else if (id == u"quit") {
    // Closing the main window also closes the message page, which stops the pump, as the leave
    // test relies on.
    if (views::Window* window = GetWindow()) window->Close();
  } else if (id == u"logout") {
    LogOut();
  } else if (id == u"sound") {
    // Both toggles rewrite the sound and vibration lines together and lay the page out again,
    // since a line's width may change.
    profile->SetSoundClose(profile->GetSoundClose() ? 0 : 1);
    SetSoundLines();
    Layout();
    SchedulePaint();
  } else if (id == u"shock") {
    profile->SetShockClose(profile->GetShockClose() ? 0 : 1);
    SetSoundLines();
    Layout();
    SchedulePaint();
  } else if (id == u"dorvane") {
    StartBrowser(UTF8ToWide(shell_config::kPartnerPageUrl));
  } else if (id == u"activate") {
    Push(new VerifyCodeView, false);
  } else if (id == u"fullscreen" || id == u"nonfullscreen") {
    // The window switches only when it is a DDrawWindow, but the setting is stored either way.
    const bool on = id == u"fullscreen";
    if (auto* window = dynamic_cast<DDrawWindow*>(GetWindow())) window->SetFullscreen(on);
    Profile::SetFullScreen(on ? 1 : 0);
  } else if (id == u"fuzzysearch" || id == u"nonfuzzysearch") {
    Profile::SetFuzzySearch(id == u"fuzzysearch" ? 1 : 0);
    LayOutGroup();
  } else if (id == u"enable_service" || id == u"disable_service") {
    if (id == u"enable_service")
      EnableCompanionService();
    else
      DisableCompanionService();
    LayOutGroup();
  } else if (id == u"sync_original_image") {
    DownloadOriginalImages();
  } else if (id == u"set_favoriteview") {
    Push(new SetFavoriteView(profile->GetFavoriteViewId(), this), true);
  } else if (id == u"feedback") {
    OpenFeedback();
  } else if (id == u"net_select") {
    Push(new NetConfigView, true);
  } else if (id == u"flow_statistics") {
    Push(new NetFlowView, true);
  }
}

void SettingView::OpenUpgrade() {
  // The busy flag is set before the register page is pushed, so other code checking the account
  // flags sees the request in progress.
  LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_ACCOUNT_REQUEST, true);
  Push(new RegisterMobileView, false);
}

void SettingView::RunContactSync() {
  LoginService* service = LoginService::GetInstance();
  // Logged out is told first (by the shared run below), then a local
  // synchronisation that holds the contacts.
  if (service->login_state() != LoginService::LOGOUT &&
      (service->GetStateFlags() & LoginService::BUSY_LOCAL_SYNC)) {
    page_kit::ShowPageMessage(this, u"正在本地同步");
    return;
  }
  contact::RunRemoteSyncFrom(this);
}

void SettingView::OpenFeedback() {
  const int64_t uid = Profile::GetAssistantUid();
  WuzoUser user;
  // -2: the assistant is not one of the contacts.
  const int64_t contact_id =
      contact::ContactManager().GetWuzoUserByUid(uid, &user) ? user.contact_id : -2;
  auto* portal = new contact::UserPortalView(uid, contact_id, true);
  portal->SetName(u"WUZO小秘");
  Push(portal, true);
}

// When idle, the publishing queues are checked in order (shares, comments, then the pump), and
// only the first non-empty one is reported. When not idle, only the first set flag in the table is
// reported; flags with both HISTORY_FETCH and LOCAL_SYNC show the message-download text. A
// non-idle state with none of these flags set goes on to log out.
void SettingView::LogOut() {
  LoginService* service = LoginService::GetInstance();
  if (service->IsIdle()) {
    const char16_t* refusal = nullptr;
    if (!wuzo::RecordPublishDeque::GetInstance()->IsEmpty())
      refusal = u"正在发送分享";
    else if (!wuzo::CommentPublishDeque::GetInstance()->IsEmpty())
      refusal = u"正在发送评论";
    else if (!MsgPump::GetInstance()->HasNoPendingTasks())
      refusal = u"正在发送消息";
    if (refusal) {
      page_kit::ShowPageMessage(this, refusal);
      return;
    }
  } else {
    const uint32_t flags = service->GetStateFlags();
    const struct {
      uint32_t bit;
      const char16_t* text;
    } kRefusals[] = {{LoginService::BUSY_SHARE_DOWNLOAD, u"正在下载分享"},
                     {LoginService::BUSY_HISTORY_FETCH, u"正在下载消息"},
                     {LoginService::BUSY_MEDIA_DOWNLOAD, u"正在下载图片或音频"},
                     {LoginService::BUSY_LOCAL_SYNC, u"正在本地同步"}};
    for (const auto& refusal : kRefusals) {
      if (flags & refusal.bit) {
        page_kit::ShowPageMessage(this, refusal.text);
        return;
      }
    }
  }
  // The share and comment senders stop before the pump and before Logout, all while the owner's
  // login still holds.
  wuzo::RecordPublishDeque::GetInstance()->Stop();
  wuzo::CommentPublishDeque::GetInstance()->Stop();
  // While the owner is still logged in: the broker's answers to what the
  // pump published are stored as the owner's, so a refusal on its way is
  // kept and no echo makes it sent at the next login.
  MsgPump::GetInstance()->Stop();
  service->Logout();
  // The page leaves last, after the login service has already moved to logged out.
  page_kit::PopPage(this);
}

void SettingView::DownloadOriginalImages() {
  views::Widget* widget = GetWidget();
  const HWND window = widget ? widget->GetNativeView() : nullptr;
  // Taken before the task runs; once the page's life has ended, the completion box is not shown.
  const std::shared_ptr<const bool> alive = life_.token();
  page_kit::TaskOutcome outcome;
  if (!page_kit::RunAccountTask(this, new OriginalImagesTask(window), &outcome) || !*alive) return;
  MessageBoxW(nullptr, u"下载完成", nullptr, 0);
}

void SettingView::WillProcessMessage(const MSG& msg) {
  // Only thread messages, posted with no window, are handled; messages for windows pass by
  // untouched.
  if (msg.hwnd) return;
  LoginService* service = LoginService::GetInstance();
  switch (msg.message) {
    case kMsgLoginStateChanged:
      // Going online hides the progress overlay and shows the sync button, as ShowSyncButton does,
      // and also rewrites the login line.
      if (service->login_state() == LoginService::LOGIN_ONLINE) {
        sync_progress_->SetVisible(false);
        sync_->SetVisible(true);
        SetLoginLine(true);
      }
      LayOutGroup();
      break;
    case kMsgVerifyCodeStateChanged:
      if (!service->waiting_verify_code() && service->login_state() != LoginService::LOGOUT)
        SetLoginLine(true);
      LayOutGroup();
      break;
    case page_kit::kMsgMyCardSaved:
      SetLoginLine(true);
      LayOutGroup();
      break;
    case page_kit::kMsgProfileCompleted:
      // This sets the prefixed real name directly, without SetLoginLine's checks and without
      // FitLoginLine.
      mynamecard_->SetText(u"目前登录：" + service->GetRealName());
      LayOutGroup();
      break;
    default:
      break;
  }
}

// Nothing is needed after a message: all the work happens before it is dispatched.
void SettingView::DidProcessMessage(const MSG& /*msg*/) {}

}  // namespace shell
