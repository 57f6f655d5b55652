/*
 * Checks the directory-level file calls against a real temporary folder. The tests cover
 * attributes of files, directories and links; creating and removing directories; deleting; moving
 * without replacement; and the temporary path. Each test makes its files with Linux calls through
 * ScopedTestFolder and passes platform-form paths from W to the calls under test. It then checks
 * both the results and the last error.
 */
#include "platform/storage/file_system.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "platform/kernel/last_error.h"

namespace {

class FileSystemTest : public testing::Test {
 protected:
  // Stops a test before its body runs when the temporary folder could not be made.
  void SetUp() override { ASSERT_TRUE(dir_.valid()); }
  std::u16string W(const std::string& name) { return dir_.Wide(name); }

  platform::ScopedTestFolder dir_;
};

TEST_F(FileSystemTest, AttributesOfFilesDirectoriesAndLinks) {
  dir_.Write("f", "12345");
  dir_.MakeDir("d");
  // Link targets are absolute Linux paths, so they do not depend on the working directory.
  ASSERT_EQ(0, symlink(dir_.Native("f").c_str(), dir_.Native("link").c_str()));
  ASSERT_EQ(0, symlink(dir_.Native("gone").c_str(), dir_.Native("dangling").c_str()));

  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(W("f").c_str()));
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(W("d").c_str()));
  // A link to a file reports its target's attributes, since StatusOf follows links.
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(W("link").c_str()));
  // The dangling link's target is missing, so the link itself counts as missing.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W("dangling").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(W("missing").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(W("f").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(5u, data.nFileSizeLow);
  EXPECT_EQ(0u, data.nFileSizeHigh);
  // The high word of a present-day FILETIME is far above zero, so zero here would mean the time
  // was never filled.
  EXPECT_NE(0u, data.ftLastWriteTime.dwHighDateTime);
  EXPECT_NE(0u, data.ftCreationTime.dwHighDateTime);
  EXPECT_FALSE(GetFileAttributesExW(W("missing").c_str(), GetFileExInfoStandard, &data));
}

TEST_F(FileSystemTest, CreateAndRemoveDirectories) {
  EXPECT_TRUE(CreateDirectoryW(W("a").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(W("a").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  // Parent x is missing, so mkdir gives ENOENT, which CreateDirectoryW reports as
  // ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(CreateDirectoryW(W("x/y").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());

  dir_.Write("a/f", "");
  EXPECT_FALSE(RemoveDirectoryW(W("a").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_DIR_NOT_EMPTY), GetLastError());
  // A file given to RemoveDirectoryW gives ENOTDIR, which is reported as ERROR_DIRECTORY.
  EXPECT_FALSE(RemoveDirectoryW(W("a/f").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), GetLastError());
  EXPECT_TRUE(DeleteFileW(W("a/f").c_str()));
  EXPECT_TRUE(RemoveDirectoryW(W("a").c_str()));
  EXPECT_FALSE(dir_.Exists("a"));
}

TEST_F(FileSystemTest, DeleteFileRemovesFilesAndLinksOnly) {
  dir_.Write("target", "keep");
  ASSERT_EQ(0, symlink(dir_.Native("target").c_str(), dir_.Native("link").c_str()));
  dir_.MakeDir("d");
  EXPECT_TRUE(DeleteFileW(W("link").c_str()));
  EXPECT_EQ("keep", dir_.Read("target"));
  // unlink refuses a directory, and the errno mapping reports ERROR_ACCESS_DENIED.
  EXPECT_FALSE(DeleteFileW(W("d").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_FALSE(DeleteFileW(W("missing").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(FileSystemTest, MoveNeverReplaces) {
  dir_.Write("a", "A");
  dir_.Write("b", "B");
  EXPECT_FALSE(MoveFileW(W("a").c_str(), W("b").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_EQ("B", dir_.Read("b"));

  EXPECT_TRUE(MoveFileW(W("a").c_str(), W("c").c_str()));
  EXPECT_FALSE(dir_.Exists("a"));
  EXPECT_EQ("A", dir_.Read("c"));

  dir_.MakeDir("d1");
  dir_.MakeDir("d2");
  // Directories are not replaced either: d2 exists, so this move fails, while the fresh name d3
  // succeeds.
  EXPECT_FALSE(MoveFileW(W("d1").c_str(), W("d2").c_str()));
  EXPECT_TRUE(MoveFileW(W("d1").c_str(), W("d3").c_str()));
  EXPECT_FALSE(MoveFileW(W("missing").c_str(), W("e").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST(TempPathTest, TmpdirOrTmpWithTrailingSeparator) {
  const char* saved = getenv("TMPDIR");
  std::string saved_value = saved ? saved : "";
  WCHAR buf[MAX_PATH];
  setenv("TMPDIR", "/var/tmp/", 1);
  // 9 is the length of "\var\tmp\" without the NUL.
  EXPECT_EQ(9u, GetTempPathW(MAX_PATH, buf));
  EXPECT_EQ(u"\\var\\tmp\\", std::u16string(buf));
  // With room for only 4 units, nothing is copied and the size needed comes back: 9 plus the NUL.
  EXPECT_EQ(10u, GetTempPathW(4, buf));
  unsetenv("TMPDIR");
  // Without TMPDIR the call falls back to /tmp, which is five units as "\tmp\".
  EXPECT_EQ(5u, GetTempPathW(MAX_PATH, buf));
  EXPECT_EQ(u"\\tmp\\", std::u16string(buf));
  // Restores the caller's TMPDIR; one that was unset before stays unset.
  if (saved) setenv("TMPDIR", saved_value.c_str(), 1);
}

}  // namespace
