// A fixture for tests that need a phone's program folder with its real
// databases: a temporary folder named in WUZO_PROGRAM_DIR, made for each test
// suite (the platform reads the variable once per process) and removed after it.
#ifndef WUZO_TESTING_PROGRAM_FOLDER_TEST_H_
#define WUZO_TESTING_PROGRAM_FOLDER_TEST_H_

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "gtest/gtest.h"
#include "tools/database_install.h"

namespace wuzo_testing {

class ProgramFolderTest : public testing::Test {
 public:
  static void SetUpTestSuite() {
    char dir_template[] = "/tmp/wuzo_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    Folder() = dir_template;
    setenv("WUZO_PROGRAM_DIR", dir_template, 1);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }

 protected:
  // The program folder of the running suite.
  static std::string& Folder() {
    static std::string folder;
    return folder;
  }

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
};

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_PROGRAM_FOLDER_TEST_H_
