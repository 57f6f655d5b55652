/*
 * Tests RegKey's choice between opening and creating, inside the fixture's registry folder. A
 * read-only holder on a missing key stays empty; a write holder creates the key, and its value
 * reads back.
 */
#include "base/registry.h"

#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/last_error.h"
#include "testing/registry_folder_test.h"

namespace {

std::u16string TestKey(const char* name) {
  // The process id keeps separate test runs apart.
  std::string path = "Software\\WuzoRegKeyTest\\" + std::to_string(getpid()) + "\\" + name;
  // Widened unit by unit, since the path is plain ASCII.
  return std::u16string(path.begin(), path.end());
}

class RegKeyTest : public wuzo_testing::RegistryFolderTest {};

TEST_F(RegKeyTest, ReadAccessOnlyOpensWriteAccessCreates) {
  std::u16string path = TestKey("switch");
  {
    // The key is missing, so a read access only opens it, and that fails.
    RegKey read_only(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ);
    EXPECT_FALSE(read_only.Valid());
    // A failed open leaves nothing to write to.
    EXPECT_FALSE(read_only.WriteValueDW(u"Value", 1));
  }
  {
    RegKey writer(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WRITE);
    ASSERT_TRUE(writer.Valid());
    EXPECT_TRUE(writer.WriteValueDW(u"Value", 1));
    const char16_t text[] = u"on";
    EXPECT_TRUE(writer.WriteValue(u"Text", text, sizeof(text), REG_SZ));
  }
  RegKey reader(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ);
  ASSERT_TRUE(reader.Valid());
  DWORD value = 0, size = sizeof(value);
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(reader.Handle(), u"Value", nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(&value), &size));
  EXPECT_EQ(1u, value);
  reader.Close();
  EXPECT_FALSE(reader.Valid());

  // A null root leaves the holder empty before any registry call.
  RegKey none(nullptr, path.c_str(), KEY_WRITE);
  EXPECT_FALSE(none.Valid());
}

}  // namespace
