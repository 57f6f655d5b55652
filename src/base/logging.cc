/*
 * Builds each log line in a LogMessage and sends it out when that object is destroyed. The line
 * goes to the debugger output, to stderr for errors, and to a debug.log file beside the program.
 * The file handle and a named mutex live in a process-wide LogState that is created on first use
 * under its own std::mutex. The named mutex is shared by every process that logs to the same path,
 * so lines from several processes are appended whole. A fatal line ends the process after it is
 * written, and an error-report line is also shown to the user.
 */
#include "base/logging.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/utf_string_conversions.h"
#include "base/win_util.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/debug_output.h"
#include "platform/storage/file_io.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message_box_headless.h"
#include "platform/kernel/module.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

namespace logging {

namespace {

const char* const kSeverityNames[LOG_NUM_SEVERITIES] = {"INFO", "WARNING", "ERROR",
                                                         "ERROR_REPORT", "FATAL"};

// The settings of this program; nothing changes them.
const LogSeverity kMinLogLevel = LOG_INFO;
const bool kLogProcessId = false;
const bool kLogThreadId = false;
const bool kLogTimestamp = true;
const bool kLogTickCount = false;

// Process-wide state, made by the first line that needs it and never freed:
// a log statement may run during exit, after static destructors.
struct LogState {
  std::mutex init_lock;  // guards the first creation of the fields below
  std::u16string log_file_name;
  HANDLE log_file = nullptr;
  HANDLE log_mutex = nullptr;
};

LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

// The program's folder with a trailing separator, cut after the last '\' or
// '/' of the module file name (the platform path may use either).
std::u16string ProgramDirectory() {
  WCHAR module_name[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, module_name, MAX_PATH);
  // A length of 0 (failure) or MAX_PATH (name cut short) gives an empty path. The folder is then
  // empty and the log name becomes a bare "debug.log".
  std::u16string path(module_name, length < MAX_PATH ? length : 0);
  size_t last = path.find_last_of(u"\\/");
  return last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
}

HANDLE OpenLogFile(const std::u16string& name) {
  // OPEN_ALWAYS keeps an existing file, so earlier lines survive. Shared read and write access
  // lets other processes log to the same file.
  return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The part after the last separator. '/' counts as well as '\', since our
// sources (and so __FILE__) use '/'.
const char* BaseName(const char* file) {
  const char* base = file;
  for (const char* p = file; *p; ++p) {
    // For example, "src/base/logging_unittest.cc" gives "logging_unittest.cc".
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  return base;
}

}  // namespace

bool InitializeLogFileHandle() {
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.init_lock);
  if (state.log_file) return true;
  // The name is set only once, and the mutex below is named from it, so the file and the mutex
  // stay paired.
  if (state.log_file_name.empty()) state.log_file_name = ProgramDirectory() + u"debug.log";
  HANDLE file = OpenLogFile(state.log_file_name);
  // Falls back to the current directory when the program folder's file cannot be opened. It
  // returns false only when both opens fail, and then lines reach only the debugger output and
  // stderr.
  if (file == INVALID_HANDLE_VALUE) file = OpenLogFile(u".\\debug.log");
  if (file == INVALID_HANDLE_VALUE) return false;
  SetFilePointer(file, 0, nullptr, FILE_END);
  state.log_file = file;
  return true;
}

void InitializeLogMutex() {
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.init_lock);
  if (state.log_mutex) return;
  std::u16string name = state.log_file_name;
  for (char16_t& c : name) {
    // The path's '\' separators become '/', so every process logging to the same path asks for the
    // same named mutex.
    if (c == u'\\') c = u'/';
  }
  state.log_mutex = CreateMutexW(nullptr, FALSE, (u"Global\\" + name).c_str());
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : severity_(severity), last_error_(GetLastError()), saved_errno_(errno) {
  Init(file, line);
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity, std::string* result)
    : severity_(severity), last_error_(GetLastError()), saved_errno_(errno) {
  Init(file, line);
  stream_ << "Check failed: " << *result;
  // Takes ownership of the string built by MakeCheckOpString.
  delete result;
}

void LogMessage::Init(const char* file, int line) {
  char buffer[32];
  stream_ << '[';
  if (kLogProcessId) stream_ << GetCurrentProcessId() << ':';
  if (kLogThreadId) stream_ << GetCurrentThreadId() << ':';
  if (kLogTimestamp) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // At 13 June, 09:22:33 this writes "0613/092233:".
    snprintf(buffer, sizeof(buffer), "%02u%02u/%02u%02u%02u:", now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    stream_ << buffer;
  }
  if (kLogTickCount) stream_ << GetTickCount() << ':';
  // The prefix now reads like "[0613/092233:INFO:logging.cc(12)] ".
  stream_ << kSeverityNames[severity_] << ':' << BaseName(file) << '(' << line << ")] ";
}

LogMessage::~LogMessage() {
  if (severity_ >= kMinLogLevel) {
    std::string line = stream_.str() + "\r\n";
    OutputDebugStringW(UTF8ToWide(line).c_str());
    if (severity_ >= LOG_ERROR) {
      fprintf(stderr, "%s", line.c_str());
      fflush(stderr);
    }
    if (InitializeLogFileHandle()) {
      InitializeLogMutex();
      LogState& state = State();
      // Writers in other processes wait here too. Seeking to the end after taking the mutex puts
      // each append after any line another process has just written.
      WaitForSingleObject(state.log_mutex, INFINITE);
      SetFilePointer(state.log_file, 0, nullptr, FILE_END);
      DWORD written = 0;
      WriteFile(state.log_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      ReleaseMutex(state.log_mutex);
    }
  }
  if (severity_ == LOG_FATAL) {
    DebugBreak();
    // A debugger that lets the trap pass must not see the process go on.
    abort();
  }
  // Shown after the line is written, and this thread waits until the display ends. The text is the
  // line without its CRLF.
  if (severity_ == LOG_ERROR_REPORT) DisplayDebugMessage(stream_.str());
  SetLastError(last_error_);
  errno = saved_errno_;
}

Win32ErrorLogMessage::Win32ErrorLogMessage(const char* file, int line, LogSeverity severity,
                                           uint32_t err)
    : err_(err), log_message_(file, line, severity) {}

Win32ErrorLogMessage::~Win32ErrorLogMessage() {
  // The destructor body runs before the member log_message_ is destroyed, so the error text joins
  // the line while the line is still open and is written with it.
  stream() << ": " << win_util::FormatSystemMessage(err_);
}

std::string* MakeCheckOpString(int v1, int v2, const char* names) {
  std::ostringstream ss;
  ss << names << " (" << v1 << " vs. " << v2 << ")";
  // The caller owns the returned string; the four-argument LogMessage constructor deletes it.
  return new std::string(ss.str());
}

std::string* MakeCheckOpString(int v1, int64_t v2, const char* names) {
  std::ostringstream ss;
  ss << names << " (" << v1 << " vs. " << v2 << ")";
  return new std::string(ss.str());
}

void DisplayDebugMessage(const std::string& str) {
  if (str.empty()) return;
  std::u16string text = UTF8ToWide(str);
  std::u16string program = ProgramDirectory() + u"debug_message.exe";
  // The text is the new process's one argument; no shell ever sees it.
  PROCESS_INFORMATION info = {};
  if (CreateProcessW(program.c_str(), text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     nullptr, &info)) {
    // Waits for the display program to exit, so the logging thread stays stopped until then.
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return;
  }
  // Reached only when the display program cannot be started.
  MessageBoxW(nullptr, text.c_str(), u"Fatal error", MB_OK | MB_ICONHAND | MB_TOPMOST);
}

}  // namespace logging

void AppendWideToLogStream(std::ostream& out, const char16_t* wstr) {
  // A null pointer adds nothing to the line.
  if (wstr) out << WideToUTF8(wstr);
}

std::ostream& operator<<(std::ostream& out, const char16_t* wstr) {
  AppendWideToLogStream(out, wstr);
  return out;
}

std::ostream& operator<<(std::ostream& out, const std::u16string& wstr) {
  AppendWideToLogStream(out, wstr.c_str());
  return out;
}
