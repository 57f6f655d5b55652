/*
 * Runs the update page. The constructor builds the view tree from kLayout and starts a CheckWorker
 * thread, and the UI pump watches each worker's thread handle so that ThreadEnded runs on the UI
 * thread once the thread ends. ThreadEnded reads the finished worker's result, and checking_flag_
 * tells it which worker kind ended: the flag is set only after a check starts, and SetState clears
 * it before any download begins. SetState shows and hides the page's parts for each State, and
 * download progress arrives as kMsgHttpProgress messages seen by the pump observer.
 */
#include "shell/update_view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "base/file_util.h"
#include "base/logging.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "http/async_http.h"
#include "client/profile.h"
#include "layout/config_parser.h"
#include "layout/navigation_view.h"
#include "layout/progress_view.h"
#include "layout/rich_label.h"
#include "layout/styled_text.h"
#include "layout/styled_text_parser.h"
#include "layout/text_view.h"
#include "platform/windows.h"
#include "shell/shell_names.h"
#include "views/controls/label.h"
#include "views/screen_metrics.h"
#include "views/widget/widget.h"

namespace shell {

namespace {

// The page's view tree. The constructor looks views up by these ids, so each id must match a
// lookup there. simple_view starts hidden and complex_view visible, but SetState fixes both before
// the page is shown.
const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#f2f3f4\">"
    u"<view id=\"back_background\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"30\" background=\"@topbar_bg\">"
    u"<button id=\"back\" pad_left=\"6\""
    u" center_vertical=\"true\" align_parent_left=\"true\">"
    u"<icon>topbar_ic_back</icon><normal>topbar_bg</normal><pushed>topbar_ic_press</pushed>"
    u"</button></view>"
    u"<view id=\"simple_view\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" layout_weight=\"1.0\" visible=\"false\">"
    u"<view id=\"checking\" layout=\"vertical\" layout_width=\"fill_parent\""
    u" layout_height=\"wrap_content\" center_vertical=\"true\">"
    u"<loadingview layout_width=\"48\" layout_height=\"48\" layout_alignment=\"center\"/>"
    u"<label layout_width=\"fill_parent\" layout_height=\"30\" alignment=\"center\""
    u" font_color=\"#888888\"><text>正在检查版本...</text></label>"
    u"</view>"
    u"<view id=\"unneed_update_view\" layout=\"vertical\" layout_width=\"fill_parent\""
    u" layout_height=\"wrap_content\" center_vertical=\"true\" visible=\"false\">"
    u"<label id=\"status\" layout_width=\"fill_parent\" layout_height=\"30\" alignment=\"center\""
    u" font_size=\"22\" font_weight=\"bold\"/>"
    u"<richlabel id=\"version1\" alignment=\"center\" layout_width=\"fill_parent\""
    u" layout_height=\"30\"/>"
    u"</view></view>"
    u"<view id=\"complex_view\" layout=\"vertical\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" layout_weight=\"1.0\">"
    u"<view layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" layout_weight=\"0.5\">"
    u"<view layout=\"vertical\" layout_width=\"fill_parent\" layout_height=\"wrap_content\""
    u" center_vertical=\"true\">"
    u"<button id=\"update\" layout_width=\"fill_parent\" layout_height=\"50\" pad_left=\"10\""
    u" pad_right=\"10\" alignment=\"center\" color=\"#ffffff\"><text>软件升级</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder></button>"
    u"<progressview id=\"progress\" paint_background=\"true\" visible=\"false\""
    u" layout_width=\"fill_parent\" layout_height=\"50\" pad_left=\"10\" pad_right=\"10\"/>"
    u"<richlabel id=\"version2\" alignment=\"center\" layout_width=\"fill_parent\""
    u" layout_height=\"30\"/>"
    u"</view></view>"
    u"<view layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" layout_weight=\"0.5\">"
    u"<view layout=\"vertical\" layout_width=\"fill_parent\" layout_height=\"wrap_content\""
    u" center_vertical=\"true\">"
    u"<label layout_width=\"fill_parent\" layout_height=\"30\" pad_left=\"20\""
    u" font_color=\"#888888\" alignment=\"left\"><text>新版功能：</text></label>"
    u"<textview id=\"text\" layout_width=\"fill_parent\" layout_height=\"dependon_width\""
    u" pad_left=\"20\" pad_right=\"20\"/>"
    u"</view></view></view>"
    u"</root>";

const char16_t kRunningWords[] = u"当前版本：";
const char16_t kNewestWords[] = u"最新版本：";
// The status texts passed to SetState. The check-failed text appears only when the check thread
// cannot start; network-failed and up-to-date come from a finished check; the rest come from the
// download path.
const char16_t kTextCheckFailed[] = u"检查失败";
const char16_t kTextNetworkFailed[] = u"网络连接失败";
const char16_t kTextUpToDate[] = u"您的软件已经是最新版";
const char16_t kTextSyncRunning[] = u"正在同步，请稍候再试";
const char16_t kTextDownloadFailed[] = u"下载失败";
const char16_t kTextHandOverFailed[] = u"升级失败";
const char16_t kTextPackageSaved[] = u"安装包已下载，请手动安装";

// The calling thread's UI loop; every caller runs on the UI thread, so this is the loop whose pump
// watches the workers.
base::MessageLoopForUI* UiLoop() {
  return base::MessageLoopForUI::current();
}

}  // namespace

// A worker thread of the page. Stop ends its request through the wake-up
// event and joins it; the owner stops it before deleting it, since the
// thread uses the parts of the derived classes, which are gone by the time
// this class's destructor runs.
class UpdateWorker : public base::Thread {
 public:
  // A manual-reset event that starts unsignalled, so once Stop signals it, the request sees it and
  // it stays set.
  UpdateWorker() : wake_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~UpdateWorker() override {
    Stop();
    CloseHandle(wake_);
  }

