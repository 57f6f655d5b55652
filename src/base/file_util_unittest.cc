/*
 * Tests the file utilities against a scratch folder, where platform paths with '\' are mapped onto
 * the native file system. The fixture captures every debug-output line in log_ from SetUp to
 * TearDown, so tests can check what CreateDirectory logs. P builds the platform path of a name in
 * the folder, while dir_ writes, reads and checks the same files natively. The tests cover
 * existence and information, directory creation, Delete's literal and link rules, refusal of long
 * paths, copying, moving, reading, and the temporary and executable directories.
 */
#include "base/file_util.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "base/file_path.h"
#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "platform/kernel/debug_output.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "platform/kernel/module.h"

namespace {

class FileUtilTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    // Each line is stored as UTF-8 so it can be compared with narrow literals.
    platform::SetDebugOutputSink([this](const std::u16string& text) { log_.push_back(WideToUTF8(text)); });
  }
  // The sink captures this, so it is removed before the fixture goes away.
  void TearDown() override { platform::SetDebugOutputSink(nullptr); }

  // The platform form of `name` in the test folder, with '\' separators.
  FilePath P(const std::string& name = "") { return FilePath(dir_.Wide(name)); }

  platform::ScopedTestFolder dir_;
  std::vector<std::string> log_;
};

TEST_F(FileUtilTest, ExistenceAndInformation) {
  dir_.Write("f", "12345");
  dir_.MakeDir("d");
  EXPECT_TRUE(file_util::PathExists(P("f")));
  EXPECT_FALSE(file_util::DirectoryExists(P("f")));
  EXPECT_TRUE(file_util::DirectoryExists(P("d")));
  EXPECT_FALSE(file_util::PathExists(P("missing")));

  // The time is set and read back to check that the stored value comes back exactly, as compared
  // through ToInternalValue.
  base::Time when = base::Time::FromDoubleT(1262401445.0);
  ASSERT_TRUE(file_util::SetLastModifiedTime(P("f"), when));
  file_util::FileInfo info;
  ASSERT_TRUE(file_util::GetFileInfo(P("f"), &info));
  // Five bytes, from the "12345" written above.
  EXPECT_EQ(5, info.size);
  EXPECT_FALSE(info.is_directory);
  EXPECT_EQ(when.ToInternalValue(), info.last_modified.ToInternalValue());
  // Only the creation time's presence is checked, since its value depends on when the file was
  // made.
  EXPECT_FALSE(info.creation_time.is_null());
  ASSERT_TRUE(file_util::GetFileInfo(P("d"), &info));
  EXPECT_TRUE(info.is_directory);
  EXPECT_FALSE(file_util::GetFileInfo(P("missing"), &info));
  EXPECT_FALSE(file_util::SetLastModifiedTime(P("missing"), when));
}

TEST_F(FileUtilTest, CreateDirectoryMakesParents) {
  dir_.MakeDir("a");
  EXPECT_TRUE(file_util::CreateDirectory(P("a").Append(u"b").Append(u"c")));
  EXPECT_TRUE(dir_.Exists("a/b/c"));
  log_.clear();
  // An existing directory returns at once, so nothing is logged.
  EXPECT_TRUE(file_util::CreateDirectory(P("a")));
  EXPECT_TRUE(log_.empty());
}

TEST_F(FileUtilTest, CreateDirectoryUnderAFileLogsBothWarningsAndFails) {
  dir_.Write("a", "file");
  FilePath a = P("a");
  // The recursion reaches "a" first. It is a file, so the conflict is logged, CreateDirectoryW on
  // it fails, and the second warning follows. b and c are never tried, so both messages name "a".
  EXPECT_FALSE(file_util::CreateDirectory(a.Append(u"b").Append(u"c")));
  ASSERT_EQ(2u, log_.size());
  std::string a_text = WideToUTF8(a.ToWString());
  EXPECT_NE(std::string::npos,
            log_[0].find(":WARNING:file_util.cc(")) << log_[0];
  EXPECT_NE(std::string::npos,
            log_[0].find("] CreateDirectory(" + a_text + "), conflicts with existing file.\r\n"));
  // The value after le= is the GetLastError code from the failed CreateDirectoryW call.
  EXPECT_NE(std::string::npos, log_[1].find("] Failed to create directory " + a_text + ", le=183\r\n"))
      << log_[1];
}

TEST_F(FileUtilTest, DeleteFilesTreesAndMissingPaths) {
  // A missing path succeeds in both modes.
  EXPECT_TRUE(file_util::DeleteFilePath(P("missing"), false));
  EXPECT_TRUE(file_util::DeleteFilePath(P("missing"), true));

  dir_.Write("f", "");
  EXPECT_TRUE(file_util::DeleteFilePath(P("f"), false));
  EXPECT_FALSE(dir_.Exists("f"));

  // A recursive delete removes a link inside the tree, never what it points at.
  dir_.MakeDir("outside");
  dir_.Write("outside/keep", "K");
  dir_.MakeDir("tree");
  dir_.MakeDir("tree/sub");
  dir_.Write("tree/sub/x", "");
  ASSERT_EQ(0, symlink(dir_.Native("outside").c_str(), dir_.Native("tree/sub/link").c_str()));
  // The link inside the tree goes with it, and outside/keep must keep its content.
  EXPECT_TRUE(file_util::DeleteFilePath(P("tree"), true));
  EXPECT_FALSE(dir_.Exists("tree"));
  EXPECT_EQ("K", dir_.Read("outside/keep"));
}

