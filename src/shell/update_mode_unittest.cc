// The update mode as real processes: a program folder holding the test
// driver as "wuzo" and its copy "clonewuzo", started the way the update page
// starts it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"
#include "shell/patch_writer_test_util.h"
#include "shell/program_arguments.h"
#include "shell/update_process_test_util.h"
#include "testing/program_folder_test.h"
#include "utils/zip_writer_test_util.h"

namespace shell {
namespace {

using testing_update::StartProgram;
using testing_update::StartWatch;
using testing_update::WaitExit;

constexpr DWORD kProcessLimitMs = 60000;

class UpdateModeTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    ASSERT_TRUE(testing_update::InstallDriver(Path("wuzo")));
    ASSERT_TRUE(testing_update::InstallDriver(Path("clonewuzo")));
    program_ = Read("wuzo");
  }

  static std::string Path(const std::string& name) { return Folder() + "/" + name; }
  static std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Starts the clone in the update mode for "wuzo" and "updater.zip".
  HANDLE StartClone() {
    return StartProgram(Path("clonewuzo"),
                        QuoteProgramArguments({u"update", platform::PlatformPath(Path("wuzo")),
                                               platform::PlatformPath(Path("updater.zip"))}));
  }

  std::string program_;
};

TEST_F(UpdateModeTest, WaitsForTheProgramToEndThenInstallsAndRestartsIt) {
  const std::string version2 = program_ + std::string("\0wuzo version 2\0", 16);
  ASSERT_TRUE(utils::testing_zip::MakeZip(
      Path("updater.zip"), {{"wuzo.patch", testing_patch::MakePatch(program_, version2)}}));
  StartWatch starts(Folder());
  ASSERT_TRUE(starts.valid());
  HANDLE running = StartProgram(Path("wuzo"), u"hold");
  ASSERT_NE(nullptr, running);
  ASSERT_EQ("started hold", starts.NextLine(kProcessLimitMs));

  HANDLE clone = StartClone();
  ASSERT_NE(nullptr, clone);
  // While the program runs, the clone waits and the program stays as it was.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(clone, 500));
  EXPECT_TRUE(program_ == Read("wuzo"));

  ASSERT_TRUE(TerminateProcess(running, 0));
  EXPECT_NE(-1, WaitExit(running, kProcessLimitMs));
  EXPECT_EQ(0, WaitExit(clone, kProcessLimitMs));
  // The new version was started without arguments.
  EXPECT_EQ("started ", starts.NextLine(kProcessLimitMs));
  EXPECT_TRUE(version2 == Read("wuzo"));
  for (const char* gone : {"updater.zip", "updater", "wuzo.BAK"})
    EXPECT_FALSE(std::filesystem::exists(Path(gone))) << gone;
  CloseHandle(running);
  CloseHandle(clone);
}

TEST_F(UpdateModeTest, ACorruptPatchChangesNothingAndStillRestartsTheProgram) {
  std::string patch = testing_patch::MakePatch(program_, program_ + "v2");
  ASSERT_TRUE(utils::testing_zip::MakeZip(Path("updater.zip"),
                                          {{"wuzo.patch", patch.substr(0, patch.size() / 2)}}));
  StartWatch starts(Folder());
  ASSERT_TRUE(starts.valid());
  HANDLE clone = StartClone();
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(1, WaitExit(clone, kProcessLimitMs));
  EXPECT_EQ("started ", starts.NextLine(kProcessLimitMs));
  EXPECT_TRUE(program_ == Read("wuzo"));
  CloseHandle(clone);
}

TEST_F(UpdateModeTest, AWrongArgumentCountEndsAtOnceWithCodeOne) {
  ASSERT_TRUE(utils::testing_zip::MakeZip(Path("updater.zip"), {{"notes.txt", "x"}}));
  for (std::u16string line : {u"\"update\" ", u"\"update\" \"a\" \"b\" \"c\" "}) {
    HANDLE clone = StartProgram(Path("clonewuzo"), line);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(1, WaitExit(clone, kProcessLimitMs));
    CloseHandle(clone);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("notes.txt")));
  EXPECT_TRUE(std::filesystem::exists(Path("updater.zip")));
}

}  // namespace
}  // namespace shell
