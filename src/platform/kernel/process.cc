/*
 * Implements process handles over Linux process calls. CreateProcessW resolves the program path,
 * starts the program with posix_spawn, and hands a ProcessObject to a detached reaper thread,
 * which records the exit code and wakes waiters under the wait lock. OpenProcess wraps a pidfd for
 * a process given by id; that handle is signalled once a poll reports it readable.
 * GetExitCodeProcess and TerminateProcess look handles up as ProcessObject, and both read or
 * change that object under the wait lock. The same lock orders TerminateProcess against the reaper
 * marking the end.
 */
#include "platform/kernel/process.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/thread.h"

extern char** environ;

namespace {

// Shared by the process handles and the reaper thread. Every field after pid_ is read and written
// under the wait lock.
class ProcessObject : public platform::KernelObject {
 public:
  explicit ProcessObject(pid_t pid) : pid_(pid) {}

  bool IsSignaledLocked() const override { return ended_; }
  // Another process decides when it ends.
  bool IsExternalLocked() const override { return !ended_; }

  const pid_t pid_;
  bool ended_ = false;
  // STILL_ACTIVE until the reaper stores the real code.
  DWORD exit_code_ = STILL_ACTIVE;
  bool terminated_ = false;
  DWORD terminate_code_ = 0;
};

// A process opened by id. A pidfd follows that very process, so a reused id
// never signals it; it becomes readable when the process ends.
class OpenedProcessObject : public platform::KernelObject {
 public:
  explicit OpenedProcessObject(int pidfd) : pidfd_(pidfd) {}
  ~OpenedProcessObject() override { close(pidfd_); }

  // Polls the pidfd without blocking. Once the poll reports the end, ended_ stays true and later
  // calls skip the poll.
  bool IsSignaledLocked() const override {
    if (!ended_) {
      pollfd ready{pidfd_, POLLIN, 0};
      ended_ = poll(&ready, 1, 0) > 0;
    }
    return ended_;
  }
  bool IsExternalLocked() const override { return !IsSignaledLocked(); }

