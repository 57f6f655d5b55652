// The main window in a process of its own: its contact-notice queue drained
// in idle passes once a synchronisation has ended, the sync results it
// accepts, its close box, its status bar on a small and a large screen, and
// what its activation does to the phone's bars and a size change to a
// running slide.
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "contact/contact_store.h"
#include "contact/contact_store_observer.h"
#include "contact/sync_messages.h"
#include "gtest/gtest.h"
#include "layout/navigation_view.h"
#include "layout/page_stack_test_window.h"
#include "layout/progress_view.h"
#include "layout/view_animator.h"
#include "platform/display/screen.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/clock_test_util.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"
#include "platform/shell/shell.h"
#include "platform/storage/registry.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "shell/login_gate_pages.h"
#include "shell/main_window_messages.h"
#include "shell/stage_windows.h"
#include "page_kit/status_bar_frame_view.h"
#include "shell/wuzo_window.h"
#include "testing/child_process.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"
#include "views/screen_metrics.h"
#include "views/window/client_view.h"
#include "views/window/non_client_view.h"

namespace shell {
namespace {

class Recorder : public contact::ContactStoreObserver {
 public:
  Recorder() { contact::ContactStore::observers().AddObserver(this); }
  ~Recorder() override { contact::ContactStore::observers().RemoveObserver(this); }
  void OnContactAdded(int64_t id) override { notices.push_back("added " + std::to_string(id)); }
  void OnContactUpdated(int64_t id) override { notices.push_back("updated " + std::to_string(id)); }
  void OnContactDeleted(int64_t id) override { notices.push_back("deleted " + std::to_string(id)); }
  void OnContactVisited(int64_t) override {}
  std::vector<std::string> notices;
};

class ResultCounter : public page_kit::SyncObserver {
 public:
  void OnSyncProgress(WPARAM, LPARAM) override {}
  void OnSyncResult(const uint8_t* result) override { results.push_back(result[31]); }
  void OnSyncFinished(LPARAM) override {}
  std::vector<int> results;
};

// Exit codes name the step that failed.
WUZO_CHILD_MAIN(main_window_notices) {
  EnsureResourceBundleForTesting();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  Recorder recorder;
  // Synchronisations run for a signed-in user; logged out, the main page's
  // login gate would run the login page in these idle passes.
  wuzo_testing::SaveLogin(u"token", u"secret");
  // The message page's import and load would start their own threads and
  // messages; this test follows only the notices it sends itself.
  LoginGatePages& pages = CurrentLoginGatePages();
  pages.create_message_page = [] { return new views::View; };
  pages.start_local_sync_once = [](views::View*) {};
  pages.load_conversations = [](views::View*) {};
  WuzoWindow* window = CreateMainWindow();
  window->Show();
  HWND hwnd = window->GetNativeWindow();

  // Seven updates and one addition while a local synchronisation runs.
  SendMessageW(hwnd, kMsgLocalSyncStarted, 0, 0);
  for (int id = 1; id <= 7; ++id)
    SendMessageW(hwnd, kMsgContactUpdated, static_cast<WPARAM>(id), 0);
  SendMessageW(hwnd, kMsgContactAdded, 8, 0);
  SendMessageW(hwnd, kMsgContactDeleted, 0xFFFFFFFFu, 0);
  loop.DoIdleWork();
  if (!recorder.notices.empty()) return 10;

  struct Pass {
    bool wants_more;
    size_t notices_so_far;
  };
  SendMessageW(hwnd, kMsgLocalSyncFinished, 0, 0);
  // A second finish does not register the handler twice.
  SendMessageW(hwnd, contact::kMsgSyncFinished, 0, 0);
  // Nine queued: five updates, then two updates, the dropped addition and
  // the deletion, then an empty pass that takes the handler off the loop.
  const Pass passes[] = {{true, 5}, {true, 8}, {false, 8}, {false, 8}};
  for (const Pass& pass : passes) {
    if (loop.DoIdleWork() != pass.wants_more) return 11;
    if (recorder.notices.size() != pass.notices_so_far) return 12;
  }
  // The identifier is widened without its sign.
  const std::vector<std::string> expected = {"updated 1", "updated 2", "updated 3",
                                             "updated 4", "updated 5", "updated 6",
                                             "updated 7", "deleted 4294967295"};
  if (recorder.notices != expected) return 13;
  if (window->queued_notice_count() != 0) return 14;

  // Only a block of exactly 32 bytes is a sync result.
  ResultCounter counter;
  window->set_sync_observer(&counter);
  for (DWORD size : {0u, 31u, 32u, 33u, 64u}) {
    std::vector<uint8_t> block(size, static_cast<uint8_t>(size));
    COPYDATASTRUCT data{};
    data.cbData = size;
    data.lpData = block.empty() ? nullptr : block.data();
    SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  if (counter.results != std::vector<int>{32}) return 15;
  window->set_sync_observer(nullptr);

  // The close box and IDCANCEL hide the window; it lives on.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  if (!IsWindow(hwnd) || IsWindowVisible(hwnd)) return 16;
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  SendMessageW(hwnd, WM_COMMAND, 2, 0);
  if (!IsWindow(hwnd) || IsWindowVisible(hwnd)) return 17;
  window->CloseNow();
  return 0;
}

bool SetDword(const char16_t* path, const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  bool ok = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                           sizeof(value)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The main window in full screen with its status bar; saves the screen to
// argv[1].
WUZO_CHILD_MAIN(main_window_screen) {
  if (argc != 2) return 10;
  EnsureResourceBundleForTesting();
  views::InitScreenMetrics();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  if (!SetDword(u"System\\State\\Phone", u"Signal Strength Raw", 100)) return 11;
  if (!SetDword(u"System\\State\\Battery", u"Percent", 50)) return 12;
  WuzoWindow* window = CreateMainWindow();
  page_kit::StatusBarFrameView* bar = window->status_bar();
  if (!bar || bar->status_bar_height() != 0) return 13;
  window->SetFullscreen(true);
  window->Show();
  platform::RunUntilIdle();
  const int height = views::ScaleForScreen(20);
  if (bar->status_bar_height() != height) return 14;
  if (bar->GetBoundsForClientView().y() != height) return 15;
  if (bar->signal_level() != 5 || bar->battery_level() != 17) return 16;
  if (bar->time_text().size() != 5) return 17;
  // A system-state change re-reads the value it names.
  if (!SetDword(u"System\\State\\Phone", u"Signal Strength Raw", 19)) return 18;
  // The registry's change notification alone brings the new value.
  platform::RunUntilIdle();
  if (bar->signal_level() != 0) return 21;
  // The battery stand-in's charge is announced through the watched "Main".
  if (!SetDword(u"System\\State\\Battery", u"Percent", 100)) return 22;
  if (!SetDword(u"System\\State\\Battery", u"Main", static_cast<DWORD>(getpid()))) return 23;
  platform::RunUntilIdle();
  if (bar->battery_level() != 34) return 24;
  SendMessageW(window->GetNativeWindow(), page_kit::kMsgSystemStateChanged, 0,
               page_kit::kStateSignal);
  if (bar->signal_level() != 0) return 19;
  platform::RunUntilIdle();
  const bool saved = platform::SaveScreenPng(argv[1]);
  window->CloseNow();
  return saved ? 0 : 20;
}

// The full-screen status bar's clock under the virtual clock: it shows the
// minute the phone's shell keeps and moves when the shell writes the next
// one. Saves the screen to argv[1] at the end.
WUZO_CHILD_MAIN(status_bar_clock) {
  if (argc != 2) return 10;
  EnsureResourceBundleForTesting();
  views::InitScreenMetrics();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  // 09:59:30 on the phone's clock, whatever the machine's time zone.
  FILETIME local = platform::MakeFileTime(2024, 5, 6, 9, 59, 30);
  FILETIME utc{};
  if (!LocalFileTimeToFileTime(&local, &utc)) return 11;
  platform::UseVirtualClock(1000, utc);
  // Logged in, and the message page's import and load left out: the loop's
  // idle passes open no page.
  wuzo_testing::SaveLogin(u"token", u"secret");
  LoginGatePages& pages = CurrentLoginGatePages();
  pages.start_local_sync_once = [](views::View*) {};
  pages.load_conversations = [](views::View*) {};
  // The shell runs before the program's windows, as at a program start.
  platform::shell::Start();
  WuzoWindow* window = CreateMainWindow();
  page_kit::StatusBarFrameView* bar = window->status_bar();
  window->SetFullscreen(true);
  window->Show();
  platform::RunUntilIdle();
  if (bar->time_text() != u"09:59") return 12;
  const struct {
    ULONGLONG advance_ms;
    const char16_t* shown;
  } steps[] = {
      {29999, u"09:59"}, {1, u"10:00"}, {60000, u"10:01"}, {59999, u"10:01"}, {3600001, u"11:02"},
  };
  int index = 0;
  for (const auto& step : steps) {
    platform::AdvanceVirtualClock(step.advance_ms);
    platform::RunUntilIdle();
    if (bar->time_text() != step.shown) return 20 + index;
    ++index;
  }
  // The bar's repaint is a task of the loop.
  layout::RunPendingWork(&loop);
  platform::RunUntilIdle();
  const bool saved = platform::SaveScreenPng(argv[1]);
  window->CloseNow();
  return saved ? 0 : 13;
}

// How many times debug.log holds `line`.
int LogCount(const std::string& line) {
  std::ifstream in(platform::ProgramFolder() + "/debug.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int count = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
  return count;
}

// The main window activated in and out of full screen, with its middle
// free or under another window: the phone's bars it leaves; then size
// notifications while a slide runs. Exit codes name the failed case.
WUZO_CHILD_MAIN(main_window_activation) {
  EnsureResourceBundleForTesting();
  views::InitScreenMetrics();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  // Slides stand still until the test moves time.
  platform::UseVirtualClock(1000, platform::MakeFileTime(2024, 5, 6, 10, 0, 0));
  platform::shell::Start();
  WuzoWindow* window = CreateMainWindow();
  window->Show();
  HWND hwnd = window->GetNativeWindow();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ActivationTestWindow";
  RegisterClassW(&wc);
  const int w = platform::ScreenWidth(), h = platform::ScreenHeight();
  // Another window to take the activation away, clear of the middle; and a
  // window over the middle that never takes it.
  HWND other = CreateWindowExW(0, u"ActivationTestWindow", u"", WS_POPUP | WS_VISIBLE, 0, h - 10,
                               10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"ActivationTestWindow", u"",
                               WS_POPUP, w / 4, h / 4, w / 2, h / 2, nullptr, nullptr, nullptr,
                               nullptr);
  if (!other || !cover) return 10;

  struct Bars {
    bool task_bar, sip_button, start_icon;
  };
  const struct {
    bool full_screen;
    bool covered;
    Bars before;  // the bars as another window left them
    Bars after;
  } cases[] = {
      {true, false, {true, true, true}, {false, false, false}},
      // A covered window shows the task bar and the start icon even in full
      // screen; the soft-keyboard button goes whatever the case.
      {true, true, {false, true, false}, {true, false, true}},
      {false, false, {false, true, false}, {true, false, true}},
      {false, true, {false, true, false}, {true, false, true}},
  };
  int index = 0;
  for (const auto& c : cases) {
    window->SetFullscreen(c.full_screen);
    ShowWindow(cover, c.covered ? SW_SHOWNOACTIVATE : SW_HIDE);
    SetForegroundWindow(other);
    platform::RunUntilIdle();
    if (window->IsActive()) return 20 + index;
    SHFullScreen(other, (c.before.task_bar ? SHFS_SHOWTASKBAR : SHFS_HIDETASKBAR) |
                            (c.before.sip_button ? SHFS_SHOWSIPBUTTON : SHFS_HIDESIPBUTTON) |
                            (c.before.start_icon ? SHFS_SHOWSTARTICON : SHFS_HIDESTARTICON));
    const int not_visible = LogCount("active window not visible");
    window->Activate();
    platform::RunUntilIdle();
    const platform::shell::ShellState bars = platform::shell::State();
    if (!window->IsActive()) return 30 + index;
    if (bars.task_bar_visible != c.after.task_bar || bars.sip_button_visible != c.after.sip_button ||
        bars.start_icon_visible != c.after.start_icon)
      return 40 + index;
    if (LogCount("active window not visible") != not_visible + (c.covered ? 1 : 0))
      return 50 + index;
    ++index;
  }
  ShowWindow(cover, SW_HIDE);

  // A slide stops when the window's size changes under it, not for a size
  // notification of the size it has.
  layout::NavigationView* pages =
      static_cast<MainContentsView*>(window->GetClientView()->contents_view())->navigation_view();
  RECT rect{};
  GetClientRect(hwnd, &rect);
  const struct {
    bool sliding;
    int width_change;
    bool still_sliding;
  } sizes[] = {
      {true, 0, true},
      {true, -10, false},
      {false, 10, false},
  };
  index = 0;
  for (const auto& c : sizes) {
    if (c.sliding && !layout::IsViewAnimationRunning()) pages->PushView(new views::View, true);
    if (layout::IsViewAnimationRunning() != c.sliding) return 60 + index;
    const int stops = LogCount("stop animation");
    rect.right += c.width_change;
    SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    if (layout::IsViewAnimationRunning() != c.still_sliding) return 70 + index;
    if (LogCount("stop animation") != stops + (c.sliding && !c.still_sliding ? 1 : 0))
      return 80 + index;
    ++index;
  }
  DestroyWindow(other);
  DestroyWindow(cover);
  window->CloseNow();
  return 0;
}

// Every progress view shown under `view`.
void FindProgressViews(views::View* view, std::vector<layout::ProgressView*>* found) {
  if (!view->IsVisible()) return;
  if (auto* progress = dynamic_cast<layout::ProgressView*>(view)) found->push_back(progress);
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    FindProgressViews(view->GetChildViewAt(i), found);
}

// The first-run window follows the import's progress and closes on its
// end, whatever the result (argv[1]); its one progress display is a bar
// with its caption under it (no percentage that stands still beside it).
// Saves the screen at 55% to argv[2]. Exit codes name the failed step.
WUZO_CHILD_MAIN(first_run_window) {
  if (argc != 3) return 9;
  EnsureResourceBundleForTesting();
  views::InitScreenMetrics();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  FirstRunWindow* window = CreateFirstRunWindow();
  window->Show();
  HWND hwnd = window->GetNativeWindow();
  std::vector<layout::ProgressView*> shown;
  FindProgressViews(window->GetClientView(), &shown);
  if (shown.size() != 1) return 13;
  layout::ProgressView* bar = shown[0];
  if (bar->box_style || bar->caption != u"本地同步...") return 14;
  const struct {
    UINT message;
    WPARAM w_param;
    int percent;
  } steps[] = {{kMsgLocalSyncProgress, 40, 40},
               {kMsgLocalSyncStarted, 0, 0},
               {kMsgLocalSyncProgress, 70, 70},
               {kMsgLocalSyncStarted, 0, 0},
               {kMsgLocalSyncProgress, 55, 55}};
  for (const auto& step : steps) {
    SendMessageW(hwnd, step.message, step.w_param, 0);
    if (window->progress() != step.percent || bar->percent != step.percent) return 10;
    if (!IsWindow(hwnd)) return 11;
  }
  layout::RunPendingWork(&loop);
  if (!platform::SaveScreenPng(argv[2])) return 15;
  PostMessageW(hwnd, kMsgLocalSyncFinished, static_cast<WPARAM>(std::atoi(argv[1])), 0);
  loop.Run();
  return IsWindow(hwnd) ? 12 : 0;
}

// The splash window ends its stage by itself.
WUZO_CHILD_MAIN(splash_window) {
  EnsureResourceBundleForTesting();
  base::AtExitManager exit_manager;
  layout::IdleMessageLoop loop;
  FlashWindow* window = CreateSplashWindow();
  window->Show();
  HWND hwnd = window->GetNativeWindow();
  loop.Run();
  return IsWindow(hwnd) ? 10 : 0;
}

class MainWindowTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override { ASSERT_TRUE(ResetFolder()); }
};

TEST_F(MainWindowTest, NoticesWaitForTheSyncToEndThenGoFiveAtATime) {
  EXPECT_EQ(0, wuzo_testing::RunChild("main_window_notices", {}));
}

TEST_F(MainWindowTest, FullScreenShowsTheStatusBarOnEveryScreenSize) {
  for (const char* screen : {"240x320", "480x800"}) {
    const char* dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir ? dir : "/tmp") + "/wuzo_main_window_" +
                             std::to_string(getpid()) + "_" + screen + ".png";
    EXPECT_EQ(0, wuzo_testing::RunChild("main_window_screen", {path}, {{"WUZO_SCREEN", screen}}))
        << screen;
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(nullptr, f) << path;
    if (f) std::fclose(f);
    if (!std::getenv("WUZO_KEEP_SCREEN_PNG")) std::remove(path.c_str());
  }
}

TEST_F(MainWindowTest, TheStatusBarClockMovesWithEachMinuteOfThePhonesClock) {
  for (const char* screen : {"240x320", "480x800"}) {
    const char* dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir ? dir : "/tmp") + "/wuzo_status_clock_" +
                             std::to_string(getpid()) + "_" + screen + ".png";
    EXPECT_EQ(0, wuzo_testing::RunChild("status_bar_clock", {path}, {{"WUZO_SCREEN", screen}}))
        << screen;
    if (const char* keep = std::getenv("WUZO_KEEP_SCREEN_PNG")) {
      std::error_code error;
      std::filesystem::copy_file(path,
                                 std::string(keep) + "/status_clock_" + screen + ".png",
                                 std::filesystem::copy_options::overwrite_existing, error);
    }
    std::remove(path.c_str());
  }
}

TEST_F(MainWindowTest, ActivationSetsThePhonesBarsAndASizeChangeStopsASlide) {
  EXPECT_EQ(0, wuzo_testing::RunChild("main_window_activation", {}));
}

TEST_F(MainWindowTest, FirstRunWindowFollowsTheImportAndClosesWhenItEnds) {
  const char* dir = std::getenv("TMPDIR");
  for (const char* screen : {"240x320", "480x800"}) {
    for (const char* result : {"0", "3"}) {
      const std::string path = std::string(dir ? dir : "/tmp") + "/wuzo_first_run_" +
                               std::to_string(getpid()) + "_" + screen + ".png";
      EXPECT_EQ(0, wuzo_testing::RunChild("first_run_window", {result, path},
                                          {{"WUZO_SCREEN", screen}}))
          << screen << " " << result;
      if (const char* keep = std::getenv("WUZO_KEEP_SCREEN_PNG")) {
        std::error_code error;
        std::filesystem::copy_file(path, std::string(keep) + "/first_run_" + screen + ".png",
                                   std::filesystem::copy_options::overwrite_existing, error);
      }
      std::remove(path.c_str());
    }
  }
}

TEST_F(MainWindowTest, SplashWindowClosesItselfAndEndsItsStage) {
  EXPECT_EQ(0, wuzo_testing::RunChild("splash_window", {}));
}

}  // namespace
}  // namespace shell