  void Stop() {
    SetEvent(wake_);
    Join();
  }

 protected:
  HANDLE wake_;
};

namespace {

// Runs the check with the wake-up event and fills `offer`, which ThreadEnded reads only after
// joining the thread.
class CheckWorker : public UpdateWorker {
 public:
  void ThreadMain() override { CheckForUpdate(Profile::GetInstance(), wake_, &offer); }
  UpdateOffer offer;
};

// Holds its own copies of the offer, target path and window, so the thread never touches
// UpdateView's members while it runs.
class DownloadWorker : public UpdateWorker {
 public:
  DownloadWorker(const UpdateOffer& offer, const FilePath& target, HWND window)
      : offer_(offer), target_(target), window_(window) {}
  void ThreadMain() override { ok = DownloadUpdatePackage(offer_, target_, wake_, window_); }
  // Read by ThreadEnded only after the join; it stays false if the download does not succeed.
  bool ok = false;

 private:
  const UpdateOffer offer_;
  const FilePath target_;
  const HWND window_;
};

}  // namespace

UpdateView::UpdateView(const FilePath& program)
    : program_(program), running_version_(Profile::GetProductVersion()) {
  layout::ConfigParser parser(this);
  // On a parse failure every view pointer stays null, no check starts and state_ keeps its
  // default; SetState and status_text guard on those nulls.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  progress_ = static_cast<layout::ProgressView*>(parser.GetViewById("progress"));
  status_ = static_cast<views::Label*>(parser.GetViewById("status"));
  back_ = parser.GetViewById("back");
  update_ = parser.GetViewById("update");
  checking_ = parser.GetViewById("checking");
  simple_view_ = parser.GetViewById("simple_view");
  complex_view_ = parser.GetViewById("complex_view");
  unneed_update_view_ = parser.GetViewById("unneed_update_view");
  back_background_ = parser.GetViewById("back_background");
  version1_ = static_cast<layout::RichLabel*>(parser.GetViewById("version1"));
  version2_ = static_cast<layout::RichLabel*>(parser.GetViewById("version2"));
  text_ = static_cast<layout::TextView*>(parser.GetViewById("text"));
  version1_->SetMarkup(VersionMarkup(kRunningWords, running_version_));
  UiLoop()->AddObserver(this);
  // SetState clears checking_flag_, so the flag is set only after the worker has started; in the
  // other order the check's end would be taken for a download's.
  SetState(kChecking, std::u16string());
  if (!StartWorker(std::make_unique<CheckWorker>())) {
    LOG(ERROR) << "start thread fail";
    SetState(kFailed, kTextCheckFailed);
    return;
  }
  checking_flag_ = true;
}

UpdateView::~UpdateView() {
  UiLoop()->RemoveObserver(this);
  StopWorker();
}

std::u16string UpdateView::status_text() const {
  return status_ ? status_->GetText() : std::u16string();
}

// Only `version` is escaped, so `words` must already be valid markup, like the constant prefixes.
// For example, version "1.0<b>" becomes "1.0&lt;b&gt;".
std::u16string UpdateView::VersionMarkup(const std::u16string& words,
                                         const std::u16string& version) {
  std::u16string escaped;
  for (char16_t c : version) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      case u'"': escaped += u"&quot;"; break;
      case u'\'': escaped += u"&apos;"; break;
      default: escaped += c;
    }
  }
  return u"<text font_color=\"#7f7f7f\">" + words + u"</text><text font_color=\"#000000\">" +
         escaped + u"</text>";
}

