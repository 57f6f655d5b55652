// A fixture for registry tests: each test keeps its keys in a temporary
// folder of its own, removed after it, so runs neither grow the program
// folder's store nor see each other's keys.
#ifndef WUZO_TESTING_REGISTRY_FOLDER_TEST_H_
#define WUZO_TESTING_REGISTRY_FOLDER_TEST_H_

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "gtest/gtest.h"
#include "platform/registry.h"

namespace wuzo_testing {

class RegistryFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/wuzo_registry_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    folder_ = dir_template;
    std::error_code error;
    std::filesystem::create_directories(folder_ + "/device", error);
    ASSERT_FALSE(error) << error.message();
    platform::SetRegistryFolderForTesting(folder_ + "/device");
  }
  void TearDown() override {
    platform::SetRegistryFolderForTesting(std::string());
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // The program folder whose device/registry.txt this test uses; a child
  // process given it as WUZO_PROGRAM_DIR shares the test's store.
  const std::string& program_folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_REGISTRY_FOLDER_TEST_H_
