// The update page on the headless screen, in a child process that is the
// program of a temporary program folder (it holds the single-instance mutex
// and the default theme pack lies beside it): its states saved as screens at
// both sizes, the whole patch update end to end with the fake service, the
// clone and the restarted program as real processes, and the download
// refused while a synchronisation runs or ended by leaving the page.
#include "shell/update_view.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "layout/rich_label.h"
#include "layout/test_views.h"
#include "platform/display/screen.h"
#include "platform/shell/shell.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/user/input.h"
#include "platform/windows.h"
#include "shell/shell_names.h"
#include "shell/program_version_test_util.h"
#include "shell/update_process_test_util.h"
#include "shell/update_service_test.h"
#include "testing/child_process.h"
#include "testing/client_setup.h"
#include "testing/test_time.h"
#include "views/controls/button/button.h"
#include "views/controls/label.h"
#include "views/screen_metrics.h"
#include "views/widget/widget_win.h"

namespace shell {
namespace {

const int kProcessLimitMs = wuzo_testing::StretchedMs(60000);

bool g_page_gone = false;

// The page, telling the child's loop when it goes (the hand-over closes its
// window).
class WatchedPage : public UpdateView {
 public:
  explicit WatchedPage(const FilePath& program) : UpdateView(program) {}
  ~WatchedPage() override {
    g_page_gone = true;
    base::MessageLoop::current()->Quit();
  }
};

class QuitTask : public base::Task {
 public:
  void Run() override { base::MessageLoop::current()->Quit(); }
};

// Runs the loop until `page` is in `state` (or gone).
void RunUntilState(UpdateView* page, UpdateView::State state) {
  page->set_state_listener([state](UpdateView::State now) {
    if (now == state)
      base::MessageLoop::current()->PostTask(FROM_HERE, new QuitTask);
  });
  base::MessageLoop::current()->Run();
}

bool Save(const std::string& out, const std::string& name) {
  platform::RunUntilIdle();
  return platform::SaveScreenPng(out + "/" + name + "-" + std::to_string(platform::ScreenWidth()) +
                                 "x" + std::to_string(platform::ScreenHeight()) + ".png");
}

// Whether a shown rich label at or below `view` has a run of `text`.
bool ShowsText(views::View* view, const std::u16string& text) {
  if (!view->IsVisible()) return false;
  if (auto* label = dynamic_cast<layout::RichLabel*>(view)) {
    for (const auto& run : label->runs())
      if (run.text == text) return true;
  }
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (ShowsText(view->GetChildViewAt(i), text)) return true;
  return false;
}

constexpr UINT kLeavePage = WM_APP + 1;
views::WidgetWin* g_page_window = nullptr;

// The window through which the parent asks the page child to leave the
// page: its window goes, and the page with it.
LRESULT CALLBACK LeaveProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message != kLeavePage) return DefWindowProcW(hwnd, message, w_param, l_param);
  if (g_page_window) g_page_window->CloseNow();
  return 0;
}

// The shown labels at or below `view` that a line of two pixels from `y` of
// `page` would cross.
std::vector<views::View*> LabelsCrossed(views::View* page, views::View* view, int y) {
  std::vector<views::View*> crossed;
  if (!view->IsVisible()) return crossed;
  if (dynamic_cast<layout::RichLabel*>(view) || dynamic_cast<views::Label*>(view)) {
    gfx::Point top(0, 0);
    views::View::ConvertPointToView(view, page, &top);
    if (top.y() < y + 2 && y < top.y() + view->height()) crossed.push_back(view);
  }
  for (int i = 0; i < view->GetChildViewCount(); ++i) {
    std::vector<views::View*> more = LabelsCrossed(page, view->GetChildViewAt(i), y);
    crossed.insert(crossed.end(), more.begin(), more.end());
  }
  return crossed;
}

