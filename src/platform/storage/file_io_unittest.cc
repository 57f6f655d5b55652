/*
 * Tests the file handle calls against a temporary folder: path mapping, each creation disposition
 * and the last error it leaves, the refusal of directories, reading, writing, seeking and sizes
 * including the 64-bit halves, access checks, sharing between two live handles, and file times.
 * The fixture's helpers build paths inside the folder and read or write files directly, so results
 * can be checked without the handle API. File times are checked through GetFileTime and again
 * through stat.
 */
#include "platform/storage/file_io.h"

#include <sys/stat.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"

namespace {

class FileIoTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.valid()); }

  // Each open goes through CreateFileW with a wide path inside the folder, no security attributes
  // and no template.
  HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(dir_.Wide(name).c_str(), access, share, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // True only when WriteFile succeeds and reports the whole text written.
  bool WriteText(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
  }
  std::string Read(const std::string& name) { return dir_.Read(name); }
  void Write(const std::string& name, const std::string& text) { dir_.Write(name, text); }

  platform::ScopedTestFolder dir_;
};

// Both separators become '/' and UTF-16 becomes UTF-8, while a drive letter, an empty name or an
// unpaired surrogate is refused.
TEST(FileNameMappingTest, MapsPlatformPathsToLinuxPaths) {
  struct {
    const char16_t* wide;
    bool ok;
    const char* native;
  } cases[] = {
      {u"\\foo\\bar", true, "/foo/bar"},
      {u"/foo/bar", true, "/foo/bar"},
      {u"\\foo/bar\\baz.txt", true, "/foo/bar/baz.txt"},
      {u".\\debug.log", true, "./debug.log"},
      {u"\\\u4e2d\u6587", true, "/\xe4\xb8\xad\xe6\x96\x87"},
      {u"C:\\x", false, ""},
      {u"", false, ""},
      {u"\\a\xd800", false, ""},
  };
  for (const auto& c : cases) {
    std::string native;
    // The native string in the message identifies the failing row.
    EXPECT_EQ(c.ok, platform::NativePath(c.wide, &native)) << c.native;
    if (c.ok) {
      EXPECT_EQ(c.native, native);
    }
  }
  // The reverse mapping turns slashes into backslashes.
  EXPECT_EQ(u"\\tmp\\x", platform::PlatformPath("/tmp/x"));
}

TEST_F(FileIoTest, DispositionsCreateOpenAndTruncate) {
  // CREATE_NEW refuses an existing file.
  HANDLE file = Open("a", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_TRUE(WriteText(file, "hello"));
  CloseHandle(file);
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open("a", GENERIC_WRITE, 0, CREATE_NEW));
  // The refusal leaves ERROR_FILE_EXISTS, and the existing content stays.
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());

  // OPEN_ALWAYS keeps the content and reports that the file existed.
  file = Open("a", GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  CloseHandle(file);
  EXPECT_EQ("hello", Read("a"));
  // "b" did not exist, so OPEN_ALWAYS creates it and leaves ERROR_SUCCESS.
  file = Open("b", GENERIC_WRITE, 0, OPEN_ALWAYS);
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  CloseHandle(file);

  // CREATE_ALWAYS and TRUNCATE_EXISTING empty the file.
  file = Open("a", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_TRUE(WriteText(file, "xy"));
  CloseHandle(file);
  // "xy" replaces all of "hello", which shows that CREATE_ALWAYS truncated the file.
  EXPECT_EQ("xy", Read("a"));
  file = Open("a", GENERIC_WRITE, 0, TRUNCATE_EXISTING);
  CloseHandle(file);
  // Opening with TRUNCATE_EXISTING alone, without writing, empties the file.
  EXPECT_EQ("", Read("a"));

  // OPEN_EXISTING and TRUNCATE_EXISTING need the file; a missing folder is a missing path.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open("missing", GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  // The parent "nodir" is missing, so the error is ERROR_PATH_NOT_FOUND even though CREATE_ALWAYS
  // would create a missing file.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open("nodir/x", GENERIC_WRITE, 0, CREATE_ALWAYS));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
  // TRUNCATE_EXISTING never creates a missing file.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open("missing", GENERIC_WRITE, 0, TRUNCATE_EXISTING));
}

TEST_F(FileIoTest, DirectoryCannotBeOpenedAsFile) {
  ASSERT_EQ(0, mkdir(dir_.Native("d").c_str(), 0755));
  // A read-only open of a directory succeeds in Linux; the status check after it turns that into
  // ERROR_ACCESS_DENIED.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open("d", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

TEST_F(FileIoTest, ReadWriteSeekSizeAndEnd) {
  HANDLE file = Open("f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_TRUE(WriteText(file, "0123456789"));
  EXPECT_EQ(10u, GetFileSize(file, nullptr));

  // Ten bytes were written, and the pointer moves back to 2.
  EXPECT_EQ(2u, SetFilePointer(file, 2, nullptr, FILE_BEGIN));
  char buf[16] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, buf, 3, &read, nullptr));
  EXPECT_EQ(3u, read);
  EXPECT_EQ("234", std::string(buf, 3));
  // After reading three bytes from position 2 the pointer is 5, and two more give 7.
  EXPECT_EQ(7u, SetFilePointer(file, 2, nullptr, FILE_CURRENT));
  // Ten bytes minus two.
  EXPECT_EQ(8u, SetFilePointer(file, -2, nullptr, FILE_END));

  // Reading past the end gives what there is; at the end, nothing.
  EXPECT_TRUE(ReadFile(file, buf, 16, &read, nullptr));
  // From position 8 only "89" remains.
  EXPECT_EQ(2u, read);
  EXPECT_TRUE(ReadFile(file, buf, 16, &read, nullptr));
  EXPECT_EQ(0u, read);

  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file, -1, nullptr, FILE_BEGIN));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());

  // A 64-bit position through the high half.
  LONG high = 1;
  // High 1 with low 5 is position 4294967301, past the end of a ten-byte file; the call returns
  // the low half and stores 1 back.
  EXPECT_EQ(5u, SetFilePointer(file, 5, &high, FILE_BEGIN));
  EXPECT_EQ(1, high);
  high = 0;
  // High 0 brings the pointer back to 4, and SetEndOfFile then cuts the file there.
  EXPECT_EQ(4u, SetFilePointer(file, 4, &high, FILE_BEGIN));
  EXPECT_TRUE(SetEndOfFile(file));
  // size_high starts at 7 so the check proves that GetFileSize overwrites it.
  DWORD size_high = 7;
  EXPECT_EQ(4u, GetFileSize(file, &size_high));
  EXPECT_EQ(0u, size_high);
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));
  // Only the first four bytes remain after the cut.
  EXPECT_EQ("0123", Read("f"));
}

