// A fixture for tests that need a phone's program folder with its real
// databases: a temporary folder named in WUZO_PROGRAM_DIR, made for each test
// suite (the platform reads the variable once per process) and removed after it.
#ifndef WUZO_TESTING_PROGRAM_FOLDER_TEST_H_
#define WUZO_TESTING_PROGRAM_FOLDER_TEST_H_

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "tools/database_install.h"

namespace wuzo_testing {

class ProgramFolderTest : public testing::Test {
 public:
  static void SetUpTestSuite() {
    SuiteFolder() = std::make_unique<platform::ScopedTestFolder>();
    ASSERT_TRUE(SuiteFolder()->valid());
    setenv("WUZO_PROGRAM_DIR", Folder().c_str(), 1);
  }
  static void TearDownTestSuite() { SuiteFolder().reset(); }

 protected:
  // The program folder of the running suite.
  static std::string Folder() { return SuiteFolder() ? SuiteFolder()->Native() : std::string(); }

  // Empties the folder and installs fresh databases in it.
  static testing::AssertionResult ResetFolder() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), error))
      std::filesystem::remove_all(entry.path(), error);
    if (error) return testing::AssertionFailure() << Folder() << ": " << error.message();
    if (!tools::InstallDatabases(Folder(), nullptr))
      return testing::AssertionFailure() << "no databases installed in " << Folder();
    return testing::AssertionSuccess();
  }

 private:
  static std::unique_ptr<platform::ScopedTestFolder>& SuiteFolder() {
    static std::unique_ptr<platform::ScopedTestFolder> folder;
    return folder;
  }
};

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_PROGRAM_FOLDER_TEST_H_