// argv: output folder, server URL, "look" (save each state), "update"
// (press "update" and end when the page closes or fails), "refused" (press
// "update" and end when the page refuses) or "leave" (press "update", then
// leave the page when the parent asks through the window of class
// "UpdatePageLeave").
WUZO_CHILD_MAIN(update_page) {
  if (argc < 4) return 2;
  const std::string out = argv[1];
  const std::string mode = argv[3];
  HANDLE running = CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
  if (!running || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  base::AtExitManager at_exit;
  base::MessageLoopForUI loop;
  wuzo_testing::ConfigureClient(UpdateServiceTest::kConsumerKey, UpdateServiceTest::kConsumerSecret,
                                argv[2], "");

  if (mode == "leave") {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LeaveProc;
    wc.lpszClassName = u"UpdatePageLeave";
    RegisterClassW(&wc);
    if (!CreateWindowExW(0, u"UpdatePageLeave", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                         nullptr))
      return 9;
  }
  auto* widget = new views::WidgetWin;
  g_page_window = widget;
  widget->set_window_style(WS_POPUP | WS_VISIBLE);
  widget->Init(nullptr, gfx::Rect(0, 0, platform::ScreenWidth(), platform::ScreenHeight()));
  // The page's window fills the work area, below the phone's task bar.
  RECT area = {};
  if (!SHFullScreen(widget->GetNativeView(), SHFS_SHOWTASKBAR) ||
      !SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) ||
      !MoveWindow(widget->GetNativeView(), area.left, area.top, area.right - area.left,
                  area.bottom - area.top, TRUE))
    return 8;
  // The running program's versions come from its file: the page shows its
  // product version and the check sends its file version.
  if (mode == "look" && !shell_testing::GiveProgramVersions(u"2.5.0", u"2.50")) return 12;
  auto* page = new WatchedPage(FilePath(platform::PlatformPath(platform::ProgramFolder() + "/wuzo")));
  widget->SetContentsView(page);
  page->Layout();
  if (page->state() != UpdateView::kChecking) return 4;
  // The back button shows whole.
  if (!layout::ClippedIconButtons(page).empty()) return 9;
  if (mode == "look" && !Save(out, "checking")) return 5;
  RunUntilState(page, UpdateView::kOffered);
  if (page->state() != UpdateView::kOffered) return 6;
  if (mode == "look") {
    if (!ShowsText(page, u"2.5.0")) return 11;
    // The line under the versions crosses no text.
    if (!LabelsCrossed(page, page, page->DividerY()).empty()) return 10;
    if (!Save(out, "offered")) return 5;
    widget->CloseNow();
    return 0;
  }
  // Press "update" where it shows.
  views::View* update = layout::FindButtonById(page, u"update");
  if (!update) return 7;
  gfx::Point centre(update->width() / 2, update->height() / 2);
  views::View::ConvertPointToScreen(update, &centre);
  platform::InjectPen(platform::PenAction::kDown, {centre.x(), centre.y()});
  platform::InjectPen(platform::PenAction::kUp, {centre.x(), centre.y()});
  if (mode == "refused") {
    RunUntilState(page, UpdateView::kFailed);
    std::ofstream(out + "/status.txt") << WideToUTF8(page->status_text());
    return Save(out, "refused") ? 0 : 5;
  }
  RunUntilState(page, UpdateView::kDownloading);
  if (!Save(out, "downloading")) return 5;
  if (mode == "leave") {
    // Runs until the page goes (when it has not yet); its worker is joined
    // by then.
    if (!g_page_gone) base::MessageLoop::current()->Run();
    std::ofstream(out + "/status.txt") << (g_page_gone ? "left" : "stayed");
    return 0;
  }
  // Ends when the hand-over closes the window (the page goes) or the page
  // reports a failure.
  RunUntilState(page, UpdateView::kFailed);
  if (!g_page_gone) {
    std::ofstream(out + "/status.txt") << WideToUTF8(page->status_text());
    Save(out, "failed");
    widget->CloseNow();
  }
  return 0;
}

TEST(UpdateViewMarkupTest, VersionsShowAsTheyAreWhateverTheyHold) {
  for (std::u16string version : {u"1.02", u"1.0<2&3>", u"\"q\" 'a' </text>", u""}) {
    layout::RichLabel label;
    label.SetMarkup(UpdateView::VersionMarkup(u"最新版本", version));
    ASSERT_EQ(2u, label.runs().size());
    EXPECT_EQ(u"最新版本", label.runs()[0].text);
    EXPECT_EQ(version, label.runs()[1].text);
    EXPECT_EQ(0xFF7F7F7Fu, label.runs()[0].color);
    EXPECT_EQ(0xFF000000u, label.runs()[1].color);
  }
}

class UpdatePageTest : public PatchedProgramTest {
 protected:
  void SetUp() override {
    PatchedProgramTest::SetUp();
    if (HasFatalFailure()) return;
    std::error_code error;
    std::filesystem::copy_file(WUZO_THEME_PACK_PATH, Path("theme.zip"), error);
    ASSERT_FALSE(error) << error.message();
  }

  // Runs the page child on a screen of `size`; its screens land in `out`.
  int RunPage(const std::string& out, const char* mode, const char* size) {
    return wuzo_testing::RunChild("update_page", {out, service_->ServerUrl(), mode},
                                  {{"WUZO_SCREEN", size}, {"WUZO_PROGRAM_DIR", Folder()}});
  }

  static void Keep(const std::string& png) {
    if (const char* keep = std::getenv("WUZO_KEEP_SCREEN_PNG")) {
      std::error_code error;
      std::filesystem::copy_file(png, std::string(keep) + "/update_page_" +
                                          std::filesystem::path(png).filename().string(),
                                 std::filesystem::copy_options::overwrite_existing, error);
    }
  }
};

TEST_F(UpdatePageTest, TheCheckAndTheOfferAreDrawnOnBothScreenSizes) {
  Publish("1.1<&>", "");
  for (const char* size : {"240x320", "480x800"}) {
    SCOPED_TRACE(size);
    platform::ScopedTestFolder out;
    ASSERT_EQ(0, RunPage(out.Native(), "look", size));
    for (const char* state : {"checking", "offered"}) {
      std::string png = out.Native(std::string(state) + "-" + size + ".png");
      EXPECT_TRUE(std::filesystem::exists(png)) << state;
      Keep(png);
    }
  }
  // The offer was asked for with the program file's version and nothing was
  // downloaded.
  ASSERT_EQ(2u, service_->RequestsTo("upgrade.json").size());
  for (const auto& request : service_->RequestsTo("upgrade.json"))
    EXPECT_EQ(R"({"source":"3","version":"2.50"})", request.body);
  EXPECT_TRUE(service_->RequestsTo("downloads/updater.zip").empty());
}