void UpdateView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  if (sender == back_) {
    // Back leaves the page only when its parent is a NavigationView; otherwise the press does
    // nothing.
    if (auto* navigation = dynamic_cast<layout::NavigationView*>(GetParent()))
      navigation->PopView(this, true, true);
  } else if (sender == update_) {
    StartDownload();
  }
}

// The observer sees every message of the UI loop; only progress messages matter, and their wParam
// is taken as the percent shown on the bar.
void UpdateView::WillProcessMessage(const MSG& msg) {
  if (msg.message != kMsgHttpProgress || !progress_)
    return;
  LOG(INFO) << "down load:" << static_cast<int>(msg.wParam);
  progress_->percent = static_cast<int>(msg.wParam);
  progress_->SchedulePaint();
}

void UpdateView::DidProcessMessage(const MSG& /*msg*/) {}

// Half of the height left after the scaled 44, raised to the bottom edge of version2_ when the
// versions reach further down. For example, with height 600 and a scale of 1, y = (600 - 44) / 2 =
// 278; if version2_'s bottom converts to 300 in page coordinates, the line is drawn at 300.
int UpdateView::DividerY() {
  int y = (height() - views::ScaleForScreen(44)) / 2;
  if (complex_view_ && complex_view_->IsVisible() && version2_) {
    gfx::Point below(0, version2_->height());
    views::View::ConvertPointToView(version2_, this, &below);
    y = std::max(y, below.y());
  }
  return y;
}

void UpdateView::Paint(gfx::Canvas* canvas) {
  canvas->FillRectInt(0xFFF2F3F5, 0, 0, width(), height());
  // The two-pixel divider appears only after a check that offered a version.
  if (!checking_flag_ && offer_.check_succeeded) {
    const int y = DividerY();
    canvas->FillRectInt(0xFF888888, 0, y, width(), 1);
    canvas->FillRectInt(0xFFFFFFFF, 0, y + 1, width(), 1);
  }
}

void UpdateView::SetState(State state, const std::u16string& text) {
  state_ = state;
  checking_flag_ = false;
  if (!simple_view_)
    return;
  // Offered and downloading use the complex view; failed, checking and up-to-date use the simple
  // one, where the spinner shows only while checking and the status block otherwise.
  const bool simple = state != kOffered && state != kDownloading;
  simple_view_->SetVisible(simple);
  complex_view_->SetVisible(!simple);
  if (simple) {
    checking_->SetVisible(state == kChecking);
    unneed_update_view_->SetVisible(state != kChecking);
  } else {
    update_->SetVisible(state == kOffered);
    progress_->SetVisible(state == kDownloading);
  }
  // Hiding back during a download means the page can't be left through it while the package is
  // fetched.
  back_->SetVisible(state != kDownloading);
  back_background_->SetVisible(state != kDownloading);
  // Other states leave the old status text in place, hidden with its block.
  if (state == kFailed || state == kUpToDate)
    status_->SetText(text);
  Layout();
  SchedulePaint();
  if (state_listener_)
    state_listener_(state);
}

