#include "screens/contact/sync_view.h"

#include <string>
#include <vector>

#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "client/login_service.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/original_image_thread.h"
#include "contact/remote_sync.h"
#include "contact/sync_messages.h"
#include "contact/sync_result_record.h"
#include "screens/contact/sync_progress_view.h"
#include "layout/config_parser.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "page_kit/message_box.h"
#include "views/widget/widget.h"

namespace contact {
namespace {

const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#f2f3f4\" ><view background=\"@topbar_bg\" "
    u"layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"30\"><label "
    u"font_color=\"#032869\" font_size=\"20\" alignment=\"center\" "
    u"layout_width=\"fill_parent\" "
    u"layout_height=\"fill_parent\"><text>同步</text></label></view><draggableviewex "
    u"layout_width=\"fill_parent\" layout_height=\"fill_parent\"><label "
    u"layout_width=\"fill_parent\" alignment=\"left\" font_size=\"13\"  pad_top=\"20\" "
    u"pad_left=\"24\" pad_right=\"24\"><text>1、与云端实时同步，永不丢失</text></label><label "
    u"layout_width=\"fill_parent\" alignment=\"left\" font_size=\"13\"  pad_top=\"10\" "
    u"pad_left=\"24\" pad_right=\"24\"><text>2、通过电脑管理手机联系人</text></label><label "
    u"layout_width=\"fill_parent\" alignment=\"left\" font_size=\"13\"  pad_top=\"10\" "
    u"pad_left=\"24\" pad_right=\"24\"><text>3、支持电脑端发送免费WUZO短信</text></label><label "
    u"layout_width=\"fill_parent\" alignment=\"left\" font_size=\"13\"  pad_top=\"10\" "
    u"pad_left=\"24\" pad_right=\"24\"><text>4、联系人好友换号自动更新</text></label><button "
    u"id=\"sync\" layout_height=\"36\" layout_width=\"fill_parent\" font_weight=\"bold\" "
    u"alignment=\"center\" pad_top=\"50\" pad_left=\"24\" pad_right=\"24\"> "
    u"<text>立即同步</text><normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</"
    u"pushed_folder></button><view layout=\"relative\" layout_height=\"20\" "
    u"layout_width=\"fill_parent\" pad_left=\"24\" pad_top=\"8\"><label "
    u"font_color=\"#088aad\" font_size=\"12\" layout_width=\"60\" layout_height=\"fill_parent\" "
    u"align_parent_left=\"true\"><text>暂不同步</text></label><button id=\"back\" "
    u"layout_width=\"60\" layout_height=\"fill_parent\" "
    u"align_parent_left=\"true\"></button></view></draggableviewex></root>";

HWND OwnerOf(views::View* page) {
  views::Widget* widget = page->GetWidget();
  return widget ? widget->GetNativeView() : nullptr;
}

bool LoggedOut() {
  return LoginService::GetInstance()->login_state() == LoginService::LOGOUT;
}

void Tell(views::View* page, const std::u16string& text) {
  page_kit::ShowMessageBox(OwnerOf(page), text, std::u16string(), MB_OK);
}

// Takes `page` off its stack with the slide it came with; it is deleted.
void Leave(views::View* page) {
  if (layout::NavigationView* navigation = layout::FindNavigationView(page))
    navigation->PopView(page, true, true);
}

// A contact's name as a line shows it: on one line, and cut after a dozen
// characters with "…", so that no name makes a line longer than the box.
std::u16string ShortName(const Contact& contact) {
  const size_t kShown = 12;
  std::u16string name = contact.GetDisplayName();
  if (name.empty()) return u"未命名联系人";
  for (char16_t& c : name) {
    if (c < 0x20 || c == 0x7F) c = u' ';
  }
  if (name.size() <= kShown) return name;
  // Never half of a character that takes two units.
  size_t cut = kShown;
  if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;
  return name.substr(0, cut) + u"…";
}

// Contacts as a line names them: "李四", "李四、王五", or
// "李四、王五等3个联系人".
std::u16string NameContacts(const std::vector<Contact>& contacts) {
  const size_t kNamed = 2;
  std::u16string names;
  for (size_t i = 0; i < contacts.size() && i < kNamed; ++i) {
    if (i) names += u"、";
    names += ShortName(contacts[i]);
  }
  if (contacts.size() > kNamed)
    names += u"等" + IntToWString(static_cast<int>(contacts.size())) + u"个联系人";
  return names;
}

// What the box says after a run that ended with `result` and sent
// `counters` (`counted`: it sent them).
std::u16string DescribeSyncOutcome(int result, const SyncResultRecord& counters, bool counted) {
  std::u16string text = result == kSyncOk ? u"同步成功" : GetSyncErrorMessage(result);
  // A run that ran its steps to the end and still did not succeed left
  // something of the user's to go up. What is left keeps its mark with its
  // row until it goes: the marks name the contacts, whichever run left
  // them.
  const bool ran =
      result == kSyncErrorAvatarUpload || (result == kSyncErrorContacts && counted);
  if (ran) {
    ContactManagerSqlite store(false, true);
    std::vector<Contact> owners, unsent;
    if (store.GetContactsWithPicturesToUpload(&owners) && !owners.empty())
      text += u"\n" + NameContacts(owners) + u"的头像未能上传，下次同步时重试";
    if (store.GetContactsWithChangesToSend(&unsent) && !unsent.empty())
      text += u"\n" + NameContacts(unsent) + u"的更改未能上传，下次同步时重试";
  }
  if (counters.held_back > 0) {
    text += u"\n云端缺少" + IntToWString(counters.held_back) +
            u"个联系人，为防误删暂未删除，下次同步仍缺少时再删除";
  }
  return text;
}

}  // namespace

void RunRemoteSyncFrom(views::View* page) {
  if (LoggedOut()) {
    Tell(page, u"还未登录");
    return;
  }
  if (!StartRemoteSyncThread()) {
    Tell(page, u"正在同步或网络故障\n请稍候再试");
    return;
  }
  SyncResultRecord counters;
  bool counted = false;
  const int result = RunSyncOverlay(page, &counters, &counted);
  Tell(page, DescribeSyncOutcome(result, counters, counted));
}

SyncView::SyncView() {
  layout::ConfigParser parser(this);
  if (!parser.Parse(kLayout))
    LOG(ERROR) << "parse fail";
}

SyncView::~SyncView() = default;

void SyncView::OnSync() {
  RunRemoteSyncFrom(this);
}

void SyncView::DownloadOriginals() {
  if (LoggedOut()) {
    Tell(this, u"还未登录");
    return;
  }
  // The download reports to this window and is joined below: without an
  // overlay to take its reports the join would wait for ever.
  if (!CanRunSyncOverlay(this)) {
    LOG(ERROR) << "no main window to watch the download";
    return;
  }
  OriginalImageThread thread(OwnerOf(this));
  if (!thread.Start()) {
    LOG(ERROR) << "start thread fail";
    return;
  }
  const int result = RunSyncOverlay(this);
  Tell(this, result ? u"下载失败" : u"下载成功");
}

void SyncView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  if (id == u"back") {
    if (page_kit::ShowMessageBox(
            OwnerOf(this),
            u"每成功同步一个新联系人就能获得免费WUZO短信一条哦~！确定暂时不同步吗？",
            u"确定不同步吗？", MB_OKCANCEL) == IDOK)
      Leave(this);
  } else if (id == u"sync") {
    if (LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_LOCAL_SYNC) {
      Tell(this, u"正在本地同步");
      return;
    }
    OnSync();
    Leave(this);
  } else if (id == u"sync_original_image") {
    DownloadOriginals();
  }
}

}  // namespace contact
