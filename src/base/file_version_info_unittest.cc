/*
 * Checks that the running executable's own version block yields its product and file versions, and
 * that a missing file yields no object.
 */
#include "base/file_version_info.h"

#include <memory>

#include "gtest/gtest.h"
#include "platform/kernel/module.h"

namespace {

TEST(FileVersionInfoTest, TheProgramsOwnBlockGivesItsVersions) {
  WCHAR path[MAX_PATH];
  // A null module gives the running executable's path; the returned length excludes the
  // terminating NUL, so the string holds exactly the path.
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  std::unique_ptr<FileVersionInfo> info(
      FileVersionInfo::CreateFileVersionInfo(FilePath(std::u16string(path, length))));
  ASSERT_TRUE(info);
  EXPECT_EQ(u"1.0.1", info->product_version());
  EXPECT_EQ(u"1.01", info->file_version());
  // A name no pair holds comes back empty rather than failing.
  EXPECT_EQ(u"", info->GetStringValue(u"NoSuchValue"));
}

TEST(FileVersionInfoTest, AFileWithoutABlockGivesNone) {
  // A file that does not exist gives size 0, so creation stops with null.
  EXPECT_EQ(nullptr, FileVersionInfo::CreateFileVersionInfo(FilePath(u"\\no\\such\\file")));
}

}  // namespace
