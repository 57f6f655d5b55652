// The walk a newcomer makes on the demo (newcomer_walk.h), with the demo
// set up as scripts/run.sh sets it up: the demo service, the test broker and
// the scripted phone 小明; the program runs in a child process on a fresh
// program folder made ready for the demo, at each screen size, and saves
// each screen on the way.
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "broker/test_broker.h"
#include "demo/demo_process.h"
#include "demo/newcomer_walk.h"
#include "gtest/gtest.h"
#include "layout/screen_test_util.h"
#include "msg/msg_test_support.h"
#include "platform/storage/file_test_support.h"
#include "testing/child_process.h"
#include "testing/test_source_dir.h"
#include "testing/test_time.h"
#include "tools/database_install.h"

namespace {

const int kStartMs = wuzo_testing::StretchedMs(30000);
// A walk's time at one screen size.
const int kRunMs = wuzo_testing::StretchedMs(60000);

WUZO_CHILD_MAIN(newcomer_phone) {
  if (argc != 2) return 2;
  return demo::RunNewcomerWalk(argv[1]);
}

// The guest's walks, by the name the child takes.
const struct {
  const char* name;
  demo::WalkKind kind;
} kGuestWalks[] = {{"guest", demo::WalkKind::kGuest},
                   {"until_sms", demo::WalkKind::kGuestUntilSms},
                   {"next_day", demo::WalkKind::kGuestNextDay}};

// argv: out, the name of the guest's walk.
WUZO_CHILD_MAIN(guest_phone) {
  if (argc != 3) return 2;
  for (const auto& walk : kGuestWalks)
    if (std::string(argv[2]) == walk.name) return demo::RunNewcomerWalk(argv[1], walk.kind);
  return 2;
}

std::string SeedPath() { return wuzo_testing::TestSourceDir() + "/tests/demo/demo_seed.json"; }

// A fresh program folder as scripts/run.sh makes it: databases, theme pack.
void MakeProgramFolder(const platform::ScopedTestFolder& folder) {
  ASSERT_TRUE(folder.valid());
  ASSERT_TRUE(tools::InstallDatabases(folder.Native(), nullptr));
  std::error_code error;
  std::filesystem::copy_file(WUZO_THEME_PACK_PATH, folder.Native("theme.zip"), error);
  ASSERT_FALSE(error) << error.message();
}

int64_t CountContacts(const platform::ScopedTestFolder& folder) {
  sql::Connection db;
  if (!db.Open(FilePath(folder.Wide("contact.db")))) return -1;
  sql::Statement count(db.GetUniqueStatement("SELECT count(*) FROM contact"));
  return count.Step() ? count.ColumnInt64(0) : -1;
}

// Waits for the child `pid`, killing it after the run's time.
int WaitRun(int pid) {
  if (pid < 0) return -1;
  int status = 0;
  const bool ended =
      msg_testing::RunUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kRunMs);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One run of the guest's walk `kind` on `phone` at `screen`, saving into
// `out`, beside a demo service of its own that sends its SMS to the phone
// and, with `state`, keeps what it registered there, as scripts/run.sh
// starts them; then the screens the walk saved are read. The service ends
// with the run.
void RunGuestWalk(const platform::ScopedTestFolder& phone, const platform::ScopedTestFolder& out,
                  const layout::ScreenCase& screen, demo::WalkKind kind,
                  const std::string& state = std::string()) {
  std::vector<std::string> service_args = {"service", "--seed=" + SeedPath()};
  if (!state.empty()) service_args.push_back("--state=" + state);
  demo::DemoProcess service(service_args, {"WUZO_PROGRAM_DIR=" + phone.Native()});
  const std::string server_url = service.ServerUrl(kStartMs);
  ASSERT_FALSE(server_url.empty());
  demo::DemoProcess prepare({"folder", "--folder=" + phone.Native(), "--server=" + server_url,
                             "--mq-host=" + broker_testing::TestBroker::Host(),
                             "--mq-port=" + std::to_string(broker_testing::TestBroker::Port())});
  ASSERT_EQ(0, prepare.Wait());
  const char* walk_name = "";
  for (const auto& walk : kGuestWalks)
    if (walk.kind == kind) walk_name = walk.name;
  const int pid = wuzo_testing::SpawnChild(
      "guest_phone", {out.Native(), walk_name},
      {{"WUZO_PROGRAM_DIR", phone.Native()}, {"WUZO_SCREEN", screen.screen}});
  ASSERT_EQ(0, WaitRun(pid));
  for (const std::string& name : demo::WalkScreens(kind)) {
    const std::string file = name + "-" + screen.screen + ".png";
    SkBitmap shot;
    EXPECT_TRUE(layout::ReadSavedScreen(out, file, "demo_" + file, &shot)) << file;
  }
}

TEST(NewcomerRunTest, TheDemoAccountLogsInSynchronisesAndChatsWithTheScriptedPhone) {
  REQUIRE_TEST_BROKER();
  demo::DemoProcess service({"service", "--seed=" + SeedPath()});
  const std::string server_url = service.ServerUrl(kStartMs);
  ASSERT_FALSE(server_url.empty());
  const std::string host = broker_testing::TestBroker::Host();
  const std::string port = std::to_string(broker_testing::TestBroker::Port());

  for (const layout::ScreenCase& screen : layout::kScreenCases) {
    SCOPED_TRACE(screen.screen);
    platform::ScopedTestFolder phone, out;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(phone));
    demo::DemoProcess prepare({"folder", "--folder=" + phone.Native(), "--server=" + server_url,
                               "--mq-host=" + host, "--mq-port=" + port});
    ASSERT_EQ(0, prepare.Wait());
    // 小明, a fresh start for each run: he says hello once.
    platform::ScopedTestFolder peer_folder;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(peer_folder));
    demo::DemoProcess prepare_peer({"folder", "--folder=" + peer_folder.Native(),
                                    "--server=" + server_url, "--mq-host=" + host,
                                    "--mq-port=" + port, "--seed=" + SeedPath(),
                                    "--sign-in=13800000002"});
    ASSERT_EQ(0, prepare_peer.Wait());
    demo::DemoProcess peer({"peer", "--folder=" + peer_folder.Native(), "--greet=20001"});
    ASSERT_NE(std::string::npos, peer.ReadLine(kStartMs).find("answers"));
    const int pid = wuzo_testing::SpawnChild(
        "newcomer_phone", {out.Native()},
        {{"WUZO_PROGRAM_DIR", phone.Native()}, {"WUZO_SCREEN", screen.screen}});
    EXPECT_EQ(0, WaitRun(pid));
    EXPECT_EQ(4, CountContacts(phone));
    for (const std::string& name : demo::WalkScreens(demo::WalkKind::kDemoAccount)) {
      const std::string file = name + "-" + screen.screen + ".png";
      SkBitmap shot;
      EXPECT_TRUE(layout::ReadSavedScreen(out, file, "demo_" + file, &shot)) << file;
    }
  }
}

