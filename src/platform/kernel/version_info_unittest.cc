/*
 * Tests reading version blocks: the running module's own block, one registered for another file,
 * and hand-made malformed bytes. The fixture copies the module's block once per test, and the
 * queries then run against that copy. Expected values such as the "080404b0" table and product
 * version 1.0.1 describe the block built into the test program.
 */
#include "platform/kernel/version_info.h"

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"

namespace {

std::u16string ModulePath() {
  WCHAR path[MAX_PATH];
  // GetModuleFileNameW returns the number of characters written, so the string is built from
  // exactly that many.
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::u16string(path, length);
}

class VersionInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    // Starting the handle at 1 shows that the size query writes 0 to it.
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeW(ModulePath().c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(ModulePath().c_str(), 0, size, block_.data()));
  }

  // The text value at `path`, or "<none>".
  std::u16string Text(const char16_t* path) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block_.data(), path, &value, &length))
      return u"<none>";
    const char16_t* text = static_cast<const char16_t*>(value);
    EXPECT_EQ(text[length - 1], 0);  // the length counts the terminator
    // The terminator is dropped, so the string holds only the text.
    return std::u16string(text, length - 1);
  }

  std::vector<BYTE> block_;
};

TEST_F(VersionInfoTest, TranslationNamesTheStringTable) {
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block_.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD pair[2];
  std::memcpy(pair, value, 4);
  // The translation's language and code page, 0x0804 and 1200, are the ones that form the table
  // key "080404b0" used by StringValues.
  EXPECT_EQ(pair[0], 0x0804);
  EXPECT_EQ(pair[1], 1200);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0804);
}

TEST_F(VersionInfoTest, StringValues) {
  EXPECT_EQ(Text(u"\\StringFileInfo\\080404b0\\ProductVersion"), u"1.0.1");
  EXPECT_EQ(Text(u"\\StringFileInfo\\080404b0\\FileVersion"), u"1.01");
  // Key lookup ignores case, both in names and in the hex digits of the table key.
  EXPECT_EQ(Text(u"\\stringfileinfo\\080404B0\\productversion"), u"1.0.1");
  // The same string is missing under another language's table.
  EXPECT_EQ(Text(u"\\StringFileInfo\\040904b0\\ProductVersion"), u"<none>");
  EXPECT_EQ(Text(u"\\StringFileInfo\\080404b0\\CompanyName"), u"<none>");
  // A path that continues past a string entry finds nothing.
  EXPECT_EQ(Text(u"\\StringFileInfo\\080404b0\\ProductVersion\\More"), u"<none>");
}

TEST_F(VersionInfoTest, RootGivesTheFixedPart) {
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block_.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof(fixed));
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0x00010000u);
}

TEST_F(VersionInfoTest, AShortCopyIsCut) {
  std::vector<BYTE> part(16, 0xAB);
  // With a buffer of 8 bytes, only the first 8 bytes of the block are copied and the call still
  // succeeds.
  ASSERT_TRUE(GetFileVersionInfoW(ModulePath().c_str(), 0, 8, part.data()));
  EXPECT_EQ(std::memcmp(part.data(), block_.data(), 8), 0);
  // The 0xAB sentinel at byte 8 proves that nothing was written past the given size.
  EXPECT_EQ(part[8], 0xAB);
}

TEST(VersionInfoFileTest, OtherFilesHaveNoBlock) {
  std::u16string module = ModulePath();
  // The folder that holds the module exists but has no block, which sets a different error from a
  // missing file.
  std::u16string folder = module.substr(0, module.rfind(u'\\'));
  struct Case {
    std::u16string path;
    DWORD error;
  } cases[] = {
      {folder, ERROR_RESOURCE_DATA_NOT_FOUND},
      {folder + u"\\no such file", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DWORD handle = 1;
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(c.path.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), c.error);
    // The handle is zeroed even when the size query fails.
    EXPECT_EQ(handle, 0u);
    BYTE data[4];
    EXPECT_FALSE(GetFileVersionInfoW(c.path.c_str(), 0, sizeof(data), data));
  }
}

TEST(VersionInfoFileTest, ARegisteredBlockServesTheFileAndItsLinks) {
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  std::string dir = folder.Native();
  std::string file = dir + "/tool";
  std::string link = dir + "/link";
  FILE* created = fopen(file.c_str(), "w");
  ASSERT_NE(created, nullptr);
  fclose(created);
  // The block is registered under the real file's path and then read through a symlink, so lookup
  // has to follow the link.
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);

  // The translation names 0x0409/1200, but each table is keyed by its own code page: 1252 gives
  // "040904e4".
  platform::RegisterVersionBlock(file, 0x0409, 1200,
                                 {{0x0409, 1252, {{u"ProductVersion", u"2.5.0"}}},
                                  {0x0804, 1200, {{u"FileVersion", u"2.5.0.17"}}}});
  std::u16string path = platform::PlatformPath(link);
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  WORD pair[2];
  std::memcpy(pair, value, 4);
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 1200);
  ASSERT_TRUE(
      VerQueryValueW(block.data(), u"\\StringFileInfo\\040904e4\\ProductVersion", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value), length - 1), u"2.5.0");
  ASSERT_TRUE(
      VerQueryValueW(block.data(), u"\\StringFileInfo\\080404b0\\FileVersion", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value), length - 1), u"2.5.0.17");
  // No table is made from the translation's pair, so "040904b0" does not exist.
  EXPECT_FALSE(
      VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
}

TEST(VersionInfoFileTest, MalformedBlocksAreRefused) {
  // Non-zero starting values show that a refused query clears both outputs.
  LPVOID value = reinterpret_cast<LPVOID>(1);
  UINT length = 7;
  // A total length that runs past the key.
  const WORD truncated[] = {8, 0, 0, u'V', u'S'};
  EXPECT_FALSE(VerQueryValueW(truncated, u"\\", &value, &length));
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(length, 0u);
}

}  // namespace
