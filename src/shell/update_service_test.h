// Test fixtures for the update code: a fresh program folder with its
// databases and a fake service on loopback that the client of this process
// is pointed at; and, on top, a program to update.
#ifndef WUZO_SHELL_UPDATE_SERVICE_TEST_H_
#define WUZO_SHELL_UPDATE_SERVICE_TEST_H_

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/file_path.h"
#include "fake_service/fake_service.h"
#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "shell/update_process_test_util.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"

namespace shell {

class UpdateServiceTest : public wuzo_testing::ProgramFolderTest {
 public:
  // The consumer the service checks signatures with.
  static constexpr char kConsumerKey[] = "7c1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4";
  static constexpr char kConsumerSecret[] = "77ff11ee22dd33cc44bb55aa66997788";

 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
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
    std::vector<std::string> problems = service_->Problems();
    EXPECT_TRUE(problems.empty()) << problems.front();
  }

  // The Linux and the platform path of `name` in the program folder.
  static std::string Path(const std::string& name) { return Folder() + "/" + name; }
  static FilePath Wide(const std::string& name) {
    return FilePath(platform::PlatformPath(Path(name)));
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<fake_service::FakeService> service_;
  std::unique_ptr<base::AtExitManager> at_exit_;
};

// A program folder whose program "wuzo" is the shell's test driver, and an
// update of it (the driver with a trailer) that the service can offer as a
// patch package.
class PatchedProgramTest : public UpdateServiceTest {
 protected:
  void SetUp() override {
    UpdateServiceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testing_update::InstallDriver(Path("wuzo")));
    version1_ = Read("wuzo");
    version2_ = version1_ + std::string("\0wuzo version 2\0", 16);
  }

  static FilePath Program() { return Wide("wuzo"); }

  // Offers the patch package as `version`; the reply announces
  // `announced_sha256`, or the package's real digest when it is empty.
  void Publish(const std::string& version, const std::string& announced_sha256) {
    fake_service::UpdateRelease release;
    release.version = version;
    release.remark = "修复了发送图片时的错误\n联系人同步更快";
    release.contents.patched = {{"wuzo", version1_, version2_}};
    release.announced_sha256 = announced_sha256;
    service_->PublishUpdate(release);
  }

  std::string version1_, version2_;
};

}  // namespace shell

#endif  // WUZO_SHELL_UPDATE_SERVICE_TEST_H_
