/*
 * Table tests for FilePath's string operations: each row pairs an input, and for two-argument
 * operations a second string, with the exact text expected. ExpectTable runs a one-argument
 * operation over a table; the operation is given as a capture-free lambda converted to a function
 * pointer. The ReplaceExtension and Append tables are looped over inline. The rows cover the root,
 * drive-letter and trailing-separator cases that the implementation handles branch by branch.
 */
#include "base/file_path.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Paths are written with one backslash per separator, as in the tables they
// come from.
struct UnaryCase {
  const char16_t* input;
  const char16_t* expected;
};

struct BinaryCase {
  const char16_t* first;
  const char16_t* second;
  const char16_t* expected;
};

// Runs `operation` on each case's input and compares with its expectation.
void ExpectTable(const std::vector<UnaryCase>& cases,
                 std::u16string (*operation)(const FilePath& path)) {
  for (const UnaryCase& c : cases) {
    // The input goes into the failure message so a failing row can be identified.
    EXPECT_EQ(c.expected, operation(FilePath(c.input))) << "input " << c.input;
  }
}

TEST(FilePathTest, DirName) {
  // The rows cover each DirName branch: no separator, a root after a drive, two leading
  // separators, trailing separators and mixed separators.
  ExpectTable(
      {
          {u"C:\\foo\\bar", u"C:\\foo"},
          {u"\\foo", u"\\"},
          {u"foo", u"."},
          {u"C:foo", u"C:"},
          {u"C:\\", u"C:\\"},
          {u"\\\\foo", u"\\\\"},
          {u"foo\\bar\\", u"foo"},
          {u"a/b\\c", u"a/b"},
      },
      [](const FilePath& path) { return path.DirName().ToWString(); });
}

TEST(FilePathTest, BaseName) {
  // Trailing separators are stripped before the name is taken, and a drive is dropped, so "C:" has
  // an empty name.
  ExpectTable(
      {
          {u"foo\\bar\\\\", u"bar"},
          {u"bar", u"bar"},
          {u"C:\\", u"\\"},
          {u"C:", u""},
          {u"C:\\foo\\bar\\", u"bar"},
          {u"a/b\\c", u"c"},
      },
      [](const FilePath& path) { return path.BaseName().ToWString(); });
}

TEST(FilePathTest, Extension) {
  ExpectTable(
      {
          {u"foo.tar.gz", u".gz"},
          {u"name.", u"."},
          {u".profile", u".profile"},
          {u"dir.d\\file", u""},
          {u".", u""},
          {u"..", u""},
      },
      [](const FilePath& path) { return path.Extension(); });
}

TEST(FilePathTest, RemoveExtension) {
  ExpectTable(
      {
          {u"dir.d\\file", u"dir.d\\file"},
          {u"a.b\\c.txt", u"a.b\\c"},
      },
      [](const FilePath& path) { return path.RemoveExtension().ToWString(); });
}

TEST(FilePathTest, ReplaceExtension) {
  // ".." and the empty path give an empty result, not a path with an extension.
  const BinaryCase cases[] = {
      {u"foo.txt", u"", u"foo"},
      {u"foo.txt", u".", u"foo"},
      {u"foo.txt", u"png", u"foo.png"},
      {u"foo.txt", u".png", u"foo.png"},
      {u"..", u"png", u""},
      {u"", u"png", u""},
  };
  for (const BinaryCase& c : cases) {
    EXPECT_EQ(c.expected, FilePath(c.first).ReplaceExtension(c.second).ToWString())
        << c.first << " with " << c.second;
  }
}

TEST(FilePathTest, Append) {
  // The last row shows there is no separator folding: a component that starts with a separator
  // keeps it behind the inserted one.
  const BinaryCase cases[] = {
      {u".", u"x", u"x"},      {u"C:", u"x", u"C:x"}, {u"C:\\", u"x", u"C:\\x"},
      {u"a\\", u"b", u"a\\b"}, {u"a\\", u"", u"a"},   {u"a", u"\\b", u"a\\\\b"},
  };
  for (const BinaryCase& c : cases) {
    EXPECT_EQ(c.expected, FilePath(c.first).Append(c.second).ToWString())
        << c.first << " plus " << c.second;
    FilePath result;
    // AppendTo must give the same text as Append for every row.
    FilePath(c.first).AppendTo(c.second, &result);
    EXPECT_EQ(c.expected, result.ToWString());
  }
  EXPECT_EQ(u"a\\cache", FilePath(u"a").AppendASCII("cache").ToWString());
}

TEST(FilePathTest, Equality) {
  EXPECT_TRUE(FilePath(u"C:\\Temp") == FilePath(u"c:\\Temp"));
  // Only the drive letter is compared without case; the rest must match exactly, and '/' does not
  // equal '\'.
  EXPECT_TRUE(FilePath(u"C:\\Temp") != FilePath(u"C:\\temp"));
  EXPECT_TRUE(FilePath(u"a/b") != FilePath(u"a\\b"));
}

TEST(FilePathTest, IsPathAbsolute) {
  // A single leading separator is not absolute by this test.
  EXPECT_FALSE(FilePath::IsPathAbsolute(u"\\Windows"));
  EXPECT_TRUE(FilePath::IsPathAbsolute(u"\\\\server"));
  EXPECT_TRUE(FilePath::IsPathAbsolute(u"C:\\x"));
  EXPECT_FALSE(FilePath::IsPathAbsolute(u"C:x"));
}

TEST(FilePathTest, StripTrailingSeparators) {
  // Three separators shrink to one, while two stay as a root.
  ExpectTable(
      {
          {u"\\", u"\\"},
          {u"C:\\", u"C:\\"},
          {u"\\\\", u"\\\\"},
          {u"\\\\\\", u"\\"},
          {u"foo\\\\", u"foo"},
          {u"a/", u"a"},
      },
      [](const FilePath& path) { return path.StripTrailingSeparators().ToWString(); });
}

}  // namespace
