/*
 * Tests SHFileOperationW against a scratch folder that holds a small tree of files and a
 * subdirectory. The tests pass paths the way callers fill fixed buffers, and check the effects on
 * disk: deleting links without following them, wildcard and files-only matching, copying to new
 * and existing destinations, and lists of several sources.
 */
#include "platform/shell/shell_file_operation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "platform/kernel/last_error.h"

namespace {

class ShellFileOperationTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    dir_.MakeDir("tree");
    dir_.Write("tree/a.txt", "A");
    dir_.Write("tree/b.bak", "B");
    dir_.Write("tree/noext", "N");
    dir_.MakeDir("tree/sub");
    dir_.Write("tree/sub/c.txt", "C");
  }

  // Runs the operation the way the file utilities do: each path in a
  // zero-filled buffer of MAX_PATH + 1 units, so lists end in two NULs.
  int Run(UINT function, const std::string& from, const std::string& to, FILEOP_FLAGS flags) {
    // Zero-filled buffers, with at most MAX_PATH units copied into them, always keep a NUL after
    // the path, so each list ends in two NULs.
    WCHAR from_buf[MAX_PATH + 1] = {};
    WCHAR to_buf[MAX_PATH + 1] = {};
    std::u16string wide_from = dir_.Wide(from);
    wide_from.copy(from_buf, MAX_PATH);
    SHFILEOPSTRUCTW op = {};
    op.wFunc = function;
    op.pFrom = from_buf;
    // An empty `to` leaves pTo null, as a delete passes it.
    if (!to.empty()) {
      dir_.Wide(to).copy(to_buf, MAX_PATH);
      op.pTo = to_buf;
    }
    op.fFlags = flags;
    return SHFileOperationW(&op);
  }

  platform::ScopedTestFolder dir_;
};

TEST_F(ShellFileOperationTest, RecursiveDeleteRemovesLinksNotTargets) {
  dir_.MakeDir("outside");
  dir_.Write("outside/precious", "P");
  // A link inside the tree points at a folder outside it, and deleting the tree must leave that
  // folder's content in place.
  ASSERT_EQ(0, symlink(dir_.Native("outside").c_str(), dir_.Native("tree/sub/link").c_str()));
  // 0x14 is FOF_SILENT | FOF_NOCONFIRMATION; 0x94 adds FOF_FILESONLY, and 0x294 adds
  // FOF_NOCONFIRMMKDIR.
  EXPECT_EQ(0, Run(FO_DELETE, "tree", "", 0x14));
  EXPECT_FALSE(dir_.Exists("tree"));
  EXPECT_EQ("P", dir_.Read("outside/precious"));
}

TEST_F(ShellFileOperationTest, DeleteOfNothingIsFileNotFound) {
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Run(FO_DELETE, "missing", "", 0x14));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Run(FO_DELETE, "tree/*.png", "", 0x94));
}

TEST_F(ShellFileOperationTest, WildcardDeleteWithFilesOnlyKeepsDirectories) {
  // The test expects "*.*" to match "noext", a name without a dot, while FOF_FILESONLY spares the
  // directory "sub".
  EXPECT_EQ(0, Run(FO_DELETE, "tree/*.*", "", 0x94));
  EXPECT_FALSE(dir_.Exists("tree/a.txt"));
  EXPECT_FALSE(dir_.Exists("tree/noext"));
  EXPECT_TRUE(dir_.Exists("tree/sub/c.txt"));

  dir_.Write("tree/x.bak", "");
  // "*.BAK" removes "x.bak", so matching ignores case. Without FOF_FILESONLY, "*.BAK" still does
  // not match "sub".
  EXPECT_EQ(0, Run(FO_DELETE, "tree/*.BAK", "", 0x14));
  EXPECT_FALSE(dir_.Exists("tree/x.bak"));
  EXPECT_TRUE(dir_.Exists("tree/sub"));
  EXPECT_EQ(0, Run(FO_DELETE, "tree/*", "", 0x14));
  EXPECT_FALSE(dir_.Exists("tree/sub"));
}

TEST_F(ShellFileOperationTest, CopyTreeToNewAndExistingDestination) {
  EXPECT_EQ(0, Run(FO_COPY, "tree", "copy", 0x294));
  EXPECT_EQ("C", dir_.Read("copy/sub/c.txt"));
  EXPECT_EQ("A", dir_.Read("copy/a.txt"));
  // Into an existing directory the tree goes under its own name.
  EXPECT_EQ(0, Run(FO_COPY, "tree", "copy", 0x294));
  EXPECT_EQ("C", dir_.Read("copy/tree/sub/c.txt"));
  // A tree cannot be copied into itself.
  EXPECT_NE(0, Run(FO_COPY, "tree", "tree/sub", 0x294));
}

TEST_F(ShellFileOperationTest, CopyWildcardFilesOnlyIntoNewFolder) {
  // "flat" does not exist yet; the wildcard copy creates both levels and skips "sub".
  EXPECT_EQ(0, Run(FO_COPY, "tree/*.*", "flat/deeper", 0x294));
  EXPECT_EQ("A", dir_.Read("flat/deeper/a.txt"));
  EXPECT_EQ("N", dir_.Read("flat/deeper/noext"));
  EXPECT_FALSE(dir_.Exists("flat/deeper/sub"));
  // Existing files are replaced.
  dir_.Write("tree/a.txt", "A2");
  EXPECT_EQ(0, Run(FO_COPY, "tree/a.txt", "flat/deeper", 0x294));
  EXPECT_EQ("A2", dir_.Read("flat/deeper/a.txt"));
  // A single file to a new name.
  EXPECT_EQ(0, Run(FO_COPY, "tree/b.bak", "renamed", 0x294));
  EXPECT_EQ("B", dir_.Read("renamed"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Run(FO_COPY, "missing", "x", 0x294));
}

TEST_F(ShellFileOperationTest, DoubleNulListTakesSeveralSources) {
  // Two paths joined by NULs, plus one more NUL; c_str adds the terminator after it.
  std::u16string list = dir_.Wide("tree/a.txt") + u'\0' + dir_.Wide("tree/noext") + u'\0';
  list += u'\0';
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = 0x14;
  EXPECT_EQ(0, SHFileOperationW(&op));
  EXPECT_FALSE(dir_.Exists("tree/a.txt"));
  EXPECT_FALSE(dir_.Exists("tree/noext"));
  EXPECT_TRUE(dir_.Exists("tree/b.bak"));
}

}  // namespace
