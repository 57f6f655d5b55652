// The installer hook, loaded as the installer loads it, against real
// processes in a temporary program folder: installation runs the program's
// "install" mode and starts the companion service; removal closes the
// service and deletes exactly the program's run-time files and folders.
#include <dlfcn.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "gtest/gtest.h"
#include "installhook/install_hook.h"
#include "installhook/service_window_test_util.h"
#include "platform/user/message.h"
#include "testing/child_process.h"
#include "testing/test_time.h"

// posix_spawn below passes this process's environment on to the installer.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using installhook_testing::kServiceClass;
using installhook_testing::kServiceTitle;

// How long a test waits for a started service to show its window.
const int kStartMs = wuzo_testing::StretchedMs(10000);
// A test-only message in the application range, so it cannot be taken for a system message. It is
// how a test ends the stubborn service.
constexpr UINT kStopStubborn = WM_APP + 1;

// A service window that does not close when asked; ends on kStopStubborn.
LRESULT CALLBACK StubbornProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Ignoring WM_CLOSE means the hook's close request never ends this process, so the hook waits
  // out its time and cancels the removal.
  if (message == WM_CLOSE) return 0;
  if (message == kStopStubborn) {
    // Makes GetMessageW return 0, so the child main returns 0, the exit code the tests expect from
    // WaitChild.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A child process that registers the class and title the hook searches for. 10 and 11 tell which
// setup step failed.
WUZO_CHILD_MAIN(stubborn_service) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = StubbornProc;
  wc.lpszClassName = kServiceClass;
  if (!RegisterClassW(&wc)) return 10;
  if (!CreateWindowExW(0, kServiceClass, kServiceTitle, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                       nullptr)) {
    return 11;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

class InstallHookTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    installhook_testing::TestProgramFolder();
    // Loaded with dlopen and looked up by name, as the installer does, so only the hook's exported
    // C names are reachable.
    library_ = dlopen(WUZO_INSTALL_HOOK, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library_) << dlerror();
    install_init_ = reinterpret_cast<InstallInitFunction>(dlsym(library_, "Install_Init"));
    install_exit_ = reinterpret_cast<InstallExitFunction>(dlsym(library_, "Install_Exit"));
    uninstall_init_ = reinterpret_cast<UninstallInitFunction>(dlsym(library_, "Uninstall_Init"));
    uninstall_exit_ = reinterpret_cast<UninstallExitFunction>(dlsym(library_, "Uninstall_Exit"));
  }

  // Each test starts from a folder holding only the platform's own device/.
  void SetUp() override {
    // A failed assertion in SetUpTestSuite only leaves that function, so each test checks the four
    // entry points again before using them.
    ASSERT_TRUE(install_init_ && install_exit_ && uninstall_init_ && uninstall_exit_);
    std::error_code error;
    // Everything except device/ is removed. Errors are collected in `error` rather than thrown,
    // and a failed listing stops the test.
    for (const auto& entry : fs::directory_iterator(Native(""), error)) {
      if (entry.path().filename() != "device") fs::remove_all(entry.path(), error);
    }
    ASSERT_FALSE(error) << error.message();
  }

  static std::string Native(const std::string& name) {
    return installhook_testing::TestProgramFolder().Native(name);
  }
  static std::u16string Dir() { return installhook_testing::TestProgramFolder().Wide(); }

  // Parent folders are made first. A folder gets a file "inside", so removing it needs a recursive
  // delete.
  static void Make(const std::string& name, bool directory = false) {
    fs::create_directories(fs::path(Native(name)).parent_path());
    if (directory) {
      fs::create_directories(Native(name));
      std::ofstream(Native(name) + "/inside") << "x";
    } else {
      std::ofstream(Native(name)) << "x";
    }
  }
  // symlink_status does not follow links, so an installed program's symlink counts as present
  // whatever its target.
  static bool Exists(const std::string& name) {
    std::error_code error;
    return fs::exists(fs::symlink_status(Native(name), error));
  }
  // The program as an installed file: a script that notes its argument and
  // ends with `exit_code`.
  static void InstallScriptProgram(int exit_code) {
    // printf '%s' writes the first argument with no newline, so the file holds exactly what the
    // hook passed.
    std::ofstream(Native("wuzo")) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/argument\"\n"
                                  << "exit " << exit_code << "\n";
    chmod(Native("wuzo").c_str(), 0755);
  }
  static void InstallRealPrograms() {
    fs::create_symlink(WUZO_PROGRAM, Native("wuzo"));
    fs::create_symlink(WUZO_SERVICE, Native("wuzo_service"));
  }
  // Passes zero for each of the five failure counts.
  int InstallExit() { return install_exit_(nullptr, Dir().c_str(), 0, 0, 0, 0, 0); }

  static inline void* library_ = nullptr;
  static inline InstallInitFunction install_init_ = nullptr;
  static inline InstallExitFunction install_exit_ = nullptr;
  static inline UninstallInitFunction uninstall_init_ = nullptr;
  static inline UninstallExitFunction uninstall_exit_ = nullptr;
};

