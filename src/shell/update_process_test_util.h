// Helpers for tests that run the shell's modes as real processes in a
// temporary program folder: the test driver copied in as the program,
// processes started the platform's way, the "started" reports the driver's
// user-interface stand-in writes to a FIFO, waits for a text to appear in a
// file (a program's log), and the names made in a folder while a test runs.
#ifndef WUZO_SHELL_UPDATE_PROCESS_TEST_UTIL_H_
#define WUZO_SHELL_UPDATE_PROCESS_TEST_UTIL_H_

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/storage/file_name_mapping.h"
#include "platform/windows.h"

namespace shell {
namespace testing_update {

// Copies the test driver to `native_path` as an executable.
inline bool InstallDriver(const std::string& native_path) {
  std::error_code error;
  std::filesystem::copy_file(WUZO_SHELL_TEST_DRIVER, native_path,
                             std::filesystem::copy_options::overwrite_existing, error);
  return !error && chmod(native_path.c_str(), 0755) == 0;
}

// Starts `native_program` with one command-line text; the process handle,
// or null.
inline HANDLE StartProgram(const std::string& native_program, std::u16string command_line) {
  std::u16string program = platform::PlatformPath(native_program);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info))
    return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

// The exit code of a process that ends within `ms`; -1 when it did not.
inline long WaitExit(HANDLE process, DWORD ms) {
  DWORD code = 0;
  if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
    return -1;
  return static_cast<long>(code);
}

// Waits until the file `name` in `folder` holds `text`, woken by every
// change in the folder; false when it does not within `ms` milliseconds.
inline bool WaitForFileText(const std::string& folder, const std::string& name,
                            const std::string& text, int ms) {
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0)
    return false;
  inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool found = false;
  for (;;) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    found = content.find(text) != std::string::npos;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd waiting = {watch, POLLIN, 0};
    if (found || left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
      break;
    char events[4096];
    while (read(watch, events, sizeof(events)) > 0) {
    }
  }
  close(watch);
  return found;
}

// The names created in a folder (or renamed into it) from the watch's
// construction on, however briefly they lived.
class CreationWatch {
 public:
  explicit CreationWatch(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~CreationWatch() {
    if (fd_ >= 0) close(fd_);
  }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  bool valid() const { return fd_ >= 0; }

  // The names seen so far; "(overflow)" among them when events were lost.
  std::set<std::string> Names() {
    alignas(inotify_event) char events[16384];
    for (ssize_t n; (n = read(fd_, events, sizeof(events))) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->mask & IN_Q_OVERFLOW) names_.insert("(overflow)");
        if (event->len > 0) names_.insert(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names_;
  }

 private:
  int fd_ = -1;
  std::set<std::string> names_;
};

// Reads the lines written to "started.fifo" in a folder. The watch holds a
// writer of its own so that a reporter closing its end is not an end of file.
class StartWatch {
 public:
  explicit StartWatch(const std::string& folder) {
    std::string path = folder + "/started.fifo";
    unlink(path.c_str());
    if (mkfifo(path.c_str(), 0600) == 0) {
      read_fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      write_fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
  }
  ~StartWatch() {
    if (read_fd_ >= 0) close(read_fd_);
    if (write_fd_ >= 0) close(write_fd_);
  }
  StartWatch(const StartWatch&) = delete;
  StartWatch& operator=(const StartWatch&) = delete;

  bool valid() const { return read_fd_ >= 0 && write_fd_ >= 0; }

  // The next line without its newline, or "(none)" when none came within
  // `ms` milliseconds.
  std::string NextLine(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd waiting = {read_fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
        return "(none)";
      char chunk[256];
      ssize_t n = read(read_fd_, chunk, sizeof(chunk));
      if (n > 0) buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
  std::string buffer_;
};

}  // namespace testing_update
}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_PROCESS_TEST_UTIL_H_
