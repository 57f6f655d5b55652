// The main() of every test program: runs GoogleTest, or, when started as
// "<exe> --wuzo-child <name> args...", the registered child entry <name>.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/test_time.h"

namespace {

// A test still running after this long is waiting for something that never
// comes (a lost wake-up, a peer that never answers): the program stops,
// naming it, rather than hanging until the test runner kills it. Sanitizer
// builds run several times slower, and so does everything on a machine
// loaded beyond its cores: $WUZO_TEST_TIME_FACTOR (a whole number) multiplies
// the limit there. Tests run on the real clock here, also those that switch
// the platform's virtual clock on.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const unsigned kTestTimeLimitSeconds = 400;
#else
const unsigned kTestTimeLimitSeconds = 90;
#endif

unsigned TestTimeLimitSeconds() {
  return kTestTimeLimitSeconds * static_cast<unsigned>(wuzo_testing::TestTimeFactor());
}

char g_running_test[512];

void WriteAll(const char* text) {
  size_t length = strlen(text);
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void OnTimeLimit(int) {
  WriteAll("\n*** ");
  WriteAll(g_running_test);
  WriteAll(" did not finish within its time limit: it waits for something that never comes\n");
  _exit(1);
}

// Arms the alarm for each test and disarms it when the test ends. An alarm
// is not inherited by forked children, so death tests and spawned programs
// are unaffected.
class TimeLimit : public testing::EmptyTestEventListener {
 public:
  TimeLimit() {
    struct sigaction action = {};
    action.sa_handler = OnTimeLimit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
  }
  void OnTestStart(const testing::TestInfo& test) override {
    snprintf(g_running_test, sizeof(g_running_test), "%s.%s", test.test_suite_name(), test.name());
    alarm(limit_seconds_);
  }
  void OnTestEnd(const testing::TestInfo&) override { alarm(0); }

 private:
  const unsigned limit_seconds_ = TestTimeLimitSeconds();
};

// ctest runs the tests of one program side by side, each in a process of
// its own. The program folder defaults to the program's own folder, so they
// would share one phone (its device stand-ins, log, registry and window
// sockets) and meet there; each process gets a folder of its own instead,
// unless one is named. Child processes inherit it: they are the same phone.
class OwnProgramFolder {
 public:
  OwnProgramFolder() {
    if (getenv("WUZO_PROGRAM_DIR")) return;
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/wuzo_phone_XXXXXX";
    if (!mkdtemp(&templ[0])) return;
    path_ = templ;
    setenv("WUZO_PROGRAM_DIR", path_.c_str(), 1);
  }
  ~OwnProgramFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "--wuzo-child") == 0) {
    wuzo_testing::ChildMain child = wuzo_testing::FindChild(argv[2]);
    if (!child) {
      fprintf(stderr, "no child entry named %s\n", argv[2]);
      return 127;
    }
    return child(argc - 2, argv + 2);
  }
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit);
  OwnProgramFolder folder;
  return RUN_ALL_TESTS();
}
