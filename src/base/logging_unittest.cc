/*
 * Tests the logging facility: that debug checks evaluate nothing, how failed checks are worded and
 * end the process, and what a line looks like in each output. LogFileTest runs child processes
 * against a folder of their own, so each test reads a fresh debug.log. LogCaptureTest redirects
 * the debugger output into a vector so lines can be checked in-process. The clock and TZ are fixed
 * wherever the timestamp must match exactly.
 */
#include "base/logging.h"

#include <fcntl.h>
#include <regex.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/debug_output.h"
#include "platform/storage/file_test_support.h"
#include "platform/kernel/last_error.h"
#include "testing/child_process.h"

namespace {

int g_calls = 0;
bool CountedCall() {
  ++g_calls;
  return false;
}

TEST(LoggingTest, DebugChecksEvaluateNothing) {
  g_calls = 0;
  // The switch is off, so none of these may call CountedCall; a count above zero would mean a
  // condition or operand was evaluated.
  DCHECK(CountedCall());
  DCHECK_EQ(CountedCall(), true);
  NOTREACHED();
  EXPECT_EQ(0, g_calls);
}

TEST(LoggingTest, CheckOpStringNamesBothValues) {
  std::unique_ptr<std::string> text(logging::MakeCheckOpString(0, 5, "0 == ranges_[0]"));
  EXPECT_EQ("0 == ranges_[0] (0 vs. 5)", *text);
  size_t size = 3;
  // size_t operands match neither int overload and use the template form.
  std::unique_ptr<std::string> sizes(logging::MakeCheckOpString(size, size_t{4}, "size == 4u"));
  EXPECT_EQ("size == 4u (3 vs. 4)", *sizes);
  DCHECK_EQ(size, size_t{4});  // compiles for unsigned sizes, and checks nothing
}

TEST(LoggingDeathTest, FailedReleaseCheckStopsTheProcess) {
  EXPECT_DEATH(CHECK(1 == 2), "Check failed: 1 == 2. ");
}

}  // namespace

namespace {

// A program folder of its own for the child processes that write debug.log.
class LogFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.valid()); }

  std::vector<std::string> LogLines() {
    std::string text = folder_.Read("debug.log");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        // Kept so that a half-written line fails the pattern below instead of vanishing.
        lines.push_back(text.substr(start));  // a torn last line
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  std::vector<std::pair<std::string, std::string>> Env() {
    // Passed to every child, so its debug.log and debug_message.exe are looked up in folder_.
    return {{"WUZO_PROGRAM_DIR", folder_.Native()}};
  }

  platform::ScopedTestFolder folder_;
};

const int kLinesPerWriter = 2000;

WUZO_CHILD_MAIN(log_writer) {
  std::string tag = argv[1];
  // Both writers open the two ends of one FIFO: each open waits for the
  // other, so they start writing together.
  int fifo = open(argv[2], tag == "A" ? O_WRONLY : O_RDONLY);
  // Exit code 3 tells the parent the FIFO could not be opened, as distinct from a clean 0.
  if (fifo < 0) return 3;
  close(fifo);
  for (int i = 0; i < kLinesPerWriter; ++i) LOG(INFO) << "writer " << tag << " line " << i;
  return 0;
}

TEST_F(LogFileTest, TwoProcessesAppendWholeLines) {
  // This line must still be there afterwards, which shows the log is opened for appending and not
  // recreated.
  folder_.Write("debug.log", "old line kept\r\n");
  std::string fifo = folder_.Native("start");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  int a = wuzo_testing::SpawnChild("log_writer", {"A", fifo}, Env());
  int b = wuzo_testing::SpawnChild("log_writer", {"B", fifo}, Env());
  ASSERT_EQ(0, wuzo_testing::WaitChild(a));
  ASSERT_EQ(0, wuzo_testing::WaitChild(b));

  std::vector<std::string> lines = LogLines();
  // The old line plus 2000 lines from each writer. A torn or interleaved write would change this
  // count or fail the pattern below.
  ASSERT_EQ(1u + 2 * kLinesPerWriter, lines.size());
  EXPECT_EQ("old line kept", lines[0]);
  regex_t format;
  ASSERT_EQ(0, regcomp(&format,
                       "^\\[(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])/([01][0-9]|2[0-3])[0-5][0-9]"
                       "[0-5][0-9]:INFO:logging_unittest\\.cc\\([0-9]+\\)\\] writer ([AB]) "
                       "line ([0-9]+)$",
                       REG_EXTENDED));
  int next[2] = {0, 0};
  for (size_t i = 1; i < lines.size(); ++i) {
    regmatch_t match[6];
    ASSERT_EQ(0, regexec(&format, lines[i].c_str(), 6, match, 0)) << "line " << i << ": " << lines[i];
    // Group 4 is the writer tag and group 5 the line number; groups 1 to 3 bound the month, day
    // and hour.
    int writer = lines[i][match[4].rm_so] == 'A' ? 0 : 1;
    // Each writer's lines arrive whole and in order.
    ASSERT_EQ(next[writer], atoi(lines[i].c_str() + match[5].rm_so)) << lines[i];
    ++next[writer];
  }
  regfree(&format);
  EXPECT_EQ(kLinesPerWriter, next[0]);
  EXPECT_EQ(kLinesPerWriter, next[1]);
}

WUZO_CHILD_MAIN(log_wide_text) {
  LOG(WARNING) << u"\u4e2d\u6587 text";
  LOG_WIN32_ERROR(ERROR, 123456) << "op";
  return 0;
}

