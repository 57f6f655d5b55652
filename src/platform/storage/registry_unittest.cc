#include "platform/storage/registry.h"

#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/last_error.h"
#include "testing/child_process.h"
#include "testing/registry_folder_test.h"

namespace {

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string TestKey(const char* name) {
  return Widen("Software\\WuzoTest\\" + std::to_string(getpid()) + "\\" + name);
}

class RegistryTest : public wuzo_testing::RegistryFolderTest {};

DWORD ReadDword(HKEY key, const char16_t* name, LONG* result) {
  DWORD value = 0, type = 0, size = sizeof(value);
  *result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (*result == ERROR_SUCCESS && (type != REG_DWORD || size != 4)) *result = ERROR_INVALID_DATA;
  return value;
}

TEST_F(RegistryTest, CreateOpensAnExistingKeyAndValuesPersist) {
  std::u16string path = TestKey("persist");
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &key, &disposition));
  EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
  DWORD value = 0x12345678;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Switch", 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&value), 4));
  const char16_t text[] = u"\u4e2d\u6587 text";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Name", 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text), sizeof(text)));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));

  HKEY again = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &again, &disposition));
  EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
  RegCloseKey(again);

  // Names compare without regard to case; a parent key exists on the way.
  std::u16string upper = path;
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
  HKEY read = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, upper.c_str(), 0, KEY_READ, &read));
  LONG result;
  EXPECT_EQ(0x12345678u, ReadDword(read, u"SWITCH", &result));
  EXPECT_EQ(ERROR_SUCCESS, result);
  char16_t buffer[4];
  DWORD size = sizeof(buffer), type = 0;
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(read, u"Name", nullptr, &type,
                                              reinterpret_cast<BYTE*>(buffer), &size));
  EXPECT_EQ(sizeof(text), size);
  char16_t full[16];
  size = sizeof(full);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(read, u"Name", nullptr, &type,
                                            reinterpret_cast<BYTE*>(full), &size));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(std::u16string(text), std::u16string(full));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(read, u"Missing", nullptr, nullptr, nullptr,
                                                   nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(read, u"Switch"));
  ReadDword(read, u"Switch", &result);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, result);
  RegCloseKey(read);

  HKEY parent = nullptr;
  std::u16string parent_path = path.substr(0, path.rfind(u'\\'));
  EXPECT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent_path.c_str(), 0, KEY_READ, &parent));
  RegCloseKey(parent);
}

TEST_F(RegistryTest, OpeningAMissingKeyFails) {
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, TestKey("never").c_str(), 0, KEY_READ, &key));
  EXPECT_EQ(nullptr, key);
  EXPECT_EQ(ERROR_INVALID_HANDLE,
            RegSetValueExW(reinterpret_cast<HKEY>(0x999), u"x", 0, REG_DWORD, nullptr, 0));
}

// argv[1]: the key path. Writes 77 as "FromChild".
WUZO_CHILD_MAIN(registry_writer) {
  if (argc < 2) return 10;
  std::u16string path = Widen(argv[1]);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return 11;
  }
  DWORD value = 77;
  LONG result = RegSetValueExW(key, u"FromChild", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? 0 : 12;
}

TEST_F(RegistryTest, AnotherProcessOfTheProgramFolderSeesTheSameStore) {
  std::u16string path = TestKey("shared");
  ASSERT_EQ(0, wuzo_testing::RunChild("registry_writer", {std::string(path.begin(), path.end())},
                                      {{"WUZO_PROGRAM_DIR", program_folder()}}));
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key));
  LONG result;
  EXPECT_EQ(77u, ReadDword(key, u"FromChild", &result));
  RegCloseKey(key);
}

TEST_F(RegistryTest, EachTestHasAStoreOfItsOwn) {
  // Keys written by earlier tests or runs are not seen.
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key));
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, TestKey("own").c_str(), 0, nullptr,
                                           0, KEY_WRITE, nullptr, &key, nullptr));
  RegCloseKey(key);
  EXPECT_EQ(0, access((program_folder() + "/device/registry.txt").c_str(), F_OK));
}

}  // namespace