// A newcomer tries the program as a guest on a fresh phone, registers from
// the settings with a mobile number, logs in with the password the service's
// SMS brought to the phone's inbox and completes the profile.
TEST(NewcomerRunTest, AGuestRegistersWithTheSmsPasswordAndCompletesTheProfile) {
  REQUIRE_TEST_BROKER();
  for (const layout::ScreenCase& screen : layout::kScreenCases) {
    SCOPED_TRACE(screen.screen);
    platform::ScopedTestFolder phone, out;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(phone));
    ASSERT_NO_FATAL_FAILURE(RunGuestWalk(phone, out, screen, demo::WalkKind::kGuest));
  }
}

// A guest's registration begun before the run ended finishes on the next
// run on the same phone with the SMS it brought: the first run ends on the
// login page the registration opened, the password in the inbox; on the
// next one (a new demo service on the state the last one kept, as
// scripts/run.sh starts it) the guest, still logged in, registers the same
// number again and logs in with yesterday's password.
TEST(NewcomerRunTest, AGuestsRegistrationBegunBeforeTheRunEndedFinishesOnTheNextRun) {
  REQUIRE_TEST_BROKER();
  for (const layout::ScreenCase& screen : layout::kScreenCases) {
    SCOPED_TRACE(screen.screen);
    platform::ScopedTestFolder phone, out;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(phone));
    for (const demo::WalkKind run :
         {demo::WalkKind::kGuestUntilSms, demo::WalkKind::kGuestNextDay}) {
      SCOPED_TRACE(run == demo::WalkKind::kGuestUntilSms ? "first run" : "next run");
      ASSERT_NO_FATAL_FAILURE(
          RunGuestWalk(phone, out, screen, run, phone.Native("demo_service.json")));
    }
  }
}

}  // namespace