TEST_F(FileUtilTest, NonRecursiveDeleteOfADirectoryOnlyWhenEmpty) {
  dir_.MakeDir("full");
  dir_.Write("full/x", "X");
  // RemoveDirectoryW fails on a non-empty directory, and Delete returns that failure without
  // calling the shell.
  EXPECT_FALSE(file_util::DeleteFilePath(P("full"), false));
  EXPECT_EQ("X", dir_.Read("full/x"));
  dir_.MakeDir("empty");
  EXPECT_TRUE(file_util::DeleteFilePath(P("empty"), false));
  EXPECT_FALSE(dir_.Exists("empty"));
}

TEST_F(FileUtilTest, DeleteNeverExpandsWildcards) {
  dir_.Write("abc", "");
  dir_.Write("a*", "");
  dir_.Write("q1", "");
  dir_.MakeDir("sub");
  dir_.Write("sub/kept", "");
  // "a*" exists literally, so it is deleted by itself and "abc" survives.
  EXPECT_TRUE(file_util::Delete(P("a*").ToWString(), false));
  EXPECT_FALSE(dir_.Exists("a*"));
  EXPECT_TRUE(dir_.Exists("abc"));
  // Nothing is literally called so: nothing else goes either, also when
  // separators follow the name.
  for (const char* name : {"a*", "q?", "*/", "*\\", "q?//", "sub/*/", "sub\\*\\", "*"}) {
    // Each name is tried in both modes; read as shell wildcards, "*" would take every entry and
    // "q?" would take q1.
    for (bool recursive : {false, true}) {
      SCOPED_TRACE(std::string(name) + (recursive ? " recursive" : ""));
      EXPECT_TRUE(file_util::Delete(P(name).ToWString(), recursive));
      EXPECT_TRUE(dir_.Exists("abc"));
      EXPECT_TRUE(dir_.Exists("q1"));
      EXPECT_TRUE(dir_.Exists("sub/kept"));
    }
  }
}

TEST_F(FileUtilTest, LongPathsAreRefused) {
  // A name of MAX_PATH characters makes the full path longer than the limit, so each call fails
  // before touching the file system.
  FilePath long_path = P(std::string(MAX_PATH, 'x'));
  EXPECT_FALSE(file_util::DeleteFilePath(long_path, true));
  EXPECT_FALSE(file_util::Move(long_path, P("y")));
  EXPECT_FALSE(file_util::CopyThroughShell(P("y"), long_path));
}

TEST_F(FileUtilTest, CopyDirectoryFlatAndRecursive) {
  dir_.MakeDir("src");
  dir_.Write("src/a.txt", "A");
  dir_.Write("src/noext", "N");
  dir_.MakeDir("src/sub");
  dir_.Write("src/sub/s", "S");

  // The flat copy also takes noext, since "*.*" matches names without a dot, but it leaves sub
  // out.
  EXPECT_TRUE(file_util::CopyDirectory(P("src"), P("flat"), false));
  EXPECT_EQ("A", dir_.Read("flat/a.txt"));
  EXPECT_EQ("N", dir_.Read("flat/noext"));
  EXPECT_FALSE(dir_.Exists("flat/sub"));

  EXPECT_TRUE(file_util::CopyDirectory(P("src"), P("deep"), true));
  EXPECT_EQ("S", dir_.Read("deep/sub/s"));
}

TEST_F(FileUtilTest, MoveRenamesButNeverReplacesAFile) {
  dir_.Write("a", "A");
  dir_.Write("b", "B");
  // MoveFileW will not replace b, and a is a file, so there is no copy fallback.
  EXPECT_FALSE(file_util::Move(P("a"), P("b")));
  EXPECT_EQ("B", dir_.Read("b"));
  EXPECT_TRUE(file_util::Move(P("a"), P("c")));
  EXPECT_EQ("A", dir_.Read("c"));
  EXPECT_FALSE(file_util::Move(P("missing"), P("d")));

  dir_.MakeDir("dir");
  dir_.Write("dir/x", "X");
  // Whichever route Move takes, the contents must end up at "moved" and nothing may be left at
  // "dir".
  EXPECT_TRUE(file_util::Move(P("dir"), P("moved")));
  EXPECT_EQ("X", dir_.Read("moved/x"));
  EXPECT_FALSE(dir_.Exists("dir"));
}

TEST_F(FileUtilTest, ReadFileNeedsTheWholeSize) {
  dir_.Write("f", "hello");
  char buffer[16];
  EXPECT_EQ(5, file_util::ReadFile(P("f"), buffer, 5));
  EXPECT_EQ("hello", std::string(buffer, 5));
  // Reading fewer bytes than the file holds succeeds; asking for more than it holds fails.
  EXPECT_EQ(3, file_util::ReadFile(P("f"), buffer, 3));
  EXPECT_EQ(-1, file_util::ReadFile(P("f"), buffer, 6));
  EXPECT_EQ(-1, file_util::ReadFile(P("missing"), buffer, 1));
}

TEST(FileUtilDirectoriesTest, TempAndCurrentDirectories) {
  FilePath temp;
  ASSERT_TRUE(file_util::GetTempDirectory(&temp));
  std::u16string text = temp.ToWString();
  ASSERT_FALSE(text.empty());
  // GetTempDirectory strips any trailing separator.
  EXPECT_FALSE(FilePath::IsSeparatorChar(text.back()));

  // The working directory plays no part.
  ASSERT_EQ(0, chdir("/"));
  FilePath current;
  ASSERT_TRUE(file_util::GetCurrentDirectory(&current));
  WCHAR module[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  // The DirName of the module path must match the function's own cut at the last separator.
  EXPECT_EQ(FilePath(std::u16string(module, length)).DirName(), current);
}

}  // namespace