const std::vector<std::string> kRunTimeFiles = {"debug.log", "call_show.log", "locales"};
// The hook deletes these folders with everything below them. kKept holds names that only resemble
// the run-time ones (theme.zip, cache.txt, debug.log.1, themes/inside) to show that the hook
// matches exact names.
const std::vector<std::string> kRunTimeFolders = {"theme", "cache"};
// What removal must leave: the installer removes the program's own files.
const std::vector<std::string> kKept = {"wuzo", "wuzo_service", "wuzo.db", "theme.zip",
                                        "cache.txt", "debug.log.1", "themes/inside"};

TEST_F(InstallHookTest, InstallStartsTheServiceAndRemovalClosesItAndDeletesOnlyRunTimeFiles) {
  InstallRealPrograms();
  EXPECT_EQ(kInstallInitContinue, install_init_(nullptr, TRUE, FALSE, Dir().c_str()));
  ASSERT_EQ(kInstallExitDone, InstallExit());
  // Removal is only tested once the service really shows its window.
  ASSERT_NE(nullptr, installhook_testing::WaitForWindow(kServiceClass, kServiceTitle, kStartMs));

  for (const std::string& name : kRunTimeFiles) Make(name);
  for (const std::string& name : kRunTimeFolders) Make(name + "/sub", true);
  for (const std::string& name : kKept) {
    // wuzo and wuzo_service are already symlinks to the real programs. Make would write through
    // them and overwrite those programs, so only missing names are made.
    if (!Exists(name)) Make(name);
  }
  EXPECT_EQ(kUninstallInitContinue, uninstall_init_(nullptr, Dir().c_str()));
  // The hook waited for the service's process to end.
  EXPECT_EQ(nullptr, FindWindowW(kServiceClass, kServiceTitle));
  for (const std::string& name : kRunTimeFiles) EXPECT_FALSE(Exists(name)) << name;
  for (const std::string& name : kRunTimeFolders) EXPECT_FALSE(Exists(name)) << name;
  for (const std::string& name : kKept) EXPECT_TRUE(Exists(name)) << name;
  EXPECT_EQ(kUninstallExitDone, uninstall_exit_(nullptr));
}

