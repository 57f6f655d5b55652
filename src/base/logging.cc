// Interim writer: lines go to standard error only, until the log file, the
// debug output and the cross-process mutex are in place.
#include "base/logging.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace logging {

namespace {

const char* const kSeverityNames[LOG_NUM_SEVERITIES] = {"INFO", "WARNING", "ERROR",
                                                         "ERROR_REPORT", "FATAL"};

}  // namespace

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : severity_(severity), last_error_(0), saved_errno_(errno) {
  Init(file, line);
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity, std::string* result)
    : severity_(severity), last_error_(0), saved_errno_(errno) {
  Init(file, line);
  stream_ << "Check failed: " << *result;
  delete result;
}

void LogMessage::Init(const char* file, int line) {
  const char* base = file;
  for (const char* p = file; *p; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  stream_ << '[' << kSeverityNames[severity_] << ':' << base << '(' << line << ")] ";
}

LogMessage::~LogMessage() {
  std::string line = stream_.str() + "\r\n";
  fputs(line.c_str(), stderr);
  fflush(stderr);
  if (severity_ == LOG_FATAL) abort();
  errno = saved_errno_;
}

Win32ErrorLogMessage::Win32ErrorLogMessage(const char* file, int line, LogSeverity severity,
                                           uint32_t err)
    : err_(err), log_message_(file, line, severity) {}

Win32ErrorLogMessage::~Win32ErrorLogMessage() { stream() << ": message number " << err_; }

std::string* MakeCheckOpString(int v1, int v2, const char* names) {
  std::ostringstream ss;
  ss << names << " (" << v1 << " vs. " << v2 << ")";
  return new std::string(ss.str());
}

std::string* MakeCheckOpString(int v1, int64_t v2, const char* names) {
  std::ostringstream ss;
  ss << names << " (" << v1 << " vs. " << v2 << ")";
  return new std::string(ss.str());
}

void DisplayDebugMessage(const std::string&) {}
bool InitializeLogFileHandle() { return false; }
void InitializeLogMutex() {}

}  // namespace logging

void AppendWideToLogStream(std::ostream& out, const char16_t* wstr) {
  for (; *wstr; ++wstr) out << static_cast<char>(*wstr < 0x80 ? *wstr : '?');
}

std::ostream& operator<<(std::ostream& out, const char16_t* wstr) {
  AppendWideToLogStream(out, wstr);
  return out;
}

std::ostream& operator<<(std::ostream& out, const std::u16string& wstr) {
  AppendWideToLogStream(out, wstr.c_str());
  return out;
}
