#include "shell/update_process.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "shell/patch_writer_test_util.h"
#include "utils/zip_writer_test_util.h"

namespace shell {
namespace {

using testing_patch::MakePatch;
using utils::testing_zip::MakeZip;

// A program folder with an installed program and a package beside it; the
// restart is recorded instead of run.
class ApplyUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    folder_.Write("wuzo.exe", "program version 1");
    folder_.Write("notes.txt", "notes 1");
    ASSERT_TRUE(folder_.MakeDir("locales"));
    folder_.Write("locales/en.txt", "english 1");
    folder_.Write("locales/old.txt", "dropped in version 2");
  }

  int Apply(const utils::testing_zip::Entries& entries) {
    EXPECT_TRUE(MakeZip(folder_.Native("updater.zip"), entries));
    return ApplyUpdatePackage(FilePath(folder_.Wide("wuzo.exe")),
                              FilePath(folder_.Wide("updater.zip")),
                              [this](const FilePath& program) {
                                started_.push_back(program.ToWString());
                                return true;
                              });
  }

  // The installed files as they were before any update.
  void ExpectVersion1() {
    EXPECT_EQ("program version 1", folder_.Read("wuzo.exe"));
    EXPECT_EQ("notes 1", folder_.Read("notes.txt"));
    EXPECT_EQ("english 1", folder_.Read("locales/en.txt"));
    EXPECT_EQ("dropped in version 2", folder_.Read("locales/old.txt"));
    EXPECT_FALSE(folder_.Exists("wuzo.BAK"));
    EXPECT_FALSE(folder_.Exists("notes.BAK"));
  }

  void ExpectRestartedOnce() {
    ASSERT_EQ(1u, started_.size());
    EXPECT_EQ(folder_.Wide("wuzo.exe"), started_[0]);
  }

  platform::ScopedTestFolder folder_;
  std::vector<std::u16string> started_;
};

TEST_F(ApplyUpdateTest, PatchesAndReplacementsAreInstalledAndTheProgramRestarted) {
  ASSERT_EQ(0, Apply({{"wuzo.exe.patch", MakePatch("program version 1", "program version 2")},
                      {"notes.txt.patch", MakePatch("notes 1", "notes 2")},
                      {"locales/en.txt", "english 2"},
                      {"locales/zh.txt", "chinese 2"},
                      {"readme.txt", "new file"}}));
  EXPECT_EQ("program version 2", folder_.Read("wuzo.exe"));
  EXPECT_EQ("notes 2", folder_.Read("notes.txt"));
  // A directory replaces the installed one as a whole.
  EXPECT_EQ("english 2", folder_.Read("locales/en.txt"));
  EXPECT_EQ("chinese 2", folder_.Read("locales/zh.txt"));
  EXPECT_FALSE(folder_.Exists("locales/old.txt"));
  EXPECT_EQ("new file", folder_.Read("readme.txt"));
  for (const char* gone : {"wuzo.BAK", "notes.BAK", "updater.zip", "updater", "updater.old"})
    EXPECT_FALSE(folder_.Exists(gone)) << gone;
  ExpectRestartedOnce();
}

TEST_F(ApplyUpdateTest, AnyFailureLeavesTheInstalledProgramAsItWas) {
  std::string good = MakePatch("program version 1", "program version 2");
  struct Case {
    const char* name;
    utils::testing_zip::Entries entries;
  } cases[] = {
      {"a later patch is corrupt",
       {{"locales/en.txt", "english 2"},
        {"notes.txt.patch", MakePatch("notes 1", "notes 2").substr(0, 45)},
        {"wuzo.exe.patch", good}}},
      {"a patch for a missing file", {{"wuzo.exe.patch", good}, {"zzz.dll.patch", good}}},
      {"two patches for one new file", {{"wuzo.exe.patch", good}, {"wuzo.dll.patch", good}}},
      {"an item named like the unpack folder", {{"wuzo.exe.patch", good}, {"updater", "x"}}},
      {"an entry outside the folder", {{"readme.txt", "x"}, {"../escaped.txt", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    started_.clear();
    EXPECT_EQ(1, Apply(c.entries));
    ExpectVersion1();
    EXPECT_FALSE(folder_.Exists("readme.txt"));
    EXPECT_FALSE(folder_.Exists("updater"));
    EXPECT_FALSE(folder_.Exists("updater.old"));
    ExpectRestartedOnce();
  }
  struct stat info;
  EXPECT_NE(0, stat((folder_.Native() + "/../escaped.txt").c_str(), &info));
}

TEST_F(ApplyUpdateTest, APackageThatIsNotAZipChangesNothing) {
  folder_.Write("updater.zip", "not a zip archive");
  EXPECT_EQ(1, ApplyUpdatePackage(FilePath(folder_.Wide("wuzo.exe")),
                                  FilePath(folder_.Wide("updater.zip")),
                                  [this](const FilePath& program) {
                                    started_.push_back(program.ToWString());
                                    return true;
                                  }));
  ExpectVersion1();
  EXPECT_FALSE(folder_.Exists("updater"));
  ExpectRestartedOnce();
}

TEST_F(ApplyUpdateTest, ItemsLeftByAnEarlierUpdateAreNeverApplied) {
  ASSERT_TRUE(folder_.MakeDir("updater"));
  folder_.Write("updater/notes.txt", "left over from an interrupted update");
  ASSERT_EQ(0, Apply({{"readme.txt", "new file"}}));
  EXPECT_EQ("notes 1", folder_.Read("notes.txt"));
  EXPECT_EQ("new file", folder_.Read("readme.txt"));
}

TEST_F(ApplyUpdateTest, ReplacedAndPatchedFilesKeepTheirPermissionBits) {
  ASSERT_EQ(0, chmod(folder_.Native("wuzo.exe").c_str(), 0755));
  folder_.Write("helper", "helper 1");
  ASSERT_EQ(0, chmod(folder_.Native("helper").c_str(), 0750));
  ASSERT_EQ(0, Apply({{"wuzo.exe.patch", MakePatch("program version 1", "program version 2")},
                      {"helper", "helper 2"}}));
  struct stat info;
  ASSERT_EQ(0, stat(folder_.Native("wuzo.exe").c_str(), &info));
  EXPECT_EQ(0755u, info.st_mode & 07777);
  ASSERT_EQ(0, stat(folder_.Native("helper").c_str(), &info));
  EXPECT_EQ(0750u, info.st_mode & 07777);
  EXPECT_EQ("helper 2", folder_.Read("helper"));
}

}  // namespace
}  // namespace shell