TEST_F(InstallHookTest, InstallFailsUnlessTheInstallModeEndsWithZero) {
  struct Case {
    const char* what;
    int program_exit;  // -1: no program installed
    int expected;
  };
  const Case cases[] = {
      {"no program", -1, kInstallExitUninstall},
      {"program exits with 3", 3, kInstallExitUninstall},
      {"program exits with 0", 0, kInstallExitDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a cleared folder, so neither the script nor the argument file of an
    // earlier case is left.
    SetUp();
    if (c.program_exit >= 0) InstallScriptProgram(c.program_exit);
    EXPECT_EQ(c.expected, InstallExit());
    if (c.program_exit >= 0) {
      std::ifstream in(Native("argument"));
      std::string argument((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The quotes belong to the command line the hook passes, and they reach the program as part
      // of its argument.
      EXPECT_EQ("\"install\"", argument);
    }
  }
}

TEST_F(InstallHookTest, RemovalWithoutServiceTakesWhatIsThereAndContinues) {
  // The first call meets no service and nothing to delete, and must still continue. The second
  // must delete only the run-time entries.
  EXPECT_EQ(nullptr, FindWindowW(kServiceClass, kServiceTitle));
  EXPECT_EQ(kUninstallInitContinue, uninstall_init_(nullptr, Dir().c_str()));
  Make("debug.log");
  Make("theme/sub", true);
  Make("wuzo.db");
  EXPECT_EQ(kUninstallInitContinue, uninstall_init_(nullptr, Dir().c_str()));
  EXPECT_FALSE(Exists("debug.log"));
  EXPECT_FALSE(Exists("theme"));
  EXPECT_TRUE(Exists("wuzo.db"));
}

TEST_F(InstallHookTest, PathsLongerThanTheInstallersBufferStay) {
  // A folder path of 251 units: "\locales" makes 259 (the longest that
  // fits), "\debug.log" 261.
  std::string deep = "d";
  while (Native(deep).size() < 251) deep += Native(deep).size() % 200 == 199 ? "/" : "d";
  ASSERT_EQ(251u, Native(deep).size());
  // From the 251-unit folder, "\theme" and "\cache" make 257 and fit, while "\call_show.log" makes
  // 265 and stays, like "\debug.log". Here all five are made as plain files.
  const std::vector<std::pair<std::string, bool>> expect_removed = {
      {"locales", true}, {"theme", true}, {"cache", true},
      {"debug.log", false}, {"call_show.log", false}};
  for (const auto& [name, removed] : expect_removed) Make(deep + "/" + name);
  const std::u16string dir = installhook_testing::TestProgramFolder().Wide(deep);
  EXPECT_EQ(kUninstallInitContinue, uninstall_init_(nullptr, dir.c_str()));
  for (const auto& [name, removed] : expect_removed)
    EXPECT_EQ(!removed, Exists(deep + "/" + name)) << name;
}

TEST_F(InstallHookTest, AServiceThatDoesNotEndCancelsTheRemoval) {
  int child = wuzo_testing::SpawnChild("stubborn_service", {});
  ASSERT_GT(child, 0);
  HWND window = installhook_testing::WaitForWindow(kServiceClass, kServiceTitle, kStartMs);
  ASSERT_NE(nullptr, window);
  Make("debug.log");
  // The service ignores WM_CLOSE, so the hook's wait runs out and removal is cancelled before any
  // run-time file is deleted.
  EXPECT_EQ(kUninstallInitCancel, uninstall_init_(nullptr, Dir().c_str()));
  EXPECT_TRUE(Exists("debug.log"));
  // If the stop message cannot be posted, the child is killed, and WaitChild's expected 0 then
  // fails too.
  if (!PostMessageW(window, kStopStubborn, 0, 0)) {
    ADD_FAILURE() << "the stubborn service could not be stopped";
    kill(child, SIGKILL);
  }
  EXPECT_EQ(0, wuzo_testing::WaitChild(child));
}

TEST_F(InstallHookTest, AServiceThatCannotAnswerTheSearchCancelsTheRemoval) {
  // A search that timed out may have passed over the service: it counts as
  // a found window that does not close, never as no service.
  int child = wuzo_testing::SpawnChild("stubborn_service", {});
  ASSERT_GT(child, 0);
  HWND window = installhook_testing::WaitForWindow(kServiceClass, kServiceTitle, kStartMs);
  ASSERT_NE(nullptr, window);
  int status = 0;
  // SIGSTOP freezes the service, so it cannot answer the hook's window search. waitpid with
  // WUNTRACED returns once the child is stopped, before the hook is called.
  ASSERT_EQ(0, kill(child, SIGSTOP));
  ASSERT_EQ(child, waitpid(child, &status, WUNTRACED));
  Make("debug.log");
  Make("theme/sub", true);
  // Each search meets the frozen process and times out. The hook asks again until its allowed time
  // runs out, then cancels before deleting anything, so both entries stay.
  EXPECT_EQ(kUninstallInitCancel, uninstall_init_(nullptr, Dir().c_str()));
  EXPECT_TRUE(Exists("debug.log"));
  EXPECT_TRUE(Exists("theme/sub"));
  // SIGCONT and a wait with WCONTINUED make sure the child runs again before it is asked to stop,
  // since a frozen child would not handle the message.
  ASSERT_EQ(0, kill(child, SIGCONT));
  ASSERT_EQ(child, waitpid(child, &status, WCONTINUED));
  if (!PostMessageW(window, kStopStubborn, 0, 0)) {
    ADD_FAILURE() << "the stubborn service could not be stopped";
    kill(child, SIGKILL);
  }
  EXPECT_EQ(0, wuzo_testing::WaitChild(child));
}

// Runs the installer stand-in with `args`; its exit code, or -1.
int RunInstaller(const std::vector<std::string>& args) {
  std::vector<std::string> all = {WUZO_INSTALLER};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // posix_spawn takes non-const char pointers, so the list points into the copies in `all`. The
  // list ends with null.
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, WUZO_INSTALLER, nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

TEST_F(InstallHookTest, TheInstallerInstallsAndRemovesTheProgramAroundTheHook) {
  const std::string folder = Native("");
  // Installer arguments: the mode, the program folder, then the program and the service to
  // install.
  ASSERT_EQ(0, RunInstaller({"install", folder, WUZO_PROGRAM, WUZO_SERVICE}));
  EXPECT_TRUE(Exists("wuzo"));
  EXPECT_TRUE(Exists("wuzo_service"));
  ASSERT_NE(nullptr, installhook_testing::WaitForWindow(kServiceClass, kServiceTitle, kStartMs));
  Make("debug.log");
  Make("cache/sub", true);
  Make("wuzo.db");
  ASSERT_EQ(0, RunInstaller({"uninstall", folder, WUZO_PROGRAM, WUZO_SERVICE}));
  EXPECT_EQ(nullptr, FindWindowW(kServiceClass, kServiceTitle));
  // The installer removes the installed programs and the hook removes the run-time entries.
  // wuzo.db is neither, so it stays.
  for (const char* gone : {"wuzo", "wuzo_service", "debug.log", "cache"})
    EXPECT_FALSE(Exists(gone)) << gone;
  EXPECT_TRUE(Exists("wuzo.db"));
}

// Waits until a process has a window in program folder `folder`: its socket
// appears in the folder's run folder. False when none came in time.
bool WaitForWindowOwnerIn(const std::string& folder, int timeout_ms) {
  // The run folder is made first, so the watch can be added before any process has created it.
  const std::string run = folder + "/device/run";
  fs::create_directories(run);
  int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // The watch is set up before the first look, so a socket that appears between that look and poll
  // still wakes poll.
  inotify_add_watch(watch, run.c_str(), IN_MOVED_TO | IN_CREATE);
  auto has_socket = [&] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(run, error))
      if (entry.path().extension() == ".sock") return true;
    return false;
  };
  bool found = has_socket();
  pollfd ready{watch, POLLIN, 0};
  while (!found && poll(&ready, 1, timeout_ms) > 0) {
    char events[4096];
    // The descriptor is non-blocking, so this drains all queued events and stops at the first read
    // that finds none. Events only prompt a new look at the folder.
    while (read(watch, events, sizeof(events)) > 0) {
    }
    found = has_socket();
  }
  close(watch);
  return found;
}

// The processes that run the program at `path`.
std::vector<pid_t> Running(const std::string& path) {
  std::vector<pid_t> found;
  std::error_code error;
  // Each process's exe link is compared with `path`. Entries whose link cannot be read, such as
  // plain /proc files or processes of other users, give an empty path and match nothing.
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::error_code unreadable;
    if (fs::read_symlink(entry.path() / "exe", unreadable) == path)
      found.push_back(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
  }
  return found;
}
bool Runs(const std::string& path) { return !Running(path).empty(); }

// Ends what a failed test left running from `path`.
struct EndLeftovers {
  // Runs however the test ends, also after a failed ASSERT, and kills every process still running
  // the installed service. It is declared after `phone`, so it is destroyed first, and those
  // processes end before that folder is cleaned up.
  ~EndLeftovers() {
    for (pid_t pid : Running(path)) kill(pid, SIGKILL);
  }
  std::string path;
};

TEST_F(InstallHookTest, TheInstallerTakesItsFolderForThePhonesProgramFolder) {
  // A folder of its own rather than the test program folder, to check that the installer installs
  // where it is told.
  platform::ScopedTestFolder phone;
  const std::string service = phone.Native("wuzo_service");
  EndLeftovers leftovers{service};
  ASSERT_EQ(0, RunInstaller({"install", phone.Native(), WUZO_PROGRAM, WUZO_SERVICE}));
  // A process with a window creates a socket in the folder's device/run. After that, the service
  // must be running from its installed path.
  ASSERT_TRUE(WaitForWindowOwnerIn(phone.Native(), kStartMs));
  EXPECT_TRUE(Runs(service));
  ASSERT_EQ(0, RunInstaller({"uninstall", phone.Native(), WUZO_PROGRAM, WUZO_SERVICE}));
  // Checked straight after the uninstaller returns, so the hook must have waited for the service
  // to end.
  EXPECT_FALSE(Runs(service));
  EXPECT_FALSE(phone.Exists("wuzo_service"));
}

TEST_F(InstallHookTest, AnInstallationWhoseProgramFailsIsRemovedAgain) {
  platform::ScopedTestFolder package;
  // The package's program exits with 3, so the hook's install mode fails and it asks the installer
  // to remove the installation again.
  std::ofstream(package.Native("wuzo")) << "#!/bin/sh\nexit 3\n";
  chmod(package.Native("wuzo").c_str(), 0755);
  // The installer reports 1, and neither program is left. The service was never started, so no
  // window exists.
  EXPECT_EQ(1, RunInstaller({"install", Native(""), package.Native("wuzo"), WUZO_SERVICE}));
  EXPECT_FALSE(Exists("wuzo"));
  EXPECT_FALSE(Exists("wuzo_service"));
  EXPECT_EQ(nullptr, FindWindowW(kServiceClass, kServiceTitle));
}

}  // namespace
