/*
 * Tests ImageTypeOf's exact-case table and checks CacheFilePathForUrl against a path computed
 * separately from the URL's MD5. It also checks IsFetchableMediaUrl case by case, and round-trips
 * files through WriteBytesToFile and ReadFileBytes. The cache tests run after LogIn.
 */
#include "msg/media/media_file.h"

#include <string>
#include <vector>

#include "base/md5.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "msg/msg_test_support.h"
#include "platform/storage/file_test_support.h"

namespace {

// Mixed case ("a.Jpg"), ".jpeg" and a trailing ".txt" all give 0, because only an exact final
// extension counts.
TEST(MediaFileTest, ImageTypeGoesByTheExactExtension) {
  struct Case {
    const char16_t* path;
    int32_t type;
  } cases[] = {
      {u"a.gif", 1}, {u"a.GIF", 1}, {u"a.jpg", 2}, {u"\\x\\a.JPG", 2},
      {u"a.png", 3}, {u"a.PNG", 3}, {u"a.Jpg", 0}, {u"a.jpeg", 0},
      {u"a.bmp", 0}, {u"jpg", 0},   {u"", 0},      {u"a.gif.txt", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, ImageTypeOf(c.path)) << WideToUTF8(c.path);
}

class CacheFileTest : public msg_testing::LoggedInPhoneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LogIn(msg_testing::Owner())); }
};

TEST_F(CacheFileTest, NamesComeFromTheUrlsDigestInsideTheCacheFolder) {
  const std::u16string cache =
      Profile::GetInstance()->GetDataDir().Append(u"cache").ToWString() + u"\\";
  struct Case {
    const char16_t* url;
    const char16_t* extension;  // null: not fetched at all
  } cases[] = {
      {u"http://h/a/p.jpg", u".jpg"},
      {u"HTTPS://h/a/clip.AMR?x=1#y", u".amr"},
      {u"http://h/a/noextension", u""},
      {u"http://h/a/..\\..\\profile.db", u".db"},
      {u"http://h/a/../../profile.db", u".db"},
      {u"http://h/a/..", u""},
      {u"http://h/a/", u""},
      {u"http://h/a/x.j/pg", u""},
      {u"http://h/a/x.toolong", u""},
      {u"http://h/a/x.p\u00e9g", u""},
      {u"file:///etc/passwd", nullptr},
      {u"ftp://h/a.jpg", nullptr},
      {u"../../profile.db", nullptr},
      {u"http:///a.jpg", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.url));
    const std::u16string path = CacheFilePathForUrl(c.url);
    // A null extension means both results are refused: no fetch and an empty path.
    EXPECT_EQ(c.extension != nullptr, IsFetchableMediaUrl(c.url));
    if (!c.extension) {
      EXPECT_EQ(u"", path);
      continue;
    }
    const std::string utf8 = WideToUTF8(c.url);
    base::MD5Digest digest;
    base::MD5Sum(utf8.data(), utf8.size(), &digest);
    // The expected name is rebuilt here from the URL's own digest, not taken from the code under
    // test.
    EXPECT_EQ(cache + UTF8ToWide(base::MD5DigestToBase16(digest)) + c.extension, path);
  }
}

TEST_F(CacheFileTest, WritesWholeFilesAndMakesTheFolder) {
  const std::u16string path = CacheFilePathForUrl(u"http://h/p.png");
  // An empty write is refused and creates no file, so the read below fails.
  EXPECT_FALSE(WriteBytesToFile(path, {}));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadFileBytes(path, &bytes));
  // Zero and 255 check that the bytes pass through unchanged.
  const std::vector<uint8_t> written = {1, 2, 3, 0, 255};
  ASSERT_TRUE(WriteBytesToFile(path, written));
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  EXPECT_EQ(written, bytes);
  // Replaced whole, with no temporary file left beside it.
  ASSERT_TRUE(WriteBytesToFile(path, {9}));
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  EXPECT_EQ(std::vector<uint8_t>{9}, bytes);
  // The rename left no ".part" file behind.
  EXPECT_FALSE(ReadFileBytes(path + u".part", &bytes));
}

}  // namespace
