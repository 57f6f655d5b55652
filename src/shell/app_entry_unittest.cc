// The program's command-line modes and its single instance, as real
// processes in a program folder of their own; and the start-up's stages as
// the program's entry runs them.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/wait.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/last_error.h"
#include "shell/app_entry.h"
#include "shell/login_gate_pages.h"
#include "shell/program_arguments.h"
#include "shell/main_window_messages.h"
#include "shell/shell_names.h"
#include "shell/stage_windows.h"
#include "shell/wuzo_window.h"
#include "page_kit/status_bar_frame_view.h"
#include "shell/update_process_test_util.h"
#include "testing/child_process.h"
#include "testing/program_folder_test.h"
#include "testing/test_time.h"
#include "views/view.h"
#include "views/window/window.h"

namespace shell {
namespace {

const DWORD kProcessLimitMs = static_cast<DWORD>(wuzo_testing::StretchedMs(60000));

int g_bring_to_front = 0;

LRESULT CALLBACK StandInProc(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == kMsgBringToFront)
    ++g_bring_to_front;
  return DefWindowProcW(hwnd, message, w_param, l_param);
}

class ProgramModesTest : public wuzo_testing::ProgramFolderTest {
 public:
  void SetUp() override { ASSERT_TRUE(ResetFolder()); }

