// The whole patch update with real processes in a temporary program folder:
// the offer and package come from the fake service, the program ("wuzo", the
// test driver) is this test's stand-in while it holds the single-instance
// mutex, and the clone installs the package and restarts the program.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/at_exit.h"
#include "client/profile.h"
#include "fake_service/fake_service.h"
#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/windows.h"
#include "shell/patch_writer_test_util.h"
#include "shell/shell_names.h"
#include "shell/update_check.h"
#include "shell/update_process_test_util.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"
#include "utils/zip_writer_test_util.h"

namespace shell {
namespace {

constexpr char kConsumerKey[] = "5d1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4";
constexpr char kConsumerSecret[] = "55ff11ee22dd33cc44bb55aa66997788";
constexpr int kProcessLimitMs = 60000;

class UpdateFlowTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    ASSERT_TRUE(testing_update::InstallDriver(Path("wuzo")));
    version1_ = Read("wuzo");
    version2_ = version1_ + std::string("\0wuzo version 2\0", 16);
    ASSERT_TRUE(utils::testing_zip::MakeZip(
        Path("package.zip"), {{"wuzo.patch", testing_patch::MakePatch(version1_, version2_)}}));
    fake_service::FakeServiceOptions options;
    options.consumer_key = kConsumerKey;
    options.consumer_secret = kConsumerSecret;
    service_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(service_->Start());
    at_exit_ = std::make_unique<base::AtExitManager>();
    wuzo_testing::ConfigureClient(kConsumerKey, kConsumerSecret, service_->ServerUrl(), "");
  }
  void TearDown() override {
    at_exit_.reset();
    service_->Stop();
  }

  static std::string Path(const std::string& name) { return Folder() + "/" + name; }
  static FilePath Program() { return FilePath(platform::PlatformPath(Path("wuzo"))); }
  static std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void Publish(const std::string& announced_sha256) {
    fake_service::UpdateRelease release;
    release.package = Read("package.zip");
    release.announced_sha256 = announced_sha256;
    service_->PublishUpdate(release);
  }

  std::string version1_, version2_;
  std::unique_ptr<fake_service::FakeService> service_;
  std::unique_ptr<base::AtExitManager> at_exit_;
};

TEST_F(UpdateFlowTest, TheCloneWaitsForTheProgramThenUpdatesAndRestartsIt) {
  Publish("");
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
  Publish(std::string(64, 'a'));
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