TEST_F(FileIoTest, AccessIsChecked) {
  Write("f", "abc");
  HANDLE file = Open("f", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // The handle was opened for reading only, so writing, setting the end and setting times are
  // refused whatever the sharing mode.
  EXPECT_FALSE(WriteText(file, "x"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_FALSE(SetEndOfFile(file));
  FILETIME t = {1, 1};
  EXPECT_FALSE(SetFileTime(file, nullptr, &t, &t));
  CloseHandle(file);

  char buf[4];
  DWORD read = 0;
  // A value never returned as a handle fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x7777), buf, 1, &read, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(FileIoTest, SharingModesBetweenOpenHandles) {
  const DWORD kRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
  Write("f", "");
  // Each row opens the file twice; both handles are closed before the next row, so the rows are
  // independent. In the last row the reader asks for reading, which the writer shares, and itself
  // shares writing, which the writer uses, so both directions hold. In the fifth row the first
  // open shares nothing.
  struct {
    DWORD first_access, first_share, second_access, second_share;
    bool second_opens;
  } cases[] = {
      // The log's way: writers that share reading and writing coexist.
      {GENERIC_WRITE, kRW, GENERIC_WRITE, kRW, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, kRW, false},
      {GENERIC_WRITE, kRW, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_READ, 0, GENERIC_READ, kRW, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, kRW, true},
  };
  for (const auto& c : cases) {
    HANDLE first = Open("f", c.first_access, c.first_share, OPEN_EXISTING);
    ASSERT_NE(INVALID_HANDLE_VALUE, first);
    HANDLE second = Open("f", c.second_access, c.second_share, OPEN_EXISTING);
    EXPECT_EQ(c.second_opens, second != INVALID_HANDLE_VALUE)
        << c.first_access << "/" << c.first_share << " then " << c.second_access << "/"
        << c.second_share;
    if (second != INVALID_HANDLE_VALUE) {
      CloseHandle(second);
    } else {
      // A refused second open leaves ERROR_SHARING_VIOLATION.
      EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    }
    CloseHandle(first);
  }
  // Once the handle is closed the file opens again.
  HANDLE only = Open("f", GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(INVALID_HANDLE_VALUE, only);
  CloseHandle(only);
  only = Open("f", GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_NE(INVALID_HANDLE_VALUE, only);
  CloseHandle(only);
}

TEST_F(FileIoTest, FileTimesRoundTrip) {
  HANDLE file = Open("t", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // 2010-01-02 03:04:05.5 UTC.
  FILETIME when = platform::FileTimeFromUnix(1262401445, 500000000);
  // Access and modification times are set to one instant, with creation passed as null.
  EXPECT_TRUE(SetFileTime(file, nullptr, &when, &when));
  FILETIME creation, access, write;
  EXPECT_TRUE(GetFileTime(file, &creation, &access, &write));
  // GetFileTime returns the exact 100 ns value that was set.
  EXPECT_EQ(when.dwLowDateTime, write.dwLowDateTime);
  EXPECT_EQ(when.dwHighDateTime, write.dwHighDateTime);
  EXPECT_EQ(when.dwLowDateTime, access.dwLowDateTime);
  CloseHandle(file);
  struct stat st;
  ASSERT_EQ(0, stat(dir_.Native("t").c_str(), &st));
  // stat confirms that the modification time reached the file system, with the half second intact
  // in nanoseconds.
  EXPECT_EQ(1262401445, st.st_mtim.tv_sec);
  EXPECT_EQ(500000000, st.st_mtim.tv_nsec);
}

TEST(FileTimeTest, ConvertsAroundTheUnixEpoch) {
  FILETIME epoch = platform::FileTimeFromUnix(0, 0);
  // The Unix epoch is 116444736000000000 units of 100 ns after 1601.
  EXPECT_EQ(116444736000000000ULL,
            (static_cast<uint64_t>(epoch.dwHighDateTime) << 32) | epoch.dwLowDateTime);
  int64_t sec, nsec;
  // Negative seconds with a positive nanosecond part survive the round trip unchanged.
  platform::UnixFromFileTime(platform::FileTimeFromUnix(-2, 300), &sec, &nsec);
  EXPECT_EQ(-2, sec);
  EXPECT_EQ(300, nsec);
}

}  // namespace
