/*
 * Checks the file enumerator's walk over a scratch folder: which entries a flat and a recursive
 * walk return, how a name pattern limits them, the order in which subdirectories are visited, and
 * that a linked directory is listed but not entered. The fixture's Walk calls Next() until it
 * yields an empty path and turns each result into a '/'-separated path relative to the folder, so
 * expectations can be short literals. WalkSet drops the order for tests that do not depend on it.
 */
#include "base/file_enumerator.h"

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"

namespace {

class FileEnumeratorTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.valid()); }

  // Every path the walk returns, relative to the test folder, with '/'.
  std::vector<std::string> Walk(bool recursive, int file_type, const std::u16string& pattern = u"") {
    file_util::FileEnumerator walk(FilePath(dir_.Wide()), recursive, file_type, pattern);
    std::vector<std::string> paths;
    std::u16string prefix = dir_.Wide() + u"\\";
    // Next() returns an empty path once the walk is done, which ends the loop.
    for (FilePath path = walk.Next(); !path.empty(); path = walk.Next()) {
      std::u16string text = path.ToWString();
      // Every result must start with the folder and a '\', so cutting prefix.size() units below
      // leaves just the relative part.
      EXPECT_EQ(0u, text.find(prefix));
      std::string relative;
      // Each unit is narrowed by a plain cast, so only ASCII names come through unchanged.
      for (char16_t c : text.substr(prefix.size())) relative += c == u'\\' ? '/' : static_cast<char>(c);
      paths.push_back(relative);
    }
    return paths;
  }
  std::set<std::string> WalkSet(bool recursive, int file_type, const std::u16string& pattern = u"") {
    std::vector<std::string> paths = Walk(recursive, file_type, pattern);
    return std::set<std::string>(paths.begin(), paths.end());
  }

  platform::ScopedTestFolder dir_;
};

const int kFiles = file_util::FileEnumerator::FILES;
const int kDirs = file_util::FileEnumerator::DIRECTORIES;

TEST_F(FileEnumeratorTest, FlatWalkSkipsDotAndOptionallyDotDot) {
  dir_.Write("a.txt", "");
  dir_.MakeDir("d");
  dir_.Write("d/inner", "");
  // d/inner is absent because a walk that is not recursive stays in the root, and "." is never
  // reported.
  EXPECT_EQ((std::set<std::string>{"a.txt", "d"}), WalkSet(false, kFiles | kDirs));
  EXPECT_EQ((std::set<std::string>{"d"}), WalkSet(false, kDirs));
  EXPECT_EQ((std::set<std::string>{"d", ".."}),
            WalkSet(false, kDirs | file_util::FileEnumerator::INCLUDE_DOT_DOT));
}

TEST_F(FileEnumeratorTest, PatternAppliesOnlyInTheRoot) {
  dir_.Write("a.txt", "");
  dir_.Write("b.log", "");
  // "dir.txt" matches "*.txt", so the walk enters it, and x.log inside is returned though it does
  // not match: the pattern filters only the root's entries. The directory itself is left out
  // because only files are asked for.
  dir_.MakeDir("dir.txt");
  dir_.Write("dir.txt/x.log", "");
  dir_.MakeDir("other");
  dir_.Write("other/y.txt", "");
  // "other" does not match the pattern, so the walk never goes below it.
  EXPECT_EQ((std::set<std::string>{"a.txt", "dir.txt/x.log"}), WalkSet(true, kFiles, u"*.txt"));
}

TEST_F(FileEnumeratorTest, FilesOnlyStillDescends) {
  dir_.Write("top", "");
  dir_.MakeDir("d1");
  dir_.MakeDir("d1/d2");
  dir_.Write("d1/d2/deep", "");
  // Asking only for files hides d1 and d1/d2, but the walk still goes through them to reach deep.
  EXPECT_EQ((std::set<std::string>{"top", "d1/d2/deep"}), WalkSet(true, kFiles));
}

TEST_F(FileEnumeratorTest, StarDotStarMatchesNamesWithoutADot) {
  dir_.Write("noext", "");
  dir_.Write("with.ext", "");
  EXPECT_EQ((std::set<std::string>{"noext", "with.ext"}), WalkSet(false, kFiles, u"*.*"));
}

TEST_F(FileEnumeratorTest, SubdirectoriesLastFoundFirst) {
  dir_.MakeDir("p");
  dir_.MakeDir("q");
  dir_.Write("p/pf", "");
  dir_.Write("q/qf", "");
  std::vector<std::string> order = Walk(true, kFiles | kDirs);
  ASSERT_EQ(4u, order.size());
  // Both directories come first (the root is finished first); then the
  // contents of the one found second.
  std::string second = order[1];
  // With p found before q the order is p, q, q/qf, p/pf; the test reads the names from order, so
  // it holds for either discovery order.
  EXPECT_EQ(second + "/" + second + "f", order[2]);
  EXPECT_EQ(order[0] + "/" + order[0] + "f", order[3]);
}

TEST_F(FileEnumeratorTest, LinkedDirectoryIsNotEntered) {
  dir_.MakeDir("real");
  dir_.Write("real/f", "");
  ASSERT_EQ(0, symlink(dir_.Native().c_str(), dir_.Native("real/loop").c_str()));
  // real/loop points back at the test folder; it is listed like any entry, yet nothing below it
  // appears, so the walk cannot loop forever.
  EXPECT_EQ((std::set<std::string>{"real", "real/f", "real/loop"}), WalkSet(true, kFiles | kDirs));
}

}  // namespace
