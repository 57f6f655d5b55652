/*
 * Checks PathService against the platform's own answers for the executable, module and temp paths.
 * It also covers caching, provider order, the DIR_CURRENT shortcut and keys no provider answers,
 * mostly by registering small providers in each test.
 */
#include "base/path_service.h"

#include <string>

#include "base/at_exit.h"
#include "base/base_paths.h"
#include "base/file_path.h"
#include "base/file_util.h"
#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "platform/kernel/module.h"
#include "testing/child_process.h"

namespace {

// Each test gets a fresh path service: the exit manager deletes its state.
class PathServiceTest : public testing::Test {
 protected:
  base::AtExitManager exit_manager_;
};

int g_provider_calls = 0;

// Declines every key, so each lookup falls through to the providers after it while the calls are
// counted.
bool CountingProvider(int, FilePath*) {
  ++g_provider_calls;
  return false;
}

bool TempProvider(int key, FilePath* path) {
  // Because it also answers DIR_CURRENT, CurrentDirectoryBypassesProviders can show that Get never
  // asks it for that key.
  if (key != base::DIR_TEMP && key != base::DIR_CURRENT) return false;
  *path = FilePath(u"\\custom\\temp");
  return true;
}

// Claims key 2001 but writes no path, which Get treats as unknown.
bool EmptyAnswerProvider(int key, FilePath*) { return key == 2001; }

TEST_F(PathServiceTest, ExecutableAndItsDirectory) {
  WCHAR module[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  FilePath exe(std::u16string(module, length));
  FilePath path;
  ASSERT_TRUE(PathService::Get(base::FILE_EXE, &path));
  EXPECT_EQ(exe, path);
  ASSERT_TRUE(PathService::Get(base::FILE_MODULE, &path));
  EXPECT_EQ(exe, path);
  ASSERT_TRUE(PathService::Get(base::DIR_EXE, &path));
  EXPECT_EQ(exe.DirName(), path);
  ASSERT_TRUE(PathService::Get(base::DIR_MODULE, &path));
  EXPECT_EQ(exe.DirName(), path);
  FilePath temp;
  ASSERT_TRUE(file_util::GetTempDirectory(&temp));
  ASSERT_TRUE(PathService::Get(base::DIR_TEMP, &path));
  EXPECT_EQ(temp, path);
}

TEST_F(PathServiceTest, SecondLookupComesFromTheCache) {
  PathService::RegisterProvider(CountingProvider, 2000, 2005);
  g_provider_calls = 0;
  FilePath first, second;
  ASSERT_TRUE(PathService::Get(base::DIR_EXE, &first));
  // CountingProvider heads the chain, so the first, uncached lookup asks it before the foundation
  // providers answer.
  int calls = g_provider_calls;
  EXPECT_GE(calls, 1);
  ASSERT_TRUE(PathService::Get(base::DIR_EXE, &second));
  // The second lookup comes from the cache, so no provider runs.
  EXPECT_EQ(calls, g_provider_calls);
  EXPECT_EQ(first, second);
}

TEST_F(PathServiceTest, UnknownKeyLeavesThePathAlone) {
  FilePath path(u"untouched");
  EXPECT_FALSE(PathService::Get(7, &path));
  EXPECT_EQ(FilePath(u"untouched"), path);
  // A provider that claims a key but gives no path answers nothing.
  PathService::RegisterProvider(EmptyAnswerProvider, 2000, 2005);
  EXPECT_FALSE(PathService::Get(2001, &path));
  EXPECT_EQ(FilePath(u"untouched"), path);
}

TEST_F(PathServiceTest, CurrentDirectoryBypassesProviders) {
  PathService::RegisterProvider(TempProvider, 1, 5);
  PathService::RegisterProvider(CountingProvider, 1, 5);
  g_provider_calls = 0;
  FilePath current, expected;
  ASSERT_TRUE(PathService::Get(base::DIR_CURRENT, &current));
  ASSERT_TRUE(file_util::GetCurrentDirectory(&expected));
  EXPECT_EQ(expected, current);
  // Both registered providers sit at the head and would answer or be counted if asked.
  EXPECT_EQ(0, g_provider_calls);
}

TEST_F(PathServiceTest, LaterProviderWinsUnlessCached) {
  PathService::RegisterProvider(TempProvider, 1, 5);
  FilePath path;
  // In the fresh state TempProvider sits ahead of the foundation providers, so its fixed path
  // wins.
  ASSERT_TRUE(PathService::Get(base::DIR_TEMP, &path));
  EXPECT_EQ(FilePath(u"\\custom\\temp"), path);
}

TEST_F(PathServiceTest, CachedKeyIsNotOverridden) {
  FilePath before, after;
  ASSERT_TRUE(PathService::Get(base::DIR_TEMP, &before));
  PathService::RegisterProvider(TempProvider, 1, 5);
  // DIR_TEMP was cached before registering, so the new provider is never asked.
  ASSERT_TRUE(PathService::Get(base::DIR_TEMP, &after));
  EXPECT_EQ(before, after);
}

WUZO_CHILD_MAIN(print_dir_exe) {
  base::AtExitManager exit_manager;
  FilePath path;
  // Exit status 2 means the lookup failed, 1 means a path different from the first argument, and 0
  // means a match.
  if (!PathService::Get(base::DIR_EXE, &path)) return 2;
  return WideToUTF8(path.ToWString()) == argv[1] ? 0 : 1;
}

TEST_F(PathServiceTest, DirectoryOfAProgramUnderProgramFiles) {
  // Passes only when the child's DIR_EXE, converted to UTF-8, equals the argument it was given.
  EXPECT_EQ(0, wuzo_testing::RunChild("print_dir_exe", {"\\Program Files\\app"},
                                      {{"WUZO_PROGRAM_DIR", "/Program Files/app"}}));
}

}  // namespace
