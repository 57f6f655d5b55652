/*
 * Builds the three start-up stage windows, each paired with a StageDelegate whose stage picks the
 * title and contents view. The splash window closes itself on a one-shot timer. The first-run
 * window's bar follows the local-sync messages the window receives, and the window closes when the
 * sync reports its end. Closing any stage window quits the current UI message loop through its
 * delegate. First run is marked by a profile key that stays empty until SetFirstRunDone writes it.
 */
#include "shell/stage_windows.h"

#include <time.h>

#include <algorithm>

#include "base/logging.h"
#include "base/message_loop.h"
#include "client/profile.h"
#include "contact/local_sync.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/config_parser.h"
#include "layout/progress_view.h"
#include "platform/user/message.h"
#include "shell/main_window_messages.h"
#include "shell/wuzo_window.h"
#include "views/background.h"
#include "views/window/client_view.h"
#include "views/window/window_delegate.h"

namespace shell {

namespace {

constexpr SkColor kWhite = 0xFFFFFFFF;
constexpr SkColor kMainBackground = 0xFFF2F3F4;
constexpr int kFullBarMilliseconds = 500;

const char16_t kSplashLayout[] =
    u"<root layout=\"relative\"><view layout_height=\"fill_parent\" layout_width=\"fill_parent\" "
    u"layout=\"vertical\"><imageview layout_height=\"fill_parent\" "
    u"layout_width=\"fill_parent\"><image>flashview</image></imageview></view></root>";

const char16_t kFirstRunLayout[] =
    u"<root layout=\"relative\"><view center_vertical=\"true\" layout_width=\"fill_parent\" "
    u"layout=\"vertical\"><imageview layout_alignment=\"center\"><image>loading_logo</image>"
    u"</imageview><label layout_alignment=\"center\" pad_top=\"6\"><text>版本:测试版</text>"
    u"</label><progressview id=\"sync_progress\" layout_width=\"fill_parent\" "
    u"layout_height=\"44\" pad_top=\"6\" pad_left=\"6\" pad_right=\"6\"></progressview></view>"
    u"</root>";

// The stages' delegates differ only in title and contents.
enum class Stage { kSplash, kFirstRun, kMain };

// The first-run contents: the layout's progress view, switched to its bar
// look with its caption under the bar, follows the import.
class FirstRunView : public views::View {
 public:
  FirstRunView() {
    layout::ConfigParser parser(this);
    if (!parser.Parse(kFirstRunLayout)) {
      LOG(INFO) << "parse fail";
      return;
    }
    // A failed parse or a missing id leaves progress_ null; FindProgress then yields null, bar
    // updates are skipped and progress() reports 0.
    progress_ = static_cast<layout::ProgressView*>(parser.GetViewById("sync_progress"));
    if (!progress_) return;
    progress_->SetWorkingCaption(u"本地同步");
    progress_->box_style = false;
  }

  layout::ProgressView* progress() const { return progress_; }

 private:
  layout::ProgressView* progress_ = nullptr;
};

// Clamps the percent before repainting: 130 shows as 100 and -5 as 0.
void SetPercent(layout::ProgressView* bar, int percent) {
  bar->percent = std::clamp(percent, 0, 100);
  bar->SchedulePaint();
}

class StageDelegate : public views::WindowDelegate {
 public:
  explicit StageDelegate(Stage stage) : stage_(stage) {}

  std::u16string GetWindowTitle() const override {
    // Only the splash window has its own title; the first-run and main windows share the main
    // title.
    return stage_ == Stage::kSplash ? u"flashview" : kMainWindowTitle;
  }
  // Closing any stage window ends the current UI message loop.
  void WindowClosing() override { base::MessageLoopForUI::current()->Quit(); }
  // The delegate owns itself and is deleted when the window asks for it.
  void DeleteDelegate() override { delete this; }
  // Each stage gets a new contents view; the main stage has a grey background, and the others are
  // white.
  views::View* GetContentsView() override {
    views::View* contents;
    SkColor background = kWhite;
    switch (stage_) {
      case Stage::kSplash: {
        contents = new views::View;
        layout::ConfigParser parser(contents);
        if (!parser.Parse(kSplashLayout))
          LOG(INFO) << "parse fail";
        break;
      }
      case Stage::kFirstRun:
        contents = new FirstRunView;
        break;
      case Stage::kMain:
      // An unexpected stage value falls back to the main contents.
      default:
        contents = new MainContentsView;
        background = kMainBackground;
        break;
    }
    contents->SetBackground(views::Background::CreateSolidBackground(background));
    return contents;
  }

