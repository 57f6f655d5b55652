/*
 * Tests the wildcard matcher against a table of names and patterns, then runs real searches in a
 * temporary folder holding a file, a name without a dot, a subdirectory and a symbolic link to
 * that subdirectory. The fixture's Find helper runs FindFirstFileW, FindNextFileW and FindClose to
 * the end and gathers the names into a set, so the directory's own order does not matter. It also
 * records each entry's attributes in a map that the tests read afterwards. A failed search returns
 * an empty set and hands back the last error.
 */
#include "platform/storage/file_find.h"

#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"

namespace {

// Notable rows: "foo" matches "foo.*" through the trailing ".*" rule while "foobar" does not,
// "abc" fails "a*b" because the pattern must cover the whole name, and an empty name still matches
// "*".
TEST(WildcardTest, PlatformRules) {
  struct {
    const char16_t* name;
    const char16_t* pattern;
    bool matches;
  } cases[] = {
      {u"a.txt", u"*", true},        {u"noext", u"*.*", true},     {u"a.b.c", u"*.*", true},
      {u"a.txt", u"*.txt", true},    {u"a.TXT", u"*.txt", true},   {u"a.txt", u"*.png", false},
      {u"ab", u"a?", true},          {u"a", u"a?", false},         {u"abc", u"a*c", true},
      {u"foo", u"foo.*", true},      {u"foo.bak", u"foo.*", true}, {u"foobar", u"foo.*", false},
      {u"x.BAK", u"*.bak", true},    {u"", u"*", true},            {u"abc", u"a*b", false},
  };
  for (const auto& c : cases) {
    // The row index, found by pointer difference, shows which case failed.
    EXPECT_EQ(c.matches, platform::MatchesWildcard(c.name, c.pattern))
        << "pattern index " << (&c - cases);
  }
  EXPECT_TRUE(platform::HasWildcard(u"a*"));
  EXPECT_FALSE(platform::HasWildcard(u"abc"));
}

class FileFindTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    dir_.Write("a.txt", "1");
    dir_.Write("noext", "22");
    dir_.MakeDir("sub");
    // The link points at the subdirectory by its native path, so its attributes can be compared
    // with those of "sub".
    ASSERT_EQ(0, symlink(dir_.Native("sub").c_str(), dir_.Native("link").c_str()));
  }

  // Every entry a search returns, by name, with its attributes.
  std::set<std::u16string> Find(const std::u16string& pattern, DWORD* error = nullptr) {
    std::set<std::u16string> names;
    WIN32_FIND_DATAW data;
    // A failed start gives no handle to close, so the error is copied out and the empty set
    // returned at once.
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
      if (error) *error = GetLastError();
      return names;
    }
    // The first entry is already in data, hence a do-while rather than a loop that calls
    // FindNextFileW first.
    do {
      std::u16string name = data.cFileName;
      attributes_[name] = data.dwFileAttributes;
      names.insert(name);
    } while (FindNextFileW(find, &data));
    // The loop stops on any FALSE from FindNextFileW; this check tells a normal end from a
    // failure.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  platform::ScopedTestFolder dir_;
  std::map<std::u16string, DWORD> attributes_;
};

TEST_F(FileFindTest, StarListsEverythingWithDots) {
  // The dot entries are listed alongside the real names.
  EXPECT_EQ((std::set<std::u16string>{u".", u"..", u"a.txt", u"noext", u"sub", u"link"}),
            Find(dir_.Wide() + u"\\*"));
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, attributes_[u"sub"]);
  // A plain file reports FILE_ATTRIBUTE_NORMAL and no other bit.
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, attributes_[u"a.txt"]);
  // A link to a directory is not reported as a directory.
  EXPECT_EQ(0u, attributes_[u"link"] & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_NE(0u, attributes_[u"link"] & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST_F(FileFindTest, PatternsAndExactNames) {
  EXPECT_EQ((std::set<std::u16string>{u"a.txt"}), Find(dir_.Wide() + u"\\*.txt"));
  // A forward slash works as the separator, and a name without wildcards finds only that entry.
  EXPECT_EQ((std::set<std::u16string>{u"noext"}), Find(dir_.Wide() + u"/noext"));
  // Six entries: "*.*" matches every name, with or without a dot, including "." and "..".
  EXPECT_EQ(6u, Find(dir_.Wide() + u"\\*.*").size());

  DWORD error = 0;
  EXPECT_TRUE(Find(dir_.Wide() + u"\\*.png", &error).empty());
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), error);
  // A folder that does not exist gives ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
  EXPECT_TRUE(Find(dir_.Wide() + u"\\missing\\*", &error).empty());
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), error);
}

TEST_F(FileFindTest, StarInARealNameIsTakenLiterally) {
  dir_.Write("star*", "x");
  // No other entry begins with "star", so the search yields exactly this one name.
  EXPECT_EQ((std::set<std::u16string>{u"star*"}), Find(dir_.Wide() + u"\\star*"));
  // A value that no FindFirstFileW call returned is refused.
  EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x4444)));
}

}  // namespace