TEST_F(LogFileTest, WideTextIsUTF8AndUnknownErrorsAreNumbered) {
  ASSERT_EQ(0, wuzo_testing::RunChild("log_wide_text", {}, Env()));
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(std::string::npos, lines[0].find(":WARNING:logging_unittest.cc("));
  // The expected bytes are the UTF-8 form of the two wide units the child streamed.
  EXPECT_NE(std::string::npos, lines[0].find("] \xe4\xb8\xad\xe6\x96\x87 text"));
  // 123456 has no system text, so the line must end with the numbered text that
  // FormatSystemMessage gives instead.
  EXPECT_NE(std::string::npos, lines[1].find("] op: message number 123456"));
}

WUZO_CHILD_MAIN(log_error_report) {
  LOG(ERROR_REPORT) << "report \"quoted\" $(not run) ; text";
  return 0;
}

TEST_F(LogFileTest, ErrorReportStartsTheDisplayProgramWithTheLine) {
  // The script writes its first argument to shown.txt next to itself, so the test sees exactly
  // what the display program received.
  folder_.Write("debug_message.exe", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/shown.txt\"\n");
  ASSERT_EQ(0, chmod(folder_.Native("debug_message.exe").c_str(), 0755));
  ASSERT_EQ(0, wuzo_testing::RunChild("log_error_report", {}, Env()));
  std::string shown = folder_.Read("shown.txt");
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(1u, lines.size());
  // The shown text is the log line without its CRLF.
  EXPECT_EQ(lines[0], shown);
  // Quotes, $( ) and ; arrive unchanged as part of one argument.
  EXPECT_NE(std::string::npos, shown.find("] report \"quoted\" $(not run) ; text"));
}

class LogCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every line sent to the debugger output lands here, one entry per statement.
    platform::SetDebugOutputSink([this](const std::u16string& text) { debug_output_.push_back(text); });
  }
  void TearDown() override { platform::SetDebugOutputSink(nullptr); }

  std::vector<std::u16string> debug_output_;
};

TEST_F(LogCaptureTest, LineFormatAtAFixedLocalTime) {
  const char* saved_tz = getenv("TZ");
  std::string saved = saved_tz ? saved_tz : "";
  // Under UTC the local time equals the virtual clock's time, so the expected stamp does not
  // depend on the machine's zone.
  setenv("TZ", "UTC", 1);
  tzset();
  // 13 June 2026, 09:22:33 UTC.
  platform::UseVirtualClock(0, platform::UInt64ToFileTime((1781342553ULL + 11644473600ULL) * 10000000ULL));
  LOG(INFO) << "hello " << 42 << u" \u4e2d";
  // The line number of the LOG statement above, as __LINE__ records it there.
  int line = __LINE__ - 1;
  platform::UseRealClock();
  // TZ and the clock are restored before any ASSERT can return early and leave them changed.
  if (saved_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  ASSERT_EQ(1u, debug_output_.size());
  std::string expected =
      "[0613/092233:INFO:logging_unittest.cc(" + std::to_string(line) + ")] hello 42 \xe4\xb8\xad\r\n";
  EXPECT_EQ(UTF8ToWide(expected), debug_output_[0]);
}

TEST_F(LogCaptureTest, OnlyErrorAndAboveReachStandardError) {
  testing::internal::CaptureStderr();
  LOG(INFO) << "quiet info";
  LOG(WARNING) << "quiet warning";
  LOG(ERROR) << "loud error";
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, err.find("quiet"));
  EXPECT_NE(std::string::npos, err.find(":ERROR:logging_unittest.cc("));
  EXPECT_NE(std::string::npos, err.find("] loud error\r\n"));
  // All three lines still reach the debugger output; only stderr is limited to ERROR and above.
  EXPECT_EQ(3u, debug_output_.size());
}

TEST_F(LogCaptureTest, ErrorReportShowsTheLineAndGoesOn) {
  testing::internal::CaptureStderr();
  LOG(ERROR_REPORT) << "shown";
  std::string err = testing::internal::GetCapturedStderr();
  // Without "debug_message.exe" beside the program, the box takes its place.
  EXPECT_NE(std::string::npos, err.find("Fatal error: ["));
  // The ERROR_REPORT line itself also goes to stderr, since its severity is above ERROR.
  EXPECT_NE(std::string::npos, err.find(":ERROR_REPORT:"));
}

TEST_F(LogCaptureTest, LastErrorAndErrnoSurviveALogStatement) {
  SetLastError(1234);
  errno = ENOENT;
  LOG(ERROR) << "between a failing call and its error code";
  LOG_WIN32_ERROR(INFO, ERROR_ACCESS_DENIED) << "op";
  // Both statements write the file and format a system message, yet the saved values must come
  // back unchanged.
  EXPECT_EQ(1234u, GetLastError());
  EXPECT_EQ(ENOENT, errno);
  ASSERT_EQ(2u, debug_output_.size());
  // The system text ends in its own CRLF, and the line's CRLF follows it.
  EXPECT_NE(std::u16string::npos, debug_output_[1].find(u"] op: Access is denied.\r\n\r\n"));
}

TEST(LoggingDeathTest, FatalStopsAtTheTrap) {
  // DebugBreak raises SIGTRAP here, so the process ends at the trap before abort runs. The line
  // has already reached stderr, where "the end" is matched.
  EXPECT_EXIT(LOG(FATAL) << "the end", testing::KilledBySignal(SIGTRAP), "the end");
}

}  // namespace