 private:
  const int pidfd_;
  mutable bool ended_ = false;
};

// Waits for the child on a thread of its own. The child is marked ended
// before it is reaped, so TerminateProcess (which checks that mark under the
// wait lock) never signals a reused process id.
void* Reap(void* argument) {
  // Takes over the heap shared_ptr made by CreateProcessW, so the ProcessObject stays alive until
  // this thread returns even when every handle has been closed.
  std::unique_ptr<std::shared_ptr<ProcessObject>> holder(
      static_cast<std::shared_ptr<ProcessObject>*>(argument));
  ProcessObject& process = **holder;
  siginfo_t info = {};
  // WNOWAIT leaves the child unreaped as a zombie, so its id cannot be reused while ended_ is
  // still false. The wait is retried only on EINTR.
  while (waitid(P_PID, process.pid_, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    // A terminated process reports the code given to TerminateProcess rather than the SIGKILL
    // status. A normal exit keeps its status, and a signal gives 128 plus its number, for example
    // 128 + 15 = 143 for SIGTERM.
    if (process.terminated_) {
      process.exit_code_ = process.terminate_code_;
    } else if (info.si_code == CLD_EXITED) {
      process.exit_code_ = static_cast<DWORD>(info.si_status);
    } else {
      process.exit_code_ = 128 + static_cast<DWORD>(info.si_status);
    }
    process.ended_ = true;
    platform::NotifyWaitersLocked();
  }
  // Collects the zombie left by the WNOWAIT wait, retrying on EINTR.
  while (waitpid(process.pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Splits a command line without an application into program and argument.
void SplitProgram(const std::u16string& line, std::u16string* program, std::u16string* argument) {
  // Example: for `  "a b"   x y` the leading blanks are skipped, close is found at 6, the program
  // becomes "a b", and after the three blanks the argument is "x y". An unclosed quote makes the
  // rest of the line the program and leaves the argument empty.
  size_t pos = 0;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos < line.size() && line[pos] == u'"') {
    size_t close = line.find(u'"', pos + 1);
    *program = line.substr(pos + 1, close == std::u16string::npos ? std::u16string::npos
                                                                   : close - pos - 1);
    pos = close == std::u16string::npos ? line.size() : close + 1;
  } else {
    size_t end = pos;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    *program = line.substr(pos, end - pos);
    pos = end;
  }
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  *argument = line.substr(pos);
}

bool EndsWithExe(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // Lowers ASCII A to Z by adding 32, so "TOOL.EXE" matches as well.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".exe";
}

}  // namespace

BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION info) {
  std::u16string program_name;
  std::u16string argument = command_line ? std::u16string(command_line) : std::u16string();
  if (application) {
    program_name = application;
  } else {
    SplitProgram(argument, &program_name, &argument);
  }
  std::string program;
  // When NativePath rejects the name, FALSE is returned without setting an error here.
  if (!info || !platform::NativePath(program_name.c_str(), &program)) {
    if (!info) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat status;
  // Only when the path names nothing and ends in .exe: "/x/tool.exe" is retried as "/x/tool". If
  // that is also missing, the .exe path is kept and posix_spawn reports the failure.
  if (stat(program.c_str(), &status) != 0 && EndsWithExe(program)) {
    std::string bare = program.substr(0, program.size() - 4);
    if (stat(bare.c_str(), &status) == 0) program = bare;
  }
  std::string narrow_argument;
  if (!platform::Utf16ToUtf8(argument.data(), argument.size(), &narrow_argument)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The pointers in argv point into `program` and `narrow_argument`, both of which live past the
  // posix_spawn call.
  std::vector<char*> argv = {program.data()};
  if (!narrow_argument.empty()) argv.push_back(narrow_argument.data());
  argv.push_back(nullptr);

  pid_t pid;
  // No file actions or spawn attributes are given, so the child inherits the environment and every
  // descriptor not marked close-on-exec.
  int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    SetLastError(platform::ErrorFromErrno(error, ERROR_FILE_NOT_FOUND));
    return FALSE;
  }
  auto process = std::make_shared<ProcessObject>(pid);
  // A heap copy for the reaper, which deletes it. It is deleted here only when the thread cannot
  // start.
  auto* holder = new std::shared_ptr<ProcessObject>(process);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t reaper;
  error = pthread_create(&reaper, &attributes, Reap, holder);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    // Without a reaper nobody could wait for it; do not leave it running.
    delete holder;
    // Kills the child and reaps it right away so that no zombie is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // Both handles share one ProcessObject. The thread id is the pid because on Linux the main
  // thread's id equals its process id.
  info->hProcess = platform::RegisterHandle(process);
  info->hThread = platform::RegisterHandle(process);
  info->dwProcessId = static_cast<DWORD>(pid);
  info->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD process_id) {
  // 0 and ids above the pid_t range are refused without a syscall. A pidfd_open that fails, for
  // example when no such process runs, also yields -1.
  const int pidfd = process_id == 0 || process_id > 0x7FFFFFFFu
                        ? -1
                        : static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(process_id), 0));
  if (pidfd < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::RegisterHandle(std::make_shared<OpenedProcessObject>(pidfd));
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exit_code) {
  std::shared_ptr<ProcessObject> process = platform::LookupHandleAs<ProcessObject>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Taken because the reaper writes exit_code_ under the same lock.
  std::lock_guard<std::mutex> hold(platform::WaitLock());
  *exit_code = process->exit_code_;
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exit_code) {
  std::shared_ptr<ProcessObject> process = platform::LookupHandleAs<ProcessObject>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> hold(platform::WaitLock());
  // Refused once the process has ended, since its pid may already be reaped and reused, and also
  // after an earlier terminate, so the first code given is the one kept.
  if (process->ended_ || process->terminated_) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Set before the kill. The reaper needs this same lock to record the end, so it always sees
  // terminated_ and reports terminate_code_.
  process->terminated_ = true;
  process->terminate_code_ = exit_code;
  kill(process->pid_, SIGKILL);
  return TRUE;
}