void UpdateView::StartDownload() {
  // A contact synchronisation in another process must finish first.
  HANDLE sync = CreateMutexW(nullptr, FALSE, kSyncMutexName);
  // If another process already created the named mutex, a sync is running. The handle is closed at
  // once, so this process never keeps the mutex alive; if the call fails, the download goes ahead.
  bool syncing = sync && GetLastError() == ERROR_ALREADY_EXISTS;
  if (sync)
    CloseHandle(sync);
  if (syncing) {
    SetState(kFailed, kTextSyncRunning);
    return;
  }
  views::Widget* widget = GetWidget();
  HWND window = widget ? widget->GetNativeView() : nullptr;
  FilePath target = UpdatePackagePath(program_, offer_.patch_available);
  if (!StartWorker(std::make_unique<DownloadWorker>(offer_, target, window))) {
    LOG(ERROR) << "start thread fail";
    SetState(kFailed, kTextDownloadFailed);
    return;
  }
  // The bar is reset before it becomes visible, so an earlier attempt's percent doesn't show.
  if (progress_)
    progress_->percent = 0;
  SetState(kDownloading, std::u16string());
}

bool UpdateView::StartWorker(std::unique_ptr<UpdateWorker> worker) {
  // Stopping any previous worker first means a failed start leaves worker_ empty.
  StopWorker();
  if (!worker->Start())
    return false;
  worker_ = std::move(worker);
  // Passes `this` as the callback parameter, which OnThreadEnded casts back.
  UiLoop()->pump_ui()->WatchObject(worker_->thread_handle(), &UpdateView::OnThreadEnded, this);
  return true;
}

void UpdateView::StopWorker() {
  if (!worker_)
    return;
  UiLoop()->pump_ui()->StopWatchingObject(worker_->thread_handle());
  worker_->Stop();
  worker_.reset();
}

// static
void UpdateView::OnThreadEnded(HANDLE /*thread*/, void* param) {
  static_cast<UpdateView*>(param)->ThreadEnded();
}

void UpdateView::ThreadEnded() {
  // Moving the worker out clears worker_, so a later StartWorker or the destructor finds nothing
  // to stop, and the worker is deleted when this method returns.
  std::unique_ptr<UpdateWorker> worker = std::move(worker_);
  // The pump drops the handle before its worker is deleted.
  UiLoop()->pump_ui()->StopWatchingObject(worker->thread_handle());
  worker->Join();
  if (checking_flag_) {
    // Valid only because checking_flag_ is true just while a CheckWorker is the running worker.
    offer_ = static_cast<CheckWorker*>(worker.get())->offer;
    if (offer_.check_succeeded) {
      // Both versions are joined by an ideographic space. When the remark is empty, the text view
      // keeps whatever it already had.
      version2_->SetMarkup(VersionMarkup(kRunningWords, running_version_) + u"<text>\u3000</text>" +
                           VersionMarkup(kNewestWords, offer_.newest_version));
      if (!offer_.remark.empty()) {
        scoped_refptr<layout::StyledText> notes(new layout::StyledText);
        layout::StyledTextParser().Parse(offer_.remark, notes.get());
        text_->SetStyledText(notes.get());
      }
      SetState(kOffered, std::u16string());
    } else {
      // A check that offers nothing is reported as up to date when the transport worked and as a
      // network failure when it did not.
      SetState(kUpToDate, offer_.transport_ok ? kTextUpToDate : kTextNetworkFailed);
    }
    return;
  }
  if (!static_cast<DownloadWorker*>(worker.get())->ok) {
    SetState(kFailed, kTextDownloadFailed);
    return;
  }
  // Both outcomes end in kFailed, so the page shows the message with the back button.
  if (!offer_.patch_available) {
    // No installer takes the full package here: the shell stand-in records
    // it and the page says where the package waits.
    SetState(kFailed, InstallFullPackage(program_) ? kTextPackageSaved : kTextHandOverFailed);
    return;
  }
  if (!StartPatchUpdate(program_)) {
    // The user keeps a way back instead of a page stuck on its progress bar.
    SetState(kFailed, kTextHandOverFailed);
    return;
  }
  LOG(INFO) << "apply patch success";
  // A successful patch hand-over closes the window that holds the page.
  if (views::Widget* widget = GetWidget())
    widget->Close();
}

}  // namespace shell