TEST_F(UpdatePageTest, ThePageDownloadsAndTheCloneUpdatesAndRestartsTheProgram) {
  Publish("1.02", "");
  testing_update::StartWatch starts(Folder());
  ASSERT_TRUE(starts.valid());
  platform::ScopedTestFolder out;
  // The child is the running program: the clone waits for it to end.
  ASSERT_EQ(0, RunPage(out.Native(), "update", "480x800"));
  Keep(out.Native("downloading-480x800.png"));
  EXPECT_FALSE(std::filesystem::exists(out.Native("status.txt")));
  EXPECT_EQ("started ", starts.NextLine(kProcessLimitMs));
  EXPECT_TRUE(version2_ == Read("wuzo"));
  EXPECT_FALSE(std::filesystem::exists(Path("updater.zip")));
  EXPECT_TRUE(std::filesystem::exists(Path("clonewuzo")));
}

TEST_F(UpdatePageTest, APackageThatMissesItsDigestChangesNothing) {
  Publish("1.02", std::string(64, '0'));
  testing_update::StartWatch starts(Folder());
  ASSERT_TRUE(starts.valid());
  platform::ScopedTestFolder out;
  ASSERT_EQ(0, RunPage(out.Native(), "update", "480x800"));
  Keep(out.Native("failed-480x800.png"));
  std::ifstream status(out.Native("status.txt"));
  std::string text((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
  EXPECT_EQ("下载失败", text);
  EXPECT_EQ(1u, service_->RequestsTo("downloads/updater.zip").size());
  EXPECT_TRUE(version1_ == Read("wuzo"));
  EXPECT_FALSE(std::filesystem::exists(Path("updater.zip")));
  EXPECT_FALSE(std::filesystem::exists(Path("clonewuzo")));
  EXPECT_EQ("(none)", starts.NextLine(0));
}

TEST_F(UpdatePageTest, ASynchronisationRefusesTheDownloadAndLeavingEndsIt) {
  // What every case must leave: no package, no clone, no start.
  auto expect_nothing_installed = [this](testing_update::StartWatch* starts) {
    EXPECT_FALSE(std::filesystem::exists(Path("updater.zip")));
    EXPECT_FALSE(std::filesystem::exists(Path("clonewuzo")));
    EXPECT_TRUE(version1_ == Read("wuzo"));
    EXPECT_EQ("(none)", starts->NextLine(0));
  };
  const struct {
    const char* mode;
    bool syncing;       // another process holds the synchronisation's mutex
    const char* status;
    size_t downloads;
  } kCases[] = {
      {"refused", true, "正在同步，请稍候再试", 0},
      {"leave", false, "left", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    Publish("1.02", "");
    const size_t downloads_before = service_->RequestsTo("downloads/updater.zip").size();
    // The package is held back: only leaving the page can end its request.
    auto never = std::make_shared<fake_service::Gate>();
    service_->SetReplies("downloads/updater.zip",
                         {fake_service::Reply::FromHandler().HeldBy(never)});
    HANDLE sync = c.syncing ? CreateMutexW(nullptr, FALSE, kSyncMutexName) : nullptr;
    testing_update::StartWatch starts(Folder());
    ASSERT_TRUE(starts.valid());
    platform::ScopedTestFolder out;
    const size_t requests_before = service_->Requests().size();
    const int pid = wuzo_testing::SpawnChild(
        "update_page", {out.Native(), service_->ServerUrl(), c.mode},
        {{"WUZO_SCREEN", "240x320"}, {"WUZO_PROGRAM_DIR", Folder()}});
    ASSERT_GT(pid, 0);
    if (std::string(c.mode) == "leave") {
      // The check and the download have reached the service: leave now.
      ASSERT_TRUE(service_->WaitForRequests(requests_before + 2, kProcessLimitMs));
      // The child made its window before its check.
      HWND leave = FindWindowW(u"UpdatePageLeave", nullptr);
      ASSERT_NE(nullptr, leave);
      PostMessageW(leave, kLeavePage, 0, 0);
    }
    EXPECT_EQ(0, wuzo_testing::WaitChild(pid));
    if (sync) CloseHandle(sync);
    std::ifstream status(out.Native("status.txt"));
    std::string text((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
    EXPECT_EQ(c.status, text);
    for (const char* screen : {"refused-240x320.png", "downloading-240x320.png"})
      if (std::filesystem::exists(out.Native(screen))) Keep(out.Native(screen));
    EXPECT_EQ(c.downloads,
              service_->RequestsTo("downloads/updater.zip").size() - downloads_before);
    EXPECT_FALSE(never->IsOpen());
    expect_nothing_installed(&starts);
  }
}

}  // namespace
}  // namespace shell
