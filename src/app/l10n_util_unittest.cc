/*
 * Tests the fixed direction answers, the locale resolution rules against a folder holding one
 * chosen library, and the start-up locale choice and application folders in child processes. Each
 * child starts with a fresh command line and path provider, with WUZO_PROGRAM_DIR set to a test
 * folder, and writes its answer to a file that the test reads back. The start-up tests also check
 * that asking for paths creates the folders beside the program.
 */
#include "app/l10n_util.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/gfx/canvas.h"
#include "base/command_line.h"
#include "base/file_path.h"
#include "base/path_service.h"
#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "testing/child_process.h"

namespace {

// Widens each byte to one UTF-16 unit, which maps ASCII paths exactly.
FilePath Wide(const std::string& native) {
  return FilePath(std::u16string(native.begin(), native.end()));
}

TEST(L10nUtilTest, DirectionIsAlwaysLeftToRight) {
  EXPECT_EQ(l10n_util::LEFT_TO_RIGHT, l10n_util::GetTextDirection());
  EXPECT_EQ(gfx::Canvas::TEXT_ALIGN_LEFT, l10n_util::GetDefaultTextAlignment());
  std::u16string adjusted = u"kept";
  // Even right-to-left input is not adjusted, and `adjusted` keeps its old contents.
  EXPECT_FALSE(l10n_util::AdjustStringForLocaleDirection(u"مرحبا", &adjusted));
  EXPECT_EQ(u"kept", adjusted);
  EXPECT_EQ(0, l10n_util::GetLocaleExtendedStyles());
  EXPECT_EQ(l10n_util::UNKNOWN_DIRECTION, l10n_util::GetUnknownTextDirection(u"abc"));
}

TEST(L10nUtilTest, CheckAndResolveLocale) {
  struct Case {
    const char* candidate;
    const char* library;  // the one locale library present
    const char* resolved;  // null: does not resolve
  } cases[] = {
      {"en-US", "en-US", "en-US"},
      {"fr-CA", "fr", "fr"},
      {"es-MX", "es-419", "es-419"},
      {"es-ES", "es", "es"},
      {"ES-mx", "ES-419", "ES-419"},
      {"zh-HK", "zh-TW", "zh-TW"},
      {"zh-mk", "zh-TW", "zh-TW"},
      {"zh-SG", "zh-CN", "zh-CN"},
      {"zh", "zh-CN", nullptr},
      {"IW", "he", "he"},
      {"no", "nb", "nb"},
      {"tl", "fil", "fil"},
      {"en", "en-US", "en-US"},
      {"en", "en-GB", nullptr},
      {"-US", "", nullptr},
      {"", "en-US", nullptr},
  };
  // Traces: "zh-mk" falls back to zh-TW because the region test ignores case; "zh" has no hyphen
  // and "en" with only en-GB present has no alias target, so neither resolves; "-US" has its
  // hyphen at 0 and gets no fallback.
  for (const Case& c : cases) {
    platform::ScopedTestFolder folder;
    // The library's contents do not matter; only its existence is checked.
    std::ofstream(folder.Native(std::string(c.library) + ".dll")) << "x";
    // The sentinel shows that a failed resolution does not touch `resolved`.
    std::string resolved = "untouched";
    bool ok = l10n_util::CheckAndResolveLocale(c.candidate, Wide(folder.Native()), &resolved);
    EXPECT_EQ(c.resolved != nullptr, ok) << c.candidate;
    EXPECT_EQ(c.resolved ? c.resolved : "untouched", resolved) << c.candidate;
  }
}

// Starts like the application (command line, path provider), then writes
// the locale chosen for the preferred "en-US" to argv[1].
WUZO_CHILD_MAIN(app_locale) {
  CommandLine::Init();
  app::RegisterAppPathProvider();
  // The preferred locale is en-US, so when no switch resolves, the result is en-US if its library
  // exists.
  std::string locale = l10n_util::GetApplicationLocale(u"en-US");
  std::ofstream(argv[1]) << "[" << locale << "]";
  return 0;
}

TEST(L10nUtilTest, ApplicationLocaleAtStartUp) {
  struct Case {
    std::vector<std::string> libraries;
    const char* lang_switch;  // null: none
    const char* locale;
  } cases[] = {
      {{"en-US"}, nullptr, "en-US"},
      {{}, nullptr, ""},
      {{"fr", "en-US"}, "fr-CA", "fr"},
      {{"en-US"}, "fr-CA", "en-US"},  // the switch does not resolve: the preferred locale
      {{"de"}, nullptr, ""},
  };
  for (const Case& c : cases) {
    platform::ScopedTestFolder folder;
    // With no libraries the folder is not made here, so the check after the run shows that
    // GetApplicationLocale created it.
    if (!c.libraries.empty()) mkdir(folder.Native("locales").c_str(), 0755);
    for (const std::string& lib : c.libraries)
      std::ofstream(folder.Native("locales/" + lib + ".dll")) << "x";
    std::vector<std::string> args = {folder.Native("locale.txt")};
    if (c.lang_switch) args.push_back(std::string("--lang=") + c.lang_switch);
    // Each case runs in its own process, so the --lang switch and the path provider are set up
    // afresh.
    ASSERT_EQ(0, wuzo_testing::RunChild("app_locale", args, {{"WUZO_PROGRAM_DIR", folder.Native()}}));
    std::string result;
    // The brackets make an empty locale visible as "[]".
    std::getline(std::ifstream(folder.Native("locale.txt")), result);
    EXPECT_EQ(std::string("[") + c.locale + "]", result) << c.libraries.size();
    // Asking for the locales folder made it.
    struct stat info = {};
    EXPECT_EQ(0, stat(folder.Native("locales").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
  }
}

// Writes every application path key's answer to argv[1], one line each.
WUZO_CHILD_MAIN(app_paths) {
  app::RegisterAppPathProvider();
  std::ofstream out(argv[1]);
  // Every key from PATH_START to PATH_END inclusive is asked for, and a failed lookup is written
  // with " - ".
  for (int key = app::PATH_START; key <= app::PATH_END; ++key) {
    FilePath path;
    bool ok = PathService::Get(key, &path);
    std::u16string text = path.ToWString();
    out << key << (ok ? " " : " - ") << std::string(text.begin(), text.end()) << "\n";
  }
  return 0;
}

TEST(AppPathsTest, FoldersBesideTheModuleAreCreated) {
  platform::ScopedTestFolder folder;
  ASSERT_EQ(0, wuzo_testing::RunChild("app_paths", {folder.Native("paths.txt")},
                                      {{"WUZO_PROGRAM_DIR", folder.Native()}}));
  std::ifstream in(folder.Native("paths.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Six keys: the first and the last two fail, and the three between them name folders.
  ASSERT_EQ(6u, lines.size());
  EXPECT_EQ("2000 - ", lines[0]);
  EXPECT_EQ("2004 - ", lines[4]);
  EXPECT_EQ("2005 - ", lines[5]);
  const char* names[] = {"themes", "locales", "extensions"};
  for (int i = 0; i < 3; ++i) {
    std::string line = lines[i + 1];
    // The first five characters hold the key and the single-space separator, which shows the
    // lookup succeeded.
    EXPECT_EQ(std::to_string(2001 + i) + " ", line.substr(0, 5));
    EXPECT_NE(std::string::npos, line.find(names[i])) << line;
    struct stat info = {};
    // Each folder exists after the lookups, though the test made none of them.
    EXPECT_EQ(0, stat(folder.Native(names[i]).c_str(), &info)) << names[i];
  }
}

}  // namespace