 private:
  Stage stage_;
};

template <class W>
W* CreateStageWindow(Stage stage) {
  // Each window gets a delegate of its own and is set up with empty bounds.
  W* window = new W(new StageDelegate(stage));
  InitShellWindow(window, gfx::Rect());
  return window;
}

layout::ProgressView* FindProgress(views::Window* window) {
  views::ClientView* client = window->GetClientView();
  if (!client || client->GetChildViewCount() == 0)
    return nullptr;
  // The cast relies on the client's first child being a first-run contents view; only
  // FirstRunWindow calls this. Null is returned when there is no client or it has no children.
  auto* view = static_cast<FirstRunView*>(client->GetChildViewAt(0));
  return view->progress();
}

}  // namespace

FlashWindow::FlashWindow(views::WindowDelegate* delegate) : DDrawWindow(delegate) {}

FlashWindow::~FlashWindow() {
  // Stopping the timer keeps it from firing on a window that is being destroyed.
  timer_.Stop();
}

LRESULT FlashWindow::OnCreate(CREATESTRUCTW* create_struct) {
  LRESULT result = DDrawWindow::OnCreate(create_struct);
  // Armed after the base class has created the window, so the splash shows for 1500 ms before
  // OnTimer closes it.
  timer_.Start(base::TimeDelta::FromMilliseconds(kShowMilliseconds), this, &FlashWindow::OnTimer);
  return result;
}

void FlashWindow::OnTimer() {
  timer_.Stop();
  Close();
}

FirstRunWindow::FirstRunWindow(views::WindowDelegate* delegate) : DDrawWindow(delegate) {}

FirstRunWindow::~FirstRunWindow() = default;

int FirstRunWindow::progress() const {
  layout::ProgressView* bar = FindProgress(const_cast<FirstRunWindow*>(this));
  return bar ? bar->percent : 0;
}

bool FirstRunWindow::ProcessWindowMessage(HWND window, UINT message, WPARAM w_param,
                                          LPARAM l_param, LRESULT& result, DWORD msg_map_id) {
  layout::ProgressView* bar = nullptr;
  switch (message) {
    case kMsgLocalSyncStarted:
      if ((bar = FindProgress(this)))
        SetPercent(bar, 0);
      break;
    case kMsgLocalSyncProgress:
      // The progress message carries the percent in w_param, clamped by SetPercent.
      if ((bar = FindProgress(this)))
        SetPercent(bar, static_cast<int>(w_param));
      break;
    case kMsgLocalSyncFinished:
      // A zero w_param is success; any other value closes the window without filling the bar.
      if (w_param == 0) {
        if ((bar = FindProgress(this)))
          SetPercent(bar, 100);
        // Paints the full bar synchronously, because the sleep below blocks this thread and
        // nothing else could paint during it.
        UpdateWindow(hwnd());
        // The full bar stays in sight for a moment before the window goes.
        struct timespec pause {0, kFullBarMilliseconds * 1000L * 1000L};
        nanosleep(&pause, nullptr);
      } else {
        LOG(INFO) << "local sync fail";
      }
      Close();
      break;
    default:
      return DDrawWindow::ProcessWindowMessage(window, message, w_param, l_param, result,
                                               msg_map_id);
  }
  // Handled messages answer 0 and are not passed on to DDrawWindow.
  result = 0;
  return true;
}

FlashWindow* CreateSplashWindow() {
  return CreateStageWindow<FlashWindow>(Stage::kSplash);
}

FirstRunWindow* CreateFirstRunWindow() {
  return CreateStageWindow<FirstRunWindow>(Stage::kFirstRun);
}

WuzoWindow* CreateMainWindow() {
  return CreateStageWindow<WuzoWindow>(Stage::kMain);
}

bool IsFirstRun() {
  // Any value stored under the key ends first run; only an empty string counts as a first run.
  return Profile::GetInstance()->GetString(profile_key::WUZO_RUNNED).empty();
}

void SetFirstRunDone() {
  Profile::GetInstance()->SetInt(profile_key::WUZO_RUNNED, 1);
}

void StartFirstRunWork() {
  contact::StartLocalSyncThread();
}

}  // namespace shell
