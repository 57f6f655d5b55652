// The installer hook: checks after installation that the program starts and
// starts the companion service; before removal closes the service and
// deletes what the program made at run time in its folder.
#include "installhook/install_hook.h"

#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/process.h"
#include "platform/kernel/wait.h"
#include "platform/shell/shell_file_operation.h"
#include "platform/storage/file_system.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// The installer's paths fit a buffer of this many units with its NUL.
constexpr size_t kMaxPathUnits = 259;
constexpr DWORD kInstallModeMs = 60000;
constexpr DWORD kServiceEndMs = 10000;
constexpr char16_t kServiceClass[] = u"wuzo_service";
constexpr char16_t kServiceTitle[] = u"service";

bool FitsPathBuffer(const std::u16string& path) { return path.size() <= kMaxPathUnits; }

// `dir` followed by `name` (which begins with a backslash); false when that
// would not fit the installer's path buffer.
bool JoinInstallPath(LPCWSTR dir, const char16_t* name, std::u16string* path) {
  if (!dir) return false;
  *path = std::u16string(dir) + name;
  return FitsPathBuffer(*path);
}

// Starts `path` with `command_line` (may be null). On success `info` holds
// the process and the caller closes its handles.
bool StartProgram(const std::u16string& path, const char16_t* command_line,
                  PROCESS_INFORMATION* info) {
  std::u16string line = command_line ? command_line : u"";
  return CreateProcessW(path.c_str(), command_line ? &line[0] : nullptr, nullptr, nullptr, FALSE,
                        0, nullptr, nullptr, nullptr, info) != FALSE;
}

void CloseProcess(PROCESS_INFORMATION* info) {
  CloseHandle(info->hThread);
  CloseHandle(info->hProcess);
}

// Runs the program's "install" mode; true when it ended with 0 in time.
bool InstallModeSucceeds(LPCWSTR install_dir) {
  std::u16string program;
  PROCESS_INFORMATION info{};
  if (!JoinInstallPath(install_dir, u"\\wuzo.exe", &program) ||
      !StartProgram(program, u"\"install\"", &info)) {
    return false;
  }
  DWORD exit_code = 1;
  const bool ok = WaitForSingleObject(info.hProcess, kInstallModeMs) == WAIT_OBJECT_0 &&
                  GetExitCodeProcess(info.hProcess, &exit_code) && exit_code == 0;
  CloseProcess(&info);
  return ok;
}

void StartService(LPCWSTR install_dir) {
  std::u16string service;
  PROCESS_INFORMATION info{};
  if (JoinInstallPath(install_dir, u"\\wuzo_service.exe", &service) &&
      StartProgram(service, nullptr, &info)) {
    CloseProcess(&info);
  }
}

// Time left of `ms` counted from `start` (a tick count).
DWORD TimeLeft(DWORD start, DWORD ms) {
  const DWORD spent = GetTickCount() - start;
  return spent < ms ? ms - spent : 0;
}

// Between two questions to a service that did not answer: a stopped one
// fails each at once, and is not asked in a busy loop.
constexpr DWORD kAskAgainMs = 100;
void PauseBeforeAskingAgain(DWORD time_left) {
  Sleep(time_left < kAskAgainMs ? time_left : kAskAgainMs);
}

// Asks `question` while it fails with ERROR_TIMEOUT (the service is busy or
// stopped) and time is left. True once it succeeded.
template <typename Question>
bool AskWhileBusy(DWORD start, Question question) {
  for (;;) {
    if (question()) return true;
    const DWORD left = TimeLeft(start, kServiceEndMs);
    if (GetLastError() != ERROR_TIMEOUT || left == 0) return false;
    PauseBeforeAskingAgain(left);
  }
}

// Asks the running companion service to close and waits for its process to
// end. False when it still runs after the wait. A search that timed out (a
// process of the folder did not answer: it may be a busy service) counts as
// a found window, never as no service: it is made again while the time
// allowed lasts, and one that never succeeds leaves the service running.
bool CloseService() {
  HWND window = nullptr;
  const DWORD search_start = GetTickCount();
  if (!AskWhileBusy(search_start, [&] {
        window = FindWindowW(kServiceClass, kServiceTitle);
        return window != nullptr;
      })) {
    return GetLastError() != ERROR_TIMEOUT;
  }
  // A busy service may not answer at once, neither who it is nor the close:
  // each is asked again while the time allowed lasts.
  const DWORD start = GetTickCount();
  DWORD process_id = 0;
  if (!AskWhileBusy(start, [&] { return GetWindowThreadProcessId(window, &process_id) != 0; }))
    return GetLastError() != ERROR_TIMEOUT;  // else the window is gone, and its service
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  // Only its own thread may destroy a window; the service destroys it on
  // WM_CLOSE and then ends.
  AskWhileBusy(start, [&] { return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE; });
  if (!process) return true;
  const DWORD waited = WaitForSingleObject(process, TimeLeft(start, kServiceEndMs));
  CloseHandle(process);
  return waited != WAIT_TIMEOUT;
}

// Deletes `path`: a file (which may be missing) or, not in file mode, a
// directory with everything below it. A path that does not fit the
// installer's buffer is left alone (false).
bool DeleteInstallPath(const std::u16string& path, bool file_mode) {
  if (!FitsPathBuffer(path)) return false;
  if (file_mode && DeleteFileW(path.c_str())) return true;
  std::u16string from = path;
  from.push_back(u'\0');  // the list's closing NUL; c_str() adds the other
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = static_cast<FILEOP_FLAGS>(FOF_SILENT | FOF_NOCONFIRMATION |
                                               (file_mode ? FOF_FILESONLY : 0));
  const int result = SHFileOperationW(&operation);
  return result == 0 || result == ERROR_FILE_NOT_FOUND;
}

// What the program makes in its folder while it runs, removed with it.
struct RunTimePath {
  const char16_t* name;
  bool file_mode;
};
constexpr RunTimePath kRunTimePaths[] = {
    {u"\\debug.log", true}, {u"\\call_show.log", true}, {u"\\locales", true},
    {u"\\theme", false},    {u"\\cache", false},
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int Install_Init(HWND, BOOL, BOOL, LPCWSTR) {
  return kInstallInitContinue;
}

__attribute__((visibility("default"))) int Install_Exit(HWND, LPCWSTR install_dir, WORD, WORD,
                                                        WORD, WORD, WORD) {
  if (!InstallModeSucceeds(install_dir)) return kInstallExitUninstall;
  StartService(install_dir);
  return kInstallExitDone;
}

__attribute__((visibility("default"))) int Uninstall_Init(HWND, LPCWSTR install_dir) {
  if (!CloseService()) return kUninstallInitCancel;
  if (!install_dir) return kUninstallInitContinue;
  for (const RunTimePath& made : kRunTimePaths)
    DeleteInstallPath(install_dir + std::u16string(made.name), made.file_mode);
  return kUninstallInitContinue;
}

__attribute__((visibility("default"))) int Uninstall_Exit(HWND) { return kUninstallExitDone; }

}  // extern "C"
