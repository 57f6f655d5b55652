// The whole patch update with real processes in a temporary program folder:
// the offer and package come from the fake service, the program ("wuzo", the
// test driver) is this test's stand-in while it holds the single-instance
// mutex, and the clone installs the package and restarts the program.
#include <filesystem>
#include <string>

#include "client/profile.h"
#include "gtest/gtest.h"
#include "platform/windows.h"
#include "shell/shell_names.h"
#include "shell/update_check.h"
#include "shell/update_process_test_util.h"
#include "shell/update_service_test.h"
#include "testing/test_time.h"

namespace shell {
namespace {

const int kProcessLimitMs = wuzo_testing::StretchedMs(60000);

using UpdateFlowTest = PatchedProgramTest;

TEST_F(UpdateFlowTest, TheCloneWaitsForTheProgramThenUpdatesAndRestartsIt) {
  Publish("1.02", "");
  // This process plays the running program.
  HANDLE running = CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
  ASSERT_NE(nullptr, running);
  testing_update::StartWatch starts(Folder());
  ASSERT_TRUE(starts.valid());

  UpdateOffer offer;
  CheckForUpdate(Profile::GetInstance(), nullptr, &offer);
  ASSERT_TRUE(offer.check_succeeded);
  ASSERT_TRUE(offer.patch_available);
  FilePath package = UpdatePackagePath(Program(), true);
  ASSERT_TRUE(DownloadUpdatePackage(offer, package, nullptr, nullptr));
  ASSERT_TRUE(StartPatchUpdate(Program()));

  // Nothing is installed or restarted while the program runs.
  EXPECT_EQ("(none)", starts.NextLine(500));
  EXPECT_TRUE(version1_ == Read("wuzo"));
  CloseHandle(running);

  EXPECT_EQ("started ", starts.NextLine(kProcessLimitMs));
  EXPECT_TRUE(version2_ == Read("wuzo"));
  EXPECT_FALSE(std::filesystem::exists(Path("updater.zip")));
  EXPECT_FALSE(std::filesystem::exists(Path("updater")));
  // The clone stays until the next start cleans up.
  EXPECT_TRUE(std::filesystem::exists(Path("clonewuzo")));
  EXPECT_TRUE(CleanupUpdateLeftovers(Program()));
  EXPECT_FALSE(std::filesystem::exists(Path("clonewuzo")));
}

TEST_F(UpdateFlowTest, APackageThatMissesItsDigestChangesNothing) {
  Publish("1.02", std::string(64, 'a'));
  UpdateOffer offer;
  CheckForUpdate(Profile::GetInstance(), nullptr, &offer);
  ASSERT_TRUE(offer.check_succeeded);
  EXPECT_FALSE(DownloadUpdatePackage(offer, UpdatePackagePath(Program(), true), nullptr, nullptr));
  EXPECT_FALSE(std::filesystem::exists(Path("updater.zip")));
  EXPECT_FALSE(std::filesystem::exists(Path("clonewuzo")));
  EXPECT_TRUE(version1_ == Read("wuzo"));
  ASSERT_EQ(1u, service_->RequestsTo("downloads/updater.zip").size());
}

}  // namespace
}  // namespace shell
