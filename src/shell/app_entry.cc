#include "shell/app_entry.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/app_paths.h"
#include "app/resource_bundle.h"
#include "base/at_exit.h"
#include "base/command_line.h"
#include "base/logging.h"
#include "base/base_paths.h"
#include "base/file_path.h"
#include "base/path_service.h"
#include "client/profile.h"
#include "client/program_folder_notice.h"
#include "client/traffic_statistics.h"
#include "contact/contact_manager.h"
#include "contact/local_sync.h"
#include "contact/remote_sync.h"
#include "http/async_http.h"
#include "layout/custom_element.h"
#include "layout/idle_message_loop.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/module.h"
#include "platform/display/screen.h"
#include "platform/shell/shell.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "shell/main_window_messages.h"
#include "shell/shell_names.h"
#include "shell/stage_windows.h"
#include "shell/subsystem_hooks.h"
#include "shell/text_pattern_sources.h"
#include "shell/theme_unpack.h"
#include "shell/update_check.h"
#include "shell/wuzo_window.h"
#include "shell/update_journal.h"
#include "shell/update_process.h"
#include "views/focus/accelerator_handler.h"
#include "views/screen_metrics.h"

namespace shell {

namespace {

// Every request of this process adds its bytes to the traffic counters.
void CountTraffic() {
  AsyncHttp::SetTrafficCounter([](int64_t sent, int64_t received) {
    TrafficStatistics().Add(sent, received);
  });
}

constexpr int kSingleInstanceTries = 25;
constexpr long kFindWindowRetryNs = 100 * 1000 * 1000;
constexpr int kErrorInvalidHandle = 6;
constexpr int kResultInvalidArg = static_cast<int>(0x80070057u);
constexpr int kResultFail = static_cast<int>(0x80004005u);

// The program's own path, read without the path service (which needs the
// exit manager AppMain makes).
FilePath ProgramFile() {
  char16_t name[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  return FilePath(std::u16string(name, length < MAX_PATH ? length : 0));
}

void LogNormalExit() {
  LOG(INFO) << "app normal exit";
}

std::function<void(views::Window*)>& StageObserver() {
  static std::function<void(views::Window*)> observer;
  return observer;
}

// Shows one stage's window, full screen when the settings say so.
void RunStage(views::WindowWin* window) {
  views::SetCurrentTopWindow(window);
  if (Profile::IsFullScreen())
    window->SetFullscreen(true);
  window->Show();
  if (StageObserver())
    StageObserver()(window);
}

void RunStageLoop() {
  views::AcceleratorHandler handler;
  base::MessageLoopForUI::current()->Run(&handler);
}

}  // namespace

int WuzoMain(int argc, const char16_t* const* argv) {
  // Every mode may restore or change the login.
  RegisterSubsystemHooks();
  views::InitScreenMetrics();
  if (argc < 2)
    return RunApp(argc, argv);
  const std::u16string mode = argv[1];
  if (mode == u"update")
    return UpdateProcessMain(argc - 1, argv + 1);
  if (mode == u"sync")
    return RemoteSyncProcessMain(argc - 1, argv + 1);
  if (mode == u"local_sync")
    return LocalSyncProcessMain(argc - 1, argv + 1);
  if (mode == u"install")
    return 0;
  return RunApp(argc, argv);
}

int RunApp(int argc, const char16_t* const* argv) {
  const int instance = CheckSingleInstance();
  if (instance != 0) {
    // A start that found the running one has brought it forward; one that
    // could not make the lock in the program folder would otherwise end
    // without a word.
    if (instance == kResultFail)
      TellProgramFolderNotWritable();
    return 0;
  }
  // An update cut short in its install leaves the folder half done: it is
  // put right before anything else runs.
  const FilePath program = ProgramFile();
  if (!program.empty())
    RecoverInterruptedUpdate(program);
  // The desktop display opens now, not at the first GetDC: pages paint
  // through BeginPaint, which does not start it. A user who asked for a
  // window and gets none is told why rather than left with a run nobody sees.
  if (!platform::InitScreen()) {
    const char* display = std::getenv("DISPLAY");
    const std::string where = display ? std::string("DISPLAY ") + display : "no DISPLAY";
    const std::string why = platform::ScreenDisplayError();
    LOG(ERROR) << "desktop window cannot open on " << where << ": " << why;
    std::fprintf(stderr,
                 "wuzo: the desktop window cannot open on %s (%s); without WUZO_DISPLAY=sdl "
                 "the program runs headless\n",
                 where.c_str(), why.c_str());
    return kExitNoDesktopWindow;
  }
  // The phone's shell runs before any program: every start, not only one
  // that opens the first-run window, places its windows below the task bar.
  platform::shell::Start();
  try {
    AppMain(argc, argv);
  } catch (...) {
    LOG(FATAL) << "exception catched";
  }
  return 0;
}

int CheckSingleInstance() {
  for (int attempt = 0; attempt < kSingleInstanceTries; ++attempt) {
    // The handle of the first instance stays open until the process ends.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
    if (!mutex)
      return GetLastError() == kErrorInvalidHandle ? kResultInvalidArg : kResultFail;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      return 0;
    CloseHandle(mutex);
    HWND running = FindWindowW(kMainWindowClass, kMainWindowTitle);
    if (running) {
      ShowWindow(running, SW_SHOWMAXIMIZED);
      if (SetForegroundWindow(running)) {
        PostMessageW(running, kMsgBringToFront, 0, 0);
        return 1;
      }
      continue;
    }
    struct timespec pause {0, kFindWindowRetryNs};
    nanosleep(&pause, nullptr);
  }
  LOG(INFO) << "can't find wuzo window";
  return 1;
}

int AppMain(int /*argc*/, const char16_t* const* /*argv*/) {
  std::atexit(LogNormalExit);
  // There is no COM on this system: the thread needs nothing set up.
  base::AtExitManager exit_manager;
  CommandLine::Init();
  app::RegisterAppPathProvider();
  ResourceBundle::InitSharedInstance(u"en-US");
  InstallTextPatternSources();
  LOG(INFO) << "\n\n\napp start\n\n\n";
  // What this program's layouts can name beyond the built-in elements.
  std::string elements;
  for (const std::string& name : layout::CustomElement::Names())
    elements += (elements.empty() ? "" : " ") + name;
  LOG(INFO) << "custom layout elements: " << elements;
  Profile* profile = Profile::GetInstance();
  const FilePath theme_path = profile->GetThemePackPath();
  if (!theme_path.empty())
    UnpackThemeIfNewer(profile, theme_path);
  FilePath program;
  if (PathService::Get(base::FILE_EXE, &program))
    CleanupUpdateLeftovers(program);

  layout::IdleMessageLoop loop;
  CountTraffic();
  const bool first_run = IsFirstRun();
  const std::u16string issuer = profile->GetIssuer();
  if (issuer == kSplashIssuer) {
    RunStage(CreateSplashWindow());
    RunStageLoop();
  }
  if (first_run) {
    RunStage(CreateFirstRunWindow());
    StartFirstRunWork();
    RunStageLoop();
    SetFirstRunDone();
  }
  RunStage(CreateMainWindow());
  contact::ContactManager::StartObservingStore();
  profile->InitThemeProvider();
  RunStageLoop();
  contact::ContactManager::StopObservingStore();

  LOG(INFO) << "main fun return";
  return 0;
}

void SetStageObserverForTesting(std::function<void(views::Window*)> observer) {
  StageObserver() = std::move(observer);
}

int RemoteSyncProcessMain(int argc, const char16_t* const* argv) {
  CountTraffic();
  return contact::RemoteSyncProcessMain(argc, argv);
}

int LocalSyncProcessMain(int argc, const char16_t* const* argv) {
  CountTraffic();
  return contact::LocalSyncProcessMain(argc, argv);
}

}  // namespace shell
