/*
 * Checks UnpackThemeIfNewer against real zip files in a fresh program folder. Each test writes
 * "theme.zip", sets its modification time, runs the unpacking, and then reads back the unpacked
 * logo and the profile's LAST_UNZIPPED value. The helpers share the suite folder: the pack sits at
 * its top and is unpacked into "theme" beside it, so `Unpacked()` sees whatever the last
 * successful unpack left there.
 */
#include "shell/theme_unpack.h"

#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/file_util.h"
#include "client/profile.h"
#include "client/theme_pack_test_util.h"
#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "testing/program_folder_test.h"

namespace shell {
namespace {

class ThemeUnpackTest : public wuzo_testing::ProgramFolderTest {
 protected:
  // The folder is emptied before the profile is made on it, so LAST_UNZIPPED starts unset for each
  // test.
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    profile_ = std::make_unique<Profile>(FilePath(platform::PlatformPath(Folder())));
  }

  static std::string Path(const std::string& name) { return Folder() + "/" + name; }
  static FilePath Pack() { return FilePath(platform::PlatformPath(Path("theme.zip"))); }

  // Builds a minimal pack of a manifest and a logo whose bytes are `logo`, so each unpack can be
  // told apart by its logo text.
  void WritePack(const std::string& logo) {
    ASSERT_TRUE(utils::testing_zip::MakeZip(
        Path("theme.zip"), {{"res-small/manifest.json", theme_testing::Manifest("")},
                            {"res-small/logo.png", logo}}));
  }
  // Sets both the access and the modification time to the same fixed base plus `seconds`, so only
  // the offset varies between calls.
  void SetPackTime(int seconds) {
    timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ASSERT_EQ(0, utimes(Path("theme.zip").c_str(), times));
  }
  // Returns the time in the profile's internal units, the same units LAST_UNZIPPED is stored in,
  // so the two compare directly.
  int64_t PackTime() {
    file_util::FileInfo info;
    EXPECT_TRUE(file_util::GetFileInfo(Pack(), &info));
    return info.last_modified.ToInternalValue();
  }
  // Returns an empty string when nothing has been unpacked, because the stream fails to open and
  // yields no bytes.
  static std::string Unpacked() {
    std::ifstream in(Path("theme/res-small/logo.png"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<Profile> profile_;
};

TEST_F(ThemeUnpackTest, APackIsUnpackedOncePerChangeOfItsTime) {
  WritePack("first");
  SetPackTime(100);
  UnpackThemeIfNewer(profile_.get(), Pack());
  EXPECT_EQ("first", Unpacked());
  // After the unpack, the pack's time and LAST_UNZIPPED are the same value, which is why they
  // compare equal here.
  int64_t stored = profile_->GetInt64(profile_key::LAST_UNZIPPED);
  EXPECT_EQ(stored, PackTime());

  // Rewritten but carrying the stored time: not unpacked again.
  WritePack("second");
  // Giving the rewritten pack the stored time makes it not newer, so the old "first" logo must
  // stay.
  ASSERT_TRUE(file_util::SetLastModifiedTime(Pack(), base::Time::FromInternalValue(stored)));
  UnpackThemeIfNewer(profile_.get(), Pack());
  EXPECT_EQ("first", Unpacked());

  // Any later time: unpacked.
  ASSERT_TRUE(file_util::SetLastModifiedTime(Pack(), base::Time::FromInternalValue(stored + 1)));
  // The time is now one unit past the stored one, which is enough to count as changed.
  UnpackThemeIfNewer(profile_.get(), Pack());
  EXPECT_EQ("second", Unpacked());
}

TEST_F(ThemeUnpackTest, AFailedUnzipStillRecordsThePackAsTried) {
  // Garbage bytes make the unzip fail, but the function still stamps the pack and the profile.
  std::ofstream(Path("theme.zip"), std::ios::binary) << "not a zip";
  SetPackTime(100);
  UnpackThemeIfNewer(profile_.get(), Pack());
  EXPECT_FALSE(std::filesystem::exists(Path("theme/res-small/logo.png")));
  EXPECT_EQ(profile_->GetInt64(profile_key::LAST_UNZIPPED), PackTime());
  // A positive time shows the pack was stamped, not merely left with a zero that would match an
  // unset key.
  EXPECT_GT(PackTime(), 0);
}

// A pack with an entry name that lands on another entry's path (through a
// control byte, "logo.png\0X" landing on "logo.png", through spaces
// trimmed, or as a folder of the file's name) is refused whole: nothing of
// it replaces what the last pack unpacked, and it counts as tried.
TEST_F(ThemeUnpackTest, APackWithANameLandingOnAnothersUnpacksNothing) {
  WritePack("first");
  SetPackTime(100);
  UnpackThemeIfNewer(profile_.get(), Pack());
  ASSERT_EQ("first", Unpacked());
  using namespace std::string_literals;
  for (const std::string& name :
       {"res-small/logo.png\0X"s, "res-small/logo.png\n"s, "res-small/\x7F.png"s,
        " res-small / logo.png "s, "res-small/logo.png/"s, "res-small/logo.png/x.png"s}) {
    SCOPED_TRACE(testing::PrintToString(name));
    // Raw names are written as given, so the NUL, newline and other bytes reach the zip unchanged.
    ASSERT_TRUE(utils::testing_zip::MakeZipOfRawNames(
        Path("theme.zip"), {{"res-small/manifest.json", theme_testing::Manifest("")},
                            {"res-small/logo.png", "second"},
                            {name, "third"}}));
    // Later than the last unpacking, so that it is unpacked.
    ASSERT_TRUE(file_util::SetLastModifiedTime(
        Pack(), base::Time::FromInternalValue(profile_->GetInt64(profile_key::LAST_UNZIPPED) + 1)));
    UnpackThemeIfNewer(profile_.get(), Pack());
    // "first" shows the refusal was whole, so even the valid "second" logo was not written.
    EXPECT_EQ("first", Unpacked());
    EXPECT_EQ(profile_->GetInt64(profile_key::LAST_UNZIPPED), PackTime());
  }
}

TEST_F(ThemeUnpackTest, WithoutAPackNothingHappens) {
  UnpackThemeIfNewer(profile_.get(), Pack());
  EXPECT_FALSE(std::filesystem::exists(Path("theme")));
  // An unread key reads as 0, so this shows nothing was stored.
  EXPECT_EQ(0, profile_->GetInt64(profile_key::LAST_UNZIPPED));
}

}  // namespace
}  // namespace shell
