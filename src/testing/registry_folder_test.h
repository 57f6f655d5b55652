// A fixture for registry tests: each test keeps its keys in a temporary
// folder of its own, removed after it, so runs neither grow the program
// folder's store nor see each other's keys.
#ifndef WUZO_TESTING_REGISTRY_FOLDER_TEST_H_
#define WUZO_TESTING_REGISTRY_FOLDER_TEST_H_

#include <filesystem>
#include <string>
#include <system_error>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "platform/storage/registry.h"

namespace wuzo_testing {

class RegistryFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    ASSERT_TRUE(folder_.MakeDir("device"));
    platform::SetRegistryFolderForTesting(folder_.Native("device"));
  }
  void TearDown() override { platform::SetRegistryFolderForTesting(std::string()); }

  // The program folder whose device/registry.txt this test uses; a child
  // process given it as WUZO_PROGRAM_DIR shares the test's store.
  std::string program_folder() const { return folder_.Native(); }

 private:
  platform::ScopedTestFolder folder_;
};

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_REGISTRY_FOLDER_TEST_H_
