// Logging and checks: the one logging facility of the program.
//
//   LOG(INFO) << "text " << 42;            INFO, WARNING, ERROR, ERROR_REPORT, FATAL
//   LOG_IF(WARNING, cond) << ...;
//   CHECK(cond) << ...;                    release check: FATAL when cond is false
//   DCHECK(cond), DCHECK_EQ(a, b) ...      debug checks: the debug-check switch is
//                                          off, so they evaluate nothing at all
//   NOTREACHED()                           a debug check of false
//
// A line is written when the statement ends. Wide text (char16_t strings) is
// streamed as UTF-8. A log statement leaves the thread's last-error value as
// it found it. Safe to use from any thread.
#ifndef WUZO_BASE_LOGGING_H_
#define WUZO_BASE_LOGGING_H_

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

namespace logging {

typedef int LogSeverity;
const LogSeverity LOG_INFO = 0;
const LogSeverity LOG_WARNING = 1;
const LogSeverity LOG_ERROR = 2;
const LogSeverity LOG_ERROR_REPORT = 3;
const LogSeverity LOG_FATAL = 4;
const LogSeverity LOG_NUM_SEVERITIES = 5;

// The debug-check switch. It is off and nothing turns it on.
const bool kDebugChecksOn = false;

// One line being built, for one log statement.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  // A failed comparison check: writes "Check failed: " and `result`.
  LogMessage(const char* file, int line, LogSeverity severity, std::string* result);
  ~LogMessage();

  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  std::ostream& stream() { return stream_; }

 private:
  void Init(const char* file, int line);

  LogSeverity severity_;
  std::ostringstream stream_;
  uint32_t last_error_;
  int saved_errno_;
};

// A line that ends with ": " and the platform's text for a Win32 error code.
class Win32ErrorLogMessage {
 public:
  Win32ErrorLogMessage(const char* file, int line, LogSeverity severity, uint32_t err);
  ~Win32ErrorLogMessage();

  Win32ErrorLogMessage(const Win32ErrorLogMessage&) = delete;
  Win32ErrorLogMessage& operator=(const Win32ErrorLogMessage&) = delete;

  std::ostream& stream() { return log_message_.stream(); }

 private:
  uint32_t err_;
  LogMessage log_message_;
};

// Builds "<names> (<v1> vs. <v2>)" for a failed comparison check.
std::string* MakeCheckOpString(int v1, int v2, const char* names);
std::string* MakeCheckOpString(int v1, int64_t v2, const char* names);
// Any other pair of streamable operands (sizes, unsigned values): exact matches
// win over the two integer forms above, so a size_t comparison still compiles.
template <typename T1, typename T2>
std::string* MakeCheckOpString(const T1& v1, const T2& v2, const char* names) {
  std::ostringstream text;
  text << names << " (" << v1 << " vs. " << v2 << ")";
  return new std::string(text.str());
}

// Shows `str` to the user: "debug_message.exe" beside the program, else a
// message box titled "Fatal error". An empty text does nothing.
void DisplayDebugMessage(const std::string& str);

// Makes sure the log file is open; true when it is.
bool InitializeLogFileHandle();
// Makes sure the named mutex that serialises writes to the log file exists.
void InitializeLogMutex();

// Turns `stream << x` into a void expression for the conditional macros.
class LogMessageVoidify {
 public:
  LogMessageVoidify() {}
  void operator&(std::ostream&) {}
};

}  // namespace logging

// Wide text goes into a log line as UTF-8.
void AppendWideToLogStream(std::ostream& out, const char16_t* wstr);
std::ostream& operator<<(std::ostream& out, const char16_t* wstr);
std::ostream& operator<<(std::ostream& out, const std::u16string& wstr);

#define COMPACT_LOG_INFO logging::LogMessage(__FILE__, __LINE__, logging::LOG_INFO)
#define COMPACT_LOG_WARNING logging::LogMessage(__FILE__, __LINE__, logging::LOG_WARNING)
#define COMPACT_LOG_ERROR logging::LogMessage(__FILE__, __LINE__, logging::LOG_ERROR)
#define COMPACT_LOG_ERROR_REPORT \
  logging::LogMessage(__FILE__, __LINE__, logging::LOG_ERROR_REPORT)
#define COMPACT_LOG_FATAL logging::LogMessage(__FILE__, __LINE__, logging::LOG_FATAL)

#define LOG(severity) COMPACT_LOG_##severity.stream()
#define LOG_IF(severity, condition) \
  !(condition) ? (void)0 : logging::LogMessageVoidify() & LOG(severity)

// A line ending with the platform's text for `err` (read it right after the failing call).
#define LOG_WIN32_ERROR(severity, err) \
  logging::Win32ErrorLogMessage(__FILE__, __LINE__, logging::LOG_##severity, (err)).stream()

#define CHECK(condition) \
  LOG_IF(FATAL, !(condition)) << "Check failed: " #condition ". "

// Debug checks: while the switch is off the whole statement, condition and
// operands included, is skipped.
#define DCHECK(condition)                                                  \
  !logging::kDebugChecksOn ? (void)0                                       \
  : (condition)            ? (void)0                                       \
                           : logging::LogMessageVoidify() & LOG(ERROR_REPORT) \
                                                                << "Check failed: " #condition ". "

#define DCHECK_OP(name, op, val1, val2)                                                  \
  if (!logging::kDebugChecksOn) {                                                        \
  } else if ((val1)op(val2)) {                                                           \
  } else                                                                                 \
    logging::LogMessage(__FILE__, __LINE__, logging::LOG_ERROR_REPORT,                   \
                        logging::MakeCheckOpString((val1), (val2), #val1 " " #op " " #val2)) \
        .stream()

#define DCHECK_EQ(val1, val2) DCHECK_OP(EQ, ==, val1, val2)
#define DCHECK_NE(val1, val2) DCHECK_OP(NE, !=, val1, val2)
#define DCHECK_LE(val1, val2) DCHECK_OP(LE, <=, val1, val2)
#define DCHECK_LT(val1, val2) DCHECK_OP(LT, <, val1, val2)
#define DCHECK_GE(val1, val2) DCHECK_OP(GE, >=, val1, val2)
#define DCHECK_GT(val1, val2) DCHECK_OP(GT, >, val1, val2)

#define NOTREACHED() DCHECK(false)

#endif  // WUZO_BASE_LOGGING_H_