  static std::string DebugLog() {
    std::ifstream in(Folder() + "/debug.log", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Runs the program with `arguments`, serving this thread's messages while
  // it runs; its exit code, or -1 when it did not end in time.
  static long RunProgram(const std::vector<std::u16string>& arguments) {
    HANDLE process = testing_update::StartProgram(WUZO_PROGRAM, QuoteProgramArguments(arguments));
    if (!process)
      return -2;
    for (;;) {
      DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, kProcessLimitMs, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
      if (woke != WAIT_OBJECT_0 + 1)
        break;
    }
    long code = testing_update::WaitExit(process, 0);
    CloseHandle(process);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&msg);
    return code;
  }
};

TEST(StatusBarArithmeticTest, SignalBarsAndBatteryImages) {
  const struct {
    DWORD raw;
    int bars;
  } signals[] = {{0, 0}, {19, 0}, {20, 1}, {59, 2}, {100, 5}};
  for (const auto& c : signals)
    EXPECT_EQ(c.bars, page_kit::SignalBarsForRaw(c.raw)) << c.raw;

  const struct {
    int percent;
    int level;
    const char16_t* image;
  } batteries[] = {
      {100, 34, u"stat_sys_battery_100"}, {95, 32, u"stat_sys_battery_100"},
      {80, 27, u"stat_sys_battery_80"},   {50, 17, u"stat_sys_battery_60"},
      {40, 13, u"stat_sys_battery_40"},   {20, 6, u"stat_sys_battery_20"},
      {10, 3, u"stat_sys_battery_10"},    {5, 1, u"stat_sys_battery_0"},
      {3, 1, u"stat_sys_battery_0"},      {0, 0, u"stat_sys_battery_0"},
      {255, 34, u"stat_sys_battery_100"},
  };
  for (const auto& c : batteries) {
    EXPECT_EQ(c.level, page_kit::BatteryLevelForPercent(c.percent)) << c.percent;
    EXPECT_EQ(std::u16string(c.image),
              page_kit::BatteryImageForLevel(page_kit::BatteryLevelForPercent(c.percent)))
        << c.percent;
  }
}

// This child plays the running program (its mutex and main window); each
// mode either ends on its own or, as a user-interface start, brings that
// window to the front and ends. Returns 0, or 100 + the failing case.
WUZO_CHILD_MAIN(running_instance_modes) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = StandInProc;
  wc.lpszClassName = kMainWindowClass;
  if (!RegisterClassW(&wc)) return 1;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
  if (!mutex) return 2;
  HWND running = CreateWindowExW(0, kMainWindowClass, kMainWindowTitle, WS_POPUP, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  if (!running) return 3;

  const struct {
    std::vector<std::u16string> arguments;
    long exit_code;
    bool reaches_window;
  } cases[] = {
      {{}, 0, true},
      {{u"install"}, 0, false},
      {{u"Update"}, 0, true},
      {{u"INSTALL"}, 0, true},
      {{u"settings", u"x"}, 0, true},
      {{u"update"}, 1, false},
      {{u"update", u"a"}, 1, false},
      {{u"sync"}, 0, false},
      {{u"local_sync", u"12"}, 0, false},
  };
  int index = 0;
  for (const auto& c : cases) {
    g_bring_to_front = 0;
    if (ProgramModesTest::RunProgram(c.arguments) != c.exit_code) return 100 + index;
    if (g_bring_to_front != (c.reaches_window ? 1 : 0)) return 200 + index;
    ++index;
  }
  DestroyWindow(running);
  CloseHandle(mutex);
  return 0;
}

TEST_F(ProgramModesTest, EachModeEndsWithItsCodeAndOnlyInterfaceStartsReachTheRunningWindow) {
  EXPECT_EQ(0, wuzo_testing::RunChild("running_instance_modes", {}));
  EXPECT_EQ(std::string::npos, DebugLog().find("can't find wuzo window"));
}

// Two real program starts: one runs on, the other finds its window, brings
// it forward and ends with 0 (it would log that it found no window after its
// tries otherwise). The platform work runs in children so that this test
// program's own program folder is left to later suites.
// Starts the program twice; returns 0 when one start ended with 0 while the
// other ran on (it is then ended), else the failing step.
WUZO_CHILD_MAIN(two_starts) {
  HANDLE first = testing_update::StartProgram(WUZO_PROGRAM, u"");
  HANDLE second = testing_update::StartProgram(WUZO_PROGRAM, u"");
  if (!first || !second) return 1;
  HANDLE both[] = {first, second};
  DWORD ended = WaitForMultipleObjects(2, both, FALSE, kProcessLimitMs);
  if (ended != WAIT_OBJECT_0 && ended != WAIT_OBJECT_0 + 1) return 2;
  HANDLE gone = both[ended - WAIT_OBJECT_0];
  HANDLE stays = both[1 - (ended - WAIT_OBJECT_0)];
  int code = 0;
  if (testing_update::WaitExit(gone, 0) != 0) code = 3;
  else if (WaitForSingleObject(stays, 0) != static_cast<DWORD>(WAIT_TIMEOUT)) code = 4;
  TerminateProcess(stays, 0);
  if (testing_update::WaitExit(stays, kProcessLimitMs) == -1 && code == 0) code = 5;
  CloseHandle(first);
  CloseHandle(second);
  return code;
}

TEST_F(ProgramModesTest, ASecondStartEndsAndLeavesTheFirstRunning) {
  // What an earlier update left beside the program goes before the first
  // window shows (the second start finds that window).
  const std::vector<std::string> leftovers = {Folder() + "/wuzo.cab", Folder() + "/clonewuzo"};
  for (const std::string& path : leftovers)
    std::ofstream(path, std::ios::binary) << "left";
  EXPECT_EQ(0, wuzo_testing::RunChild("two_starts", {}));
  const std::string log = DebugLog();
  EXPECT_EQ(std::string::npos, log.find("can't find wuzo window")) << log;
  EXPECT_NE(std::string::npos, log.find("app start")) << log;
  for (const std::string& path : leftovers)
    EXPECT_FALSE(std::ifstream(path).good()) << path;
}

// Starts the program and waits until its log names the layout elements it
// knows beyond the built-in ones; 0 when it did, the program then ended.
WUZO_CHILD_MAIN(program_layout_elements) {
  HANDLE program = testing_update::StartProgram(WUZO_PROGRAM, u"");
  if (!program) return 1;
  const bool named = testing_update::WaitForFileText(
      platform::ProgramFolder(), "debug.log", "custom layout elements: DynamicMessageView\r\n",
      static_cast<int>(kProcessLimitMs));
  TerminateProcess(program, 0);
  testing_update::WaitExit(program, kProcessLimitMs);
  CloseHandle(program);
  return named ? 0 : 2;
}

// The element of the feed item view lives in a file that nothing in the
// program names but its start-up: the program itself, not only a test that
// links the file, must know it.
TEST_F(ProgramModesTest, TheProgramKnowsTheFeedItemElement) {
  EXPECT_EQ(0, wuzo_testing::RunChild("program_layout_elements", {})) << DebugLog();
}

// One start-up: the stored issuer, whether it is the first start, whether
// full screen is stored, and the stages it runs.
struct StartupCase {
  const char16_t* issuer;
  bool first_run;
  bool full_screen;
  std::vector<std::string> stages;
};

const StartupCase kStartupCases[] = {
    {u"", false, false, {"main"}},
    {u"dorvane", false, true, {"splash", "main"}},
    {u"dorvane", true, false, {"splash", "first run", "main"}},
    {u"", true, true, {"first run", "main"}},
    // The partner's word is matched exactly.
    {u"Dorvane", false, false, {"main"}},
    {u"dorvane ", true, false, {"first run", "main"}},
    {u"dorvane", true, true, {"splash", "first run", "main"}},
};

class QuitTask : public base::Task {
 public:
  void Run() override { base::MessageLoop::current()->Quit(); }
};

// The main page's login page here: left as soon as it shows.
class LeftLoginPage : public views::View {
 public:
  void ViewHierarchyChanged(bool is_add, views::View*, views::View* child) override {
    if (is_add && child == this) base::MessageLoop::current()->PostTask(FROM_HERE, new QuitTask);
  }
};

// argv: out file, the index of the case in kStartupCases. Runs the
// program's start-up; each stage window as it shows is written to the out
// file as "<stage> full_screen=F window=L,T,R,B bar=H", then the line
// "first run left: R" (whether a later start would be a first one). The
// main window is closed as soon as it shows, as the quit command does.
WUZO_CHILD_MAIN(startup_stages) {
  if (argc != 3) return 2;
  std::ofstream out(argv[1]);
  const StartupCase& c = kStartupCases[std::atoi(argv[2])];
  {
    base::AtExitManager settings;
    Profile* profile = Profile::GetInstance();
    profile->SetString(profile_key::WUZO_ISSUER, c.issuer);
    if (!c.first_run) SetFirstRunDone();
    Profile::SetFullScreen(c.full_screen ? 1 : 0);
  }
  LoginGatePages& pages = CurrentLoginGatePages();
  pages.create_message_page = [] { return new views::View; };
  pages.create_login_page = [] { return new LeftLoginPage; };
  pages.start_local_sync_once = [](views::View*) {};
  SetStageObserverForTesting([&out](views::Window* window) {
    const char* stage = dynamic_cast<FlashWindow*>(window)       ? "splash"
                        : dynamic_cast<FirstRunWindow*>(window) ? "first run"
                        : dynamic_cast<WuzoWindow*>(window)     ? "main"
                                                                : "other";
    RECT rect{};
    GetWindowRect(window->GetNativeWindow(), &rect);
    auto* shell_window = dynamic_cast<DDrawWindow*>(window);
    const page_kit::StatusBarFrameView* bar = shell_window ? shell_window->status_bar() : nullptr;
    out << stage << " full_screen=" << window->IsFullscreen() << " window=" << rect.left << ","
        << rect.top << "," << rect.right << "," << rect.bottom
        << " bar=" << (bar ? bar->status_bar_height() : -1) << "\n";
    if (dynamic_cast<WuzoWindow*>(window)) window->Close();
  });
  const char16_t* const args[] = {u"wuzo", nullptr};
  const int code = WuzoMain(1, args);
  base::AtExitManager settings;
  out << "first run left: " << IsFirstRun() << "\n";
  return code;
}

TEST_F(ProgramModesTest, TheIssuerAndTheFirstRunChooseTheStagesEachFullScreenAsStored) {
  // On a 240x320 screen below the task bar of 26 pixels; full screen with
  // the status bar of 20.
  const std::string full = " full_screen=1 window=0,0,240,320 bar=20";
  const std::string normal = " full_screen=0 window=0,26,240,320 bar=0";
  for (size_t i = 0; i < sizeof(kStartupCases) / sizeof(kStartupCases[0]); ++i) {
    const StartupCase& c = kStartupCases[i];
    SCOPED_TRACE(WideToUTF8(c.issuer) + (c.first_run ? " first run" : "") +
                 (c.full_screen ? " full screen" : ""));
    ASSERT_TRUE(ResetFolder());
    const std::string path = Folder() + "/stages.txt";
    EXPECT_EQ(0, wuzo_testing::RunChild("startup_stages", {path, std::to_string(i)},
                                        {{"WUZO_SCREEN", "240x320"}}));
    std::vector<std::string> expected;
    for (const std::string& stage : c.stages)
      expected.push_back(stage + (c.full_screen ? full : normal));
    expected.push_back("first run left: 0");
    std::ifstream in(path);
    std::vector<std::string> seen;
    for (std::string line; std::getline(in, line);) seen.push_back(line);
    EXPECT_EQ(expected, seen);
  }
}

}  // namespace
}  // namespace shell
