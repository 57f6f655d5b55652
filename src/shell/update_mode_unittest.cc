// The update mode as real processes: a program folder holding the test
// driver as "wuzo" and its copy "clonewuzo" (or the real program's copy),
// started the way the update page starts it.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fake_service/update_package.h"
#include "gtest/gtest.h"
#include "shell/patch_writer_test_util.h"
#include "shell/program_arguments.h"
#include "shell/update_folder_changes.h"
#include "shell/update_process.h"
#include "shell/update_process_test_util.h"
#include "testing/program_folder_test.h"
#include "testing/test_time.h"
#include "tools/database_install.h"
#include "utils/zip_writer_test_util.h"

namespace shell {
namespace {

using testing_update::StartProgram;
using testing_update::StartWatch;
using testing_update::WaitExit;

const DWORD kProcessLimitMs = static_cast<DWORD>(wuzo_testing::StretchedMs(60000));

class UpdateModeTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    ASSERT_TRUE(testing_update::InstallDriver(Path("wuzo")));
    ASSERT_TRUE(testing_update::InstallDriver(Path("clonewuzo")));
    program_ = Read("wuzo");
  }

  static std::string Path(const std::string& name) { return Folder() + "/" + name; }
  // The file's bytes, read at once (programs are read many times here, and a
  // byte at a time is slow in a sanitizer build); empty when it is missing.
  static std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    in.seekg(0);
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }

  // Starts the clone in the update mode for "wuzo" and `package` (the
  // Linux path; the folder's "updater.zip" when empty).
  HANDLE StartClone(const std::string& package = std::string()) {
    return StartProgram(
        Path("clonewuzo"),
        QuoteProgramArguments({u"update", platform::PlatformPath(Path("wuzo")),
                               platform::PlatformPath(package.empty() ? Path("updater.zip")
                                                                      : package)}));
  }

  std::string program_;
};

TEST_F(UpdateModeTest, WaitsForTheProgramToEndThenInstallsAndRestartsIt) {
  const std::string version2 = program_ + std::string("\0wuzo version 2\0", 16);
  ASSERT_TRUE(utils::testing_zip::MakeZip(
      Path("updater.zip"), {{"wuzo.patch", testing_patch::MakePatch(program_, version2)}}));
  StartWatch starts(Folder());
  ASSERT_TRUE(starts.valid());
  HANDLE running = StartProgram(Path("wuzo"), u"hold");
  ASSERT_NE(nullptr, running);
  ASSERT_EQ("started hold", starts.NextLine(kProcessLimitMs));

  HANDLE clone = StartClone();
  ASSERT_NE(nullptr, clone);
  // While the program runs, the clone waits and the program stays as it was.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(clone, 500));
  EXPECT_TRUE(program_ == Read("wuzo"));

  ASSERT_TRUE(TerminateProcess(running, 0));
  EXPECT_NE(-1, WaitExit(running, kProcessLimitMs));
  EXPECT_EQ(0, WaitExit(clone, kProcessLimitMs));
  // The new version was started without arguments.
  EXPECT_EQ("started ", starts.NextLine(kProcessLimitMs));
  EXPECT_TRUE(version2 == Read("wuzo"));
  for (const char* gone : {"updater.zip", "updater", "wuzo.BAK"})
    EXPECT_FALSE(std::filesystem::exists(Path(gone))) << gone;
  CloseHandle(running);
  CloseHandle(clone);
}

TEST_F(UpdateModeTest, ACorruptPatchChangesNothingAndStillRestartsTheProgram) {
  std::string patch = testing_patch::MakePatch(program_, program_ + "v2");
  ASSERT_TRUE(utils::testing_zip::MakeZip(Path("updater.zip"),
                                          {{"wuzo.patch", patch.substr(0, patch.size() / 2)}}));
  StartWatch starts(Folder());
  ASSERT_TRUE(starts.valid());
  HANDLE clone = StartClone();
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(1, WaitExit(clone, kProcessLimitMs));
  EXPECT_EQ("started ", starts.NextLine(kProcessLimitMs));
  EXPECT_TRUE(program_ == Read("wuzo"));
  CloseHandle(clone);
}

TEST_F(UpdateModeTest, AWrongArgumentCountEndsAtOnceWithCodeOne) {
  ASSERT_TRUE(utils::testing_zip::MakeZip(Path("updater.zip"), {{"notes.txt", "x"}}));
  for (std::u16string line : {u"\"update\" ", u"\"update\" \"a\" \"b\" \"c\" "}) {
    HANDLE clone = StartProgram(Path("clonewuzo"), line);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(1, WaitExit(clone, kProcessLimitMs));
    CloseHandle(clone);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("notes.txt")));
  EXPECT_TRUE(std::filesystem::exists(Path("updater.zip")));
}

// The update mode killed at each change of its install in turn, as a power
// cut would: the real program's update mode ("clonewuzo", here a link to
// the program) installs a package into a folder whose program is the test
// driver. After each kill the folder is started again, by the program or by
// the same update once more; it is then wholly the old version or wholly
// the new one, and its program starts.
class UpdateKillFixture : public UpdateModeTest {
 protected:
  static constexpr char kOther1[] = "other file, version 1";
  static constexpr char kOther2[] = "other file, version 2, longer";

  void SetUp() override {
    UpdateModeTest::SetUp();
    if (HasFatalFailure())
      return;
    version2_ = program_ + std::string("\0wuzo version 2\0", 16);
    contents_.patched = {{"wuzo", program_, version2_}, {"other.bin", kOther1, kOther2}};
    contents_.whole = {{"locales/en.txt", "english 2"}, {"readme.txt", "new in version 2"}};
    package_ = fake_service::MakeUpdatePackage(contents_);
    ASSERT_FALSE(package_.empty());
    starts_ = std::make_unique<StartWatch>(Folder());
    ASSERT_TRUE(starts_->valid());
  }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // The folder as version 1 left it, with the downloaded package and the
  // update page's copy of the program beside it.
  void PutVersion1() {
    for (const char* name : {"other.bin", "locales", "readme.txt", "updater.zip", "updater",
                             "updater.old", "updater.journal", "debug.log"})
      std::filesystem::remove_all(Path(name));
    if (Read("wuzo") != program_) {
      // The program started last may still be running: a new file, not
      // one written over it.
      std::filesystem::remove(Path("wuzo"));
      Write("wuzo", program_);
      std::filesystem::permissions(Path("wuzo"), std::filesystem::perms(0755));
    }
    Write("other.bin", kOther1);
    std::filesystem::create_directory(Path("locales"));
    Write("locales/en.txt", "english 1");
    Write("locales/old.txt", "dropped in version 2");
    Write("updater.zip", package_);
    PutClone();
  }

  // The theme pack with its unpacked folder, holding a file that no
  // unpacking of the pack makes or removes.
  static void PutThemePack() {
    std::filesystem::remove_all(Path("theme"));
    std::filesystem::copy_file(WUZO_THEME_PACK_PATH, Path("theme.zip"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directory(Path("theme"));
    Write("theme/kept.txt", "unpacked from the theme pack");
  }

  // The update page's copy of the program, which a start of the program
  // removes.
  void PutClone() {
    std::error_code error;
    std::filesystem::remove(Path("clonewuzo"));
    std::filesystem::create_symlink(WUZO_PROGRAM, Path("clonewuzo"), error);
    EXPECT_FALSE(error) << error.message();
  }

  // "old" or "new" for a whole version without an update's files; anything
  // else says what is wrong.
  std::string FolderVersion() {
    for (const char* name : {"updater.journal", "updater.journal.tmp", "updater.old", "updater",
                             "wuzo.BAK", "other.BAK", "manifest.json"}) {
      if (std::filesystem::exists(Path(name)))
        return std::string("left behind: ") + name;
    }
    const bool old = Read("wuzo") == program_ && Read("other.bin") == kOther1 &&
                     Read("locales/en.txt") == "english 1" &&
                     std::filesystem::exists(Path("locales/old.txt")) &&
                     !std::filesystem::exists(Path("readme.txt"));
    const bool fresh = Read("wuzo") == version2_ && Read("other.bin") == kOther2 &&
                       Read("locales/en.txt") == "english 2" &&
                       !std::filesystem::exists(Path("locales/old.txt")) &&
                       Read("readme.txt") == "new in version 2";
    return old ? "old" : fresh ? "new" : "mixed";
  }

  // Runs the update mode to its end with WUZO_UPDATE_FAULT set to `fault`
  // (none when empty) for `package` (as StartClone takes it); its exit
  // code.
  long RunUpdate(const std::string& fault, const std::string& package = std::string()) {
    if (!fault.empty())
      setenv("WUZO_UPDATE_FAULT", fault.c_str(), 1);
    HANDLE clone = StartClone(package);
    unsetenv("WUZO_UPDATE_FAULT");
    if (!clone)
      return -2;
    long code = WaitExit(clone, kProcessLimitMs);
    CloseHandle(clone);
    return code;
  }

  // The first line of debug.log (the last with `last`) that holds every
  // one of `parts`; empty when none does.
  static std::string LogLine(const std::vector<std::string>& parts, bool last = false) {
    std::istringstream log(Read("debug.log"));
    std::string found;
    for (std::string line; std::getline(log, line);) {
      bool all = true;
      for (const std::string& part : parts)
        all = all && line.find(part) != std::string::npos;
      if (all) {
        found = line;
        if (!last)
          break;
      }
    }
    return found;
  }

  // The number debug.log gives the first change (the last with `last`)
  // whose line holds every one of `parts`; 0 when none does.
  static int ChangeNumber(std::vector<std::string> parts, bool last = false) {
    parts.push_back("update change ");
    const std::string line = LogLine(parts, last);
    return line.empty() ? 0 : std::atoi(line.c_str() + line.find("update change ") + 14);
  }

  // Each item of the folder whole, in either version, and no item missing
  // but the one version 2 adds; anything else says what is wrong.
  std::string ItemsWhole() {
    if (Read("wuzo") != program_ && Read("wuzo") != version2_)
      return "wuzo";
    if (Read("other.bin") != kOther1 && Read("other.bin") != kOther2)
      return "other.bin";
    const bool locales_old = Read("locales/en.txt") == "english 1" &&
                             std::filesystem::exists(Path("locales/old.txt"));
    const bool locales_new = Read("locales/en.txt") == "english 2" &&
                             !std::filesystem::exists(Path("locales/old.txt"));
    if (!locales_old && !locales_new)
      return "locales";
    if (std::filesystem::exists(Path("readme.txt")) && Read("readme.txt") != "new in version 2")
      return "readme.txt";
    return "whole";
  }

  // Starts the program, which puts the folder right first thing, and ends
  // it once it runs.
  void StartTheProgram() {
    HANDLE program = StartProgram(WUZO_PROGRAM, u"");
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(testing_update::WaitForFileText(Folder(), "debug.log", "app start",
                                                kProcessLimitMs));
    TerminateProcess(program, 0);
    EXPECT_NE(-1, WaitExit(program, kProcessLimitMs));
    CloseHandle(program);
  }

  // Starts the folder again, by the program (then `after_start`, and the
  // package and the program's copy put back as the update page would) or by
  // the update itself, which then installs version 2 and starts it.
  void StartAgainThenInstall(bool by_program, const std::function<void()>& after_start) {
    if (by_program) {
      StartTheProgram();
      after_start();
      Write("updater.zip", package_);
      PutClone();
    }
    EXPECT_EQ(0, RunUpdate(""));
    EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
    EXPECT_EQ("new", FolderVersion());
  }

  // Starts the same update once more; it ends by starting the folder's
  // program.
  void StartTheUpdateAgain() {
    EXPECT_NE(-1, RunUpdate(""));
    EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
  }

  std::unique_ptr<StartWatch> starts_;
  std::string version2_;
  fake_service::UpdatePackageContents contents_;
  std::string package_;
};

// Packages of many long top-level names, each name one item of the
// install's journal. 750 names of '<', which the journal writes escaped at
// six times their length, make a journal over a megabyte: killed halfway
// through putting the items in place, the next start finds the folder
// whole. 5,000 names are more entries than a
// package may hold: refused before any change. After each, a later update
// installs.
TEST_F(UpdateKillFixture, PackagesOfManyLongNamesNeverBlockALaterUpdate) {
  auto names = [](int count, char fill) {
    utils::testing_zip::Entries entries;
    for (int i = 0; i < count; ++i)
      entries.push_back({std::to_string(i) + std::string(240, fill), "x"});
    return entries;
  };
  const struct {
    const char* name;
    utils::testing_zip::Entries entries;
    int kill_at;  // 0: none
  } cases[] = {
      {"escaped names, killed halfway", names(750, '<'), 380},
      {"more entries than a package holds", names(5000, 'n'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutVersion1();
    ASSERT_TRUE(utils::testing_zip::MakeZip(Path("updater.zip"), c.entries));
    if (c.kill_at) {
      ASSERT_EQ(kUpdateFaultExitCode, RunUpdate("exit " + std::to_string(c.kill_at)));
      StartTheProgram();
    } else {
      EXPECT_EQ(1, RunUpdate(""));
      EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
    }
    EXPECT_EQ("old", FolderVersion());
    EXPECT_FALSE(std::filesystem::exists(Path(c.entries.back().first)));

    Write("updater.zip", package_);
    PutClone();
    EXPECT_EQ(0, RunUpdate(""));
    EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
    EXPECT_EQ("new", FolderVersion());
  }
}

// An update's backup folder left without its journal, whose items the
// folder holds, is removed by the next start of the program or of an
// update, which says so in its log; the update then installs.
TEST_F(UpdateKillFixture, ABackupLeftWithoutAJournalIsRemovedAtTheNextStart) {
  for (bool by_program : {true, false}) {
    SCOPED_TRACE(by_program ? "started by the program" : "started by the update");
    PutVersion1();
    std::filesystem::create_directory(Path("updater.old"));
    Write("updater.old/wuzo", "an old program");
    StartAgainThenInstall(by_program,
                          [&] { EXPECT_FALSE(std::filesystem::exists(Path("updater.old"))); });
    EXPECT_NE(std::string::npos,
              Read("debug.log").find("removing an update backup that no journal describes"));
  }
}

// A backup folder left without a journal may hold the only copy of an item:
// an earlier release's install killed half-way, or a user who removed a
// damaged journal by hand, leaves one. The next start, by the program or by
// an update, moves back every item of it whose name the folder lacks (a
// file, a folder, a name past the file layer's length), says so in its
// log, and removes the rest with the backup; the update then installs.
TEST_F(UpdateKillFixture, ABackupWithoutAJournalGivesBackWhatTheFolderLacks) {
  const std::string long_name = std::string(240, 'n');
  for (bool by_program : {true, false}) {
    SCOPED_TRACE(by_program ? "started by the program" : "started by the update");
    PutVersion1();
    std::filesystem::create_directory(Path("updater.old"));
    Write("updater.old/wuzo", "an old program");
    std::filesystem::rename(Path("other.bin"), Path("updater.old/other.bin"));
    std::filesystem::rename(Path("locales"), Path("updater.old/locales"));
    Write("updater.old/" + long_name, "only here");
    StartAgainThenInstall(by_program, [&] { EXPECT_EQ("old", FolderVersion()); });
    EXPECT_EQ("only here", Read(long_name));
    for (const char* item : {"other.bin", "locales"})
      EXPECT_NE("", LogLine({"putting back an item only the update backup holds: ", item})) << item;
    EXPECT_NE("", LogLine({"removing the update backup"}));
    std::filesystem::remove(Path(long_name));
  }
}

// An install killed at one of its changes, and its journal then damaged
// from outside. The next start, by the program or by an update, keeps the
// journal under another name, moves back what only the backup holds, says
// so in its log, and leaves every item whole (in either version); the
// update, the same one or the next, installs over it.
TEST_F(UpdateKillFixture, ADamagedJournalIsSetAsideAndTheNextUpdateInstalls) {
  PutVersion1();
  ASSERT_EQ(0, RunUpdate(""));
  ASSERT_EQ("started ", starts_->NextLine(kProcessLimitMs));
  // Just after the old locales went into the backup; before the program is
  // replaced (the other items are new); before the journal says complete.
  const int locales_aside = ChangeNumber({"rename ", "locales to ", "updater.old"}) + 1;
  const int program_next = ChangeNumber({"rename ", "wuzo.BAK to "});
  const int complete = ChangeNumber({": write ", "updater.journal"}, true);
  ASSERT_GT(locales_aside, 1);
  ASSERT_GT(program_next, locales_aside);
  ASSERT_GT(complete, program_next);
  const struct {
    const char* damage;
    int kill_at;
    bool by_program;
  } cases[] = {
      {"truncated", locales_aside, true}, {"emptied", locales_aside, false},
      {"garbage", program_next, true},    {"zeros", complete, false},
      {"a folder", locales_aside, true},  {"zeros", program_next, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.damage) + ", killed at change " + std::to_string(c.kill_at) +
                 (c.by_program ? ", started by the program" : ", started by the update"));
    PutVersion1();
    std::filesystem::remove_all(Path("updater.journal.damaged"));
    ASSERT_EQ(kUpdateFaultExitCode, RunUpdate("exit " + std::to_string(c.kill_at)));
    const std::string journal = Read("updater.journal");
    ASSERT_FALSE(journal.empty());
    const std::string damage = c.damage;
    std::string damaged = damage == "truncated" ? journal.substr(0, journal.size() / 2)
                          : damage == "garbage" ? std::string("\x89PNG\r\n\x1a\n]}{[", 12)
                          : damage == "zeros"   ? std::string(journal.size(), '\0')
                                                : std::string();
    std::filesystem::remove(Path("updater.journal"));
    if (damage == "a folder")
      std::filesystem::create_directory(Path("updater.journal"));
    else
      Write("updater.journal", damaged);
    StartAgainThenInstall(c.by_program, [&] {
      EXPECT_EQ("whole", ItemsWhole());
      EXPECT_FALSE(std::filesystem::exists(Path("updater.old")));
    });
    if (damage == "a folder")
      EXPECT_TRUE(std::filesystem::is_directory(Path("updater.journal.damaged")));
    else
      EXPECT_TRUE(damaged == Read("updater.journal.damaged"));
    EXPECT_NE("", LogLine({"update journal cannot be read; it is kept as"}));
  }
}

// A journal that reads but names what no install made (written by a hand,
// or by another release) is followed only as far as the backup, the
// install's unpack folder and its staged names bear it out: the program
// never goes for an item it names; an unpack folder and package other
// than the update's own "updater" and "updater.zip" (the theme pack's,
// a zip beside a folder of the program) stay, and so does every item the
// zip lists; an item named twice keeps the old version one of them names.
// The start removes the journal, and the program starts.
TEST_F(UpdateKillFixture, AJournalIsFollowedOnlyAsFarAsTheFolderBearsItOut) {
  // What lies beside the unpack folder as "updater.zip".
  enum Package { kTheDownload, kNoPackage, kNotAZip, kAZipWithoutReadme };
  const char* const kReadmeAsNew =
      R"({"state": "installing", "items": [{"name": "readme.txt", "had_old": false}],)"
      R"( "unpack": "updater", "package": "updater.zip"})";
  // Names longer than any the file system holds.
  const std::string too_long_new = R"({"state": "installing", "items": [{"name": ")" +
                                   std::string(300, 'n') + R"(", "had_old": false}]})";
  const std::string too_long_staged =
      R"({"state": "installing", "items": [{"name": ")" + std::string(254, 'n') +
      R"(", "had_old": true, "staged": ")" + std::string(254, 'n') + R"(.BAK"}]})";
  const struct {
    const char* name;
    const char* journal;
    const char* unpacked;  // a file made in the unpack folder "updater" first, "" for the
                           // folder alone, null for none
    const char* kept;      // an item moved into the backup first, or null
    const char* gone;      // what the start rightly removes, or null
    Package package = kTheDownload;
    bool locales_zip = false;  // a zip listing "readme.txt" as "locales.zip"
    const char* backup_folder = nullptr;  // a folder made in the backup first
  } cases[] = {
      {"the program as a new item",
       R"({"state": "installing", "items": [{"name": "wuzo", "had_old": false}],)"
       R"( "unpack": "updater", "package": "updater.zip"})",
       nullptr, nullptr, nullptr},
      {"the program as a new item not yet taken from the unpack folder",
       R"({"state": "installing", "items": [{"name": "wuzo", "had_old": false}],)"
       R"( "unpack": "updater", "package": "updater.zip"})",
       "wuzo", nullptr, nullptr},
      {"the program as a patch output",
       R"({"state": "installing", "items": [{"name": "other.bin", "had_old": true,)"
       R"( "staged": "wuzo"}]})",
       nullptr, nullptr, nullptr},
      {"the program as the unpack folder",
       R"({"state": "complete", "items": [], "unpack": "wuzo", "package": "wuzo.zip"})", nullptr,
       nullptr, nullptr},
      {"a folder of the program as the unpack folder of another package",
       R"({"state": "complete", "items": [], "unpack": "locales", "package": "updater.zip"})",
       nullptr, nullptr, nullptr},
      {"a folder of the program as the unpack folder of a package not there",
       R"({"state": "complete", "items": [], "unpack": "locales", "package": "locales.zip"})",
       nullptr, nullptr, nullptr},
      {"a new item taken from the unpack folder", kReadmeAsNew, "", nullptr, "readme.txt"},
      {"a new item the package never held", kReadmeAsNew, "", nullptr, nullptr, kAZipWithoutReadme},
      {"a new item whose package is gone", kReadmeAsNew, "", nullptr, nullptr, kNoPackage},
      {"a new item whose package cannot be read", kReadmeAsNew, "", nullptr, nullptr, kNotAZip},
      {"the user's data as new items of the package",
       R"({"state": "installing", "items": [{"name": "contact.db", "had_old": false},)"
       R"( {"name": "readme.txt", "had_old": false}], "unpack": "updater",)"
       R"( "package": "updater.zip"})",
       "", nullptr, "readme.txt"},
      {"the user's data as the package",
       R"({"state": "complete", "items": [], "unpack": "contact", "package": "contact.db"})",
       nullptr, nullptr, nullptr},
      {"a complete install whose backup holds the only locales",
       R"({"state": "complete", "items": [{"name": "locales", "had_old": true}]})", nullptr,
       "locales", nullptr},
      {"the theme pack as the unpack folder and the package",
       R"({"state": "complete", "items": [], "unpack": "theme", "package": "theme.zip"})", nullptr,
       nullptr, nullptr},
      {"a folder of the program as the unpack folder of a zip beside it listing a new item",
       R"({"state": "installing", "items": [{"name": "readme.txt", "had_old": false}],)"
       R"( "unpack": "locales", "package": "locales.zip"})",
       nullptr, nullptr, nullptr, kTheDownload, true},
      {"the program as an old item whose backup is a folder",
       R"({"state": "installing", "items": [{"name": "wuzo", "had_old": true}]})", nullptr,
       nullptr, nullptr, kTheDownload, false, "wuzo"},
      {"a new item of a name no folder holds", too_long_new.c_str(), nullptr, nullptr, nullptr},
      {"a patch output of a name no folder holds", too_long_staged.c_str(), nullptr, nullptr,
       nullptr},
      {"an item kept in the backup named again as new",
       R"({"state": "installing", "items": [{"name": "locales", "had_old": false},)"
       R"( {"name": "locales", "had_old": true}], "unpack": "updater", "package": "updater.zip"})",
       "", "locales", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutVersion1();
    Write("readme.txt", "new in version 2");
    Write("wuzo.zip", "a package named after the program");
    // The theme pack with its unpacked folder, as an install leaves its
    // package and unpack folder.
    PutThemePack();
    if (c.locales_zip)
      ASSERT_TRUE(utils::testing_zip::MakeZip(Path("locales.zip"), {{"readme.txt", "new"}}));
    if (c.unpacked) {
      std::filesystem::create_directory(Path("updater"));
      if (*c.unpacked)
        Write(std::string("updater/") + c.unpacked, "unpacked");
    }
    if (c.kept) {
      std::filesystem::create_directory(Path("updater.old"));
      std::filesystem::rename(Path(c.kept), Path(std::string("updater.old/") + c.kept));
    }
    if (c.backup_folder) {
      std::filesystem::create_directories(Path("updater.old/") + c.backup_folder);
      Write(std::string("updater.old/") + c.backup_folder + "/notes.txt", "in the backup");
    }
    if (c.package == kNoPackage)
      std::filesystem::remove(Path("updater.zip"));
    if (c.package == kNotAZip)
      Write("updater.zip", "a download cut short");
    if (c.package == kAZipWithoutReadme)
      ASSERT_TRUE(utils::testing_zip::MakeZip(Path("updater.zip"), {{"notes.txt", "notes"}}));
    const std::string contacts = Read("contact.db"), main = Read("wuzo.db");
    ASSERT_FALSE(contacts.empty());
    Write("updater.journal", c.journal);
    StartTheProgram();
    EXPECT_TRUE(program_ == Read("wuzo"));
    EXPECT_EQ("whole", ItemsWhole());
    EXPECT_EQ(Read("other.bin"), kOther1);
    EXPECT_EQ(c.gone == nullptr, std::filesystem::exists(Path("readme.txt")));
    EXPECT_TRUE(contacts == Read("contact.db"));
    EXPECT_TRUE(main == Read("wuzo.db"));
    EXPECT_EQ("unpacked from the theme pack", Read("theme/kept.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("theme.zip")));
    EXPECT_EQ(c.locales_zip, std::filesystem::is_regular_file(Path("locales.zip")));
    for (const char* name : {"updater.journal", "updater.old"})
      EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    // The install's working files go with the journal that names them, as
    // far as the package shows them to be the install's.
    const bool proven = c.package == kTheDownload || c.package == kAZipWithoutReadme;
    if (c.unpacked)
      EXPECT_EQ(!proven, std::filesystem::exists(Path("updater")));
    if (c.package == kNoPackage || c.package == kNotAZip)
      EXPECT_NE("", LogLine({"is missing or cannot be read: nothing shows which new items"}));
    std::filesystem::remove_all(Path("updater"));
    for (const char* name : {"wuzo.zip", "theme.zip", "locales.zip"})
      std::filesystem::remove(Path(name));
  }
}

// A good install killed at three moments, its unpack folder there and
// lacking the name, and one item {"name": X, "had_old": false} then added
// to its journal by hand, with a package listing X put beside it: the
// program, the user's databases, the phone's folder and the log are never
// the update's to remove, whatever the journal and the package say. The
// start undoes the install and removes none of them.
TEST_F(UpdateKillFixture, NoJournalMakesAStartRemoveTheProgramOrTheUsersData) {
  PutVersion1();
  ASSERT_EQ(0, RunUpdate(""));
  ASSERT_EQ("started ", starts_->NextLine(kProcessLimitMs));
  // Once the package is unpacked and its items listed; just after the old
  // locales went into the backup; before the journal says complete.
  const int listed = ChangeNumber({"make folder ", "updater.old"});
  const int locales_aside = ChangeNumber({"rename ", "locales to ", "updater.old"}) + 1;
  const int complete = ChangeNumber({": write ", "updater.journal"}, true);
  ASSERT_GT(listed, 1);
  ASSERT_GT(locales_aside, listed);
  ASSERT_GT(complete, locales_aside);
  const struct {
    const char* name;   // the journal's
    const char* entry;  // the package's
  } items[] = {{"wuzo", "wuzo"},
               {"contact.db", "contact.db"},
               {"wuzo.db", "wuzo.db"},
               {"device", "device/contacts/pim.db"},
               {"debug.log", "debug.log"}};
  const std::string kSqlite("SQLite format 3", 16);
  for (int kill_at : {listed, locales_aside, complete}) {
    for (const auto& item : items) {
      SCOPED_TRACE(std::string(item.name) + ", killed at change " + std::to_string(kill_at));
      PutVersion1();
      ASSERT_TRUE(tools::InstallDatabases(Folder(), nullptr));
      std::filesystem::create_directories(Path("device/contacts"));
      Write("device/contacts/pim.db", "the phone's address book");
      Write("debug.log", "a line the user keeps\n");
      ASSERT_EQ(kUpdateFaultExitCode, RunUpdate("exit " + std::to_string(kill_at)));
      std::string journal = Read("updater.journal");
      const std::string added =
          std::string(R"({"name":")") + item.name + R"(","had_old":false})";
      const size_t items_at = journal.find(R"("items":[)");
      ASSERT_NE(std::string::npos, items_at);
      const size_t at = items_at + 9;
      journal.insert(at, journal[at] == ']' ? added : added + ",");
      Write("updater.journal", journal);
      fake_service::UpdatePackageContents listing = contents_;
      listing.whole.push_back({item.entry, "from the package"});
      const std::string package = fake_service::MakeUpdatePackage(listing);
      ASSERT_FALSE(package.empty());
      Write("updater.zip", package);
      ASSERT_TRUE(std::filesystem::is_directory(Path("updater")));
      ASSERT_FALSE(std::filesystem::exists(Path("updater/") + item.name));

      StartTheProgram();
      EXPECT_TRUE(program_ == Read("wuzo"));
      for (const char* database : {"contact.db", "wuzo.db", "profile.db"})
        EXPECT_EQ(kSqlite, Read(database).substr(0, 16)) << database;
      EXPECT_EQ("the phone's address book", Read("device/contacts/pim.db"));
      EXPECT_EQ(0u, Read("debug.log").find("a line the user keeps\n"));
      EXPECT_EQ("old", FolderVersion());
    }
  }
}

// A package that replaces the program whole: the new file takes the old
// one's permission bits before it goes in place. When that fails, or the
// update is killed there, the install is undone and the old program, still
// executable, starts.
TEST_F(UpdateKillFixture, AFileModeThatCannotBeSetFailsTheInstall) {
  auto put_package = [this] {
    ASSERT_TRUE(utils::testing_zip::MakeZip(
        Path("updater.zip"), {{"wuzo", version2_}, {"readme.txt", "new in version 2"}}));
  };
  PutVersion1();
  put_package();
  ASSERT_EQ(0, RunUpdate(""));
  ASSERT_EQ("started ", starts_->NextLine(kProcessLimitMs));
  EXPECT_TRUE(version2_ == Read("wuzo"));
  EXPECT_EQ(std::filesystem::perms(0755),
            std::filesystem::status(Path("wuzo")).permissions() & std::filesystem::perms::mask);
  const int set_mode = ChangeNumber({"set mode 0755 of ", "wuzo"});
  ASSERT_GT(set_mode, 0);
  for (const char* fault : {"fail ", "exit "}) {
    SCOPED_TRACE(fault);
    PutVersion1();
    put_package();
    const std::string kind = fault;
    if (kind == "fail ") {
      EXPECT_EQ(1, RunUpdate(kind + std::to_string(set_mode)));
      EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
    } else {
      EXPECT_EQ(kUpdateFaultExitCode, RunUpdate(kind + std::to_string(set_mode)));
      StartTheProgram();
    }
    EXPECT_EQ("old", FolderVersion());
    EXPECT_EQ(std::filesystem::perms(0755),
              std::filesystem::status(Path("wuzo")).permissions() & std::filesystem::perms::mask);
  }
}

// An update backup left without a journal never gives back the update's
// own names: a journal among them would be read as the folder's own at the
// next start, and the package, its unpack folder and the journals and
// backups set aside are no items of the program. What else only the backup
// holds comes back; the update then installs.
TEST_F(UpdateKillFixture, TheUpdatesOwnNamesNeverComeBackFromABackup) {
  const char* const own[] = {"updater.journal",         "updater.journal.tmp",
                             "updater.journal.damaged", "updater.journal.damaged-2",
                             "updater.old.kept",        "updater.old",
                             "updater",                 "updater.zip"};
  for (bool by_program : {true, false}) {
    SCOPED_TRACE(by_program ? "started by the program" : "started by the update");
    PutVersion1();
    if (by_program)
      std::filesystem::remove(Path("updater.zip"));
    std::filesystem::create_directory(Path("updater.old"));
    std::filesystem::rename(Path("other.bin"), Path("updater.old/other.bin"));
    for (const char* name : own) {
      const std::string path = Path(std::string("updater.old/") + name);
      if (std::string(name) == "updater.old" || std::string(name) == "updater")
        std::filesystem::create_directory(path);
      else
        Write(std::string("updater.old/") + name,
              R"({"state": "installing", "items": [{"name": "locales", "had_old": false}]})");
    }
    StartAgainThenInstall(by_program, [&] {
      EXPECT_EQ("old", FolderVersion());
      for (const char* name : own)
        EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    });
    for (const char* name : own) {
      if (std::string(name) != "updater.zip")
        EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    }
    EXPECT_NE("", LogLine({"not putting back the update's own ", "updater.journal "}));
  }
}

// A backup left without a journal that holds a name this system cannot
// spell (a backslash, bytes that are not UTF-8): every other item it alone
// holds comes back, and the backup is kept whole under a name of its own,
// the log says so, and every later update installs. A second such backup
// is kept beside the first, never over it.
TEST_F(UpdateKillFixture, ABackupHoldingANameThatCannotBeSpelledIsSetAside) {
  const struct {
    const char* name;
    std::string odd;
    bool by_program;
    const char* kept;
  } cases[] = {
      {"a backslash", "a\\b", true, "updater.old.kept"},
      {"not UTF-8", "\xFF\xFE.bin", true, "updater.old.kept-2"},
      {"a backslash", "a\\b", false, "updater.old.kept-3"},
      {"not UTF-8", "\xFF\xFE.bin", false, "updater.old.kept-4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) +
                 (c.by_program ? ", started by the program" : ", started by the update"));
    PutVersion1();
    std::filesystem::create_directory(Path("updater.old"));
    std::filesystem::rename(Path("other.bin"), Path("updater.old/other.bin"));
    Write("updater.old/" + c.odd, std::string("only here: ") + c.kept);
    StartAgainThenInstall(c.by_program, [&] { EXPECT_EQ("old", FolderVersion()); });
    EXPECT_EQ(std::string("only here: ") + c.kept, Read(std::string(c.kept) + "/" + c.odd));
    EXPECT_FALSE(std::filesystem::exists(Path(c.kept) + "/other.bin"));
    EXPECT_NE("", LogLine({"update backup holds items whose names cannot be spelled; it is"
                           " kept as ",
                           c.kept},
                          true));
  }
  EXPECT_EQ("only here: updater.old.kept", Read("updater.old.kept/a\\b"));
}

// An update backup that is no folder (a link to a folder outside the
// program folder, a file of that name) holds nothing an install kept there:
// neither a journal nor a start ever takes an item out of it, and the
// start keeps it aside whole, as it is, rather than removing it; the log
// says so, and the update then installs.
TEST_F(UpdateKillFixture, ABackupThatIsNoFolderIsNeitherEnteredNorRemoved) {
  const std::string outside = Folder() + ".outside";
  const char* const kJournal =
      R"({"state": "installing", "items": [{"name": "other.bin", "had_old": true},)"
      R"( {"name": "locales", "had_old": true}]})";
  const struct {
    const char* name;
    bool link;  // else a file
    const char* journal;
    bool by_program;
  } cases[] = {
      {"a link to a folder outside, described by a journal", true, kJournal, true},
      {"a link to a folder outside, without a journal", true, nullptr, false},
      {"a file, described by a journal", false, kJournal, false},
      {"a file, without a journal", false, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutVersion1();
    std::filesystem::remove_all(outside);
    std::filesystem::create_directories(outside + "/locales");
    std::ofstream(outside + "/other.bin") << "from outside";
    std::ofstream(outside + "/locales/en.txt") << "english from outside";
    if (c.link)
      std::filesystem::create_directory_symlink(outside, Path("updater.old"));
    else
      Write("updater.old", "a file of that name");
    if (c.journal)
      Write("updater.journal", c.journal);
    StartAgainThenInstall(c.by_program, [&] { EXPECT_EQ("old", FolderVersion()); });
    std::ifstream other(outside + "/other.bin");
    EXPECT_EQ("from outside", std::string(std::istreambuf_iterator<char>(other), {}));
    EXPECT_TRUE(std::filesystem::is_regular_file(outside + "/locales/en.txt"));
    std::error_code error;
    if (c.link)
      EXPECT_EQ(outside, std::filesystem::read_symlink(Path("updater.old.kept"), error).string());
    else
      EXPECT_EQ("a file of that name", Read("updater.old.kept"));
    EXPECT_NE("", LogLine({"update backup is no folder; it is kept as ", "updater.old.kept"}));
    std::filesystem::remove(Path("updater.old.kept"));
  }
  std::filesystem::remove_all(outside);
}

// The update mode given a package whose unpack folder (the package's path
// without its extension, emptied first and removed last) would be an item
// of the program folder, the folder itself or a folder above it refuses it
// before any change: the program, the user's databases, the phone's folder
// and the theme pack stay, the package stays where it is, and the program
// as it was starts. Only the folder's own "updater.zip", however its path
// is spelled, and a package outside the folder install.
TEST_F(UpdateKillFixture, APackageWhoseUnpackFolderWouldTakeTheProgramsItemsIsRefused) {
  const std::string folder_name = std::filesystem::path(Folder()).filename().string();
  const std::string outside = Folder() + ".d";
  const struct {
    const char* name;
    std::string package;
    bool installs;
  } cases[] = {
      {"a database", Path("contact.db"), false},
      {"a zip named after the phone's folder", Path("device.zip"), false},
      {"a zip named after a folder in the phone's folder", Path("device/contacts.zip"), false},
      {"a zip named after the theme pack's folder", Path("theme.zip"), false},
      {"a zip named after the program", Path("wuzo.zip"), false},
      {"a zip named after the program folder, beside it", Folder() + ".zip", false},
      {"the folder's own package, spelled through its parent",
       Folder() + "/../" + folder_name + "/./updater.zip", true},
      {"a package outside the folder", outside + "/package.zip", true},
  };
  const std::string kSqlite("SQLite format 3", 16);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutVersion1();
    std::filesystem::create_directories(Path("device/contacts"));
    Write("device/contacts/pim.db", "the phone's address book");
    PutThemePack();
    std::filesystem::create_directories(outside);
    if (c.package != Path("contact.db") && c.package != Path("theme.zip"))
      std::ofstream(c.package, std::ios::binary) << package_;
    std::ifstream before_in(c.package, std::ios::binary);
    const std::string before(std::istreambuf_iterator<char>(before_in), {});

    EXPECT_EQ(c.installs ? 0 : 1, RunUpdate("", c.package));
    EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
    EXPECT_EQ(c.installs ? "new" : "old", FolderVersion());
    EXPECT_EQ(kSqlite, Read("contact.db").substr(0, 16));
    EXPECT_EQ("the phone's address book", Read("device/contacts/pim.db"));
    EXPECT_EQ("unpacked from the theme pack", Read("theme/kept.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("theme.zip")));
    if (!c.installs) {
      std::ifstream after_in(c.package, std::ios::binary);
      EXPECT_TRUE(before == std::string(std::istreambuf_iterator<char>(after_in), {}));
      EXPECT_NE("", LogLine({"update package ", " is refused: "}));
      for (const char* made : {"updater.journal", "updater.old"})
        EXPECT_FALSE(std::filesystem::exists(Path(made))) << made;
    }
    for (const std::string& name : {Path("device.zip"), Path("device/contacts.zip"),
                                    Path("wuzo.zip"), Folder() + ".zip"})
      std::filesystem::remove(name);
    std::filesystem::remove_all(outside);
  }
}

// The first change of a start that finds a backup without a journal is
// putting back an item only the backup holds. When that fails (a full
// disk, a file in use), the backup stays with the item in it, and the next
// start puts it back.
TEST_F(UpdateKillFixture, AMoveBackThatFailsKeepsTheBackupForTheNextStart) {
  for (bool by_program : {true, false}) {
    SCOPED_TRACE(by_program ? "started by the program" : "started by the update");
    PutVersion1();
    std::filesystem::create_directory(Path("updater.old"));
    std::filesystem::rename(Path("other.bin"), Path("updater.old/other.bin"));
    if (by_program) {
      setenv("WUZO_UPDATE_FAULT", "fail 1", 1);
      StartTheProgram();
      unsetenv("WUZO_UPDATE_FAULT");
    } else {
      EXPECT_EQ(1, RunUpdate("fail 1"));
      EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
    }
    EXPECT_NE("", LogLine({"update change 1: rename ", "other.bin"}));
    EXPECT_NE("", LogLine({"update change 1 fails as asked"}));
    EXPECT_EQ(kOther1, Read("updater.old/other.bin"));
    EXPECT_FALSE(std::filesystem::exists(Path("other.bin")));
    // A fresh log, so that the start is seen to run.
    std::filesystem::remove(Path("debug.log"));
    StartTheProgram();
    EXPECT_EQ("old", FolderVersion());
  }
}

// A journal damaged from outside, again and again: each is kept beside the
// ones set aside before it, never over one of them.
TEST_F(UpdateKillFixture, ASecondDamagedJournalIsKeptBesideTheFirst) {
  const char* const kept[] = {"updater.journal.damaged", "updater.journal.damaged-2",
                              "updater.journal.damaged-3"};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    PutVersion1();
    ASSERT_EQ(kUpdateFaultExitCode, RunUpdate("exit 2"));
    ASSERT_TRUE(std::filesystem::exists(Path("updater.journal")));
    Write("updater.journal", std::string("damage ") + kept[round]);
    StartTheProgram();
    EXPECT_EQ("whole", ItemsWhole());
  }
  for (const char* name : kept)
    EXPECT_EQ(std::string("damage ") + name, Read(name)) << name;
}

// Hostile packages and packages over the limits are refused from their zip
// directory before the install changes anything: no journal and no unpack
// folder is ever made, not even for a moment; the package is deleted and
// the program as it was starts.
TEST_F(UpdateKillFixture, HostilePackagesAreRefusedBeforeAnyChange) {
  using utils::testing_zip::MakeZip;
  using utils::testing_zip::MakeZerosZip;
  using utils::testing_zip::SetRecordLength;
  auto many = [] {
    utils::testing_zip::Entries entries;
    for (uint64_t i = 0; i <= kMaxUpdatePackageEntries; ++i)
      entries.push_back({"item" + std::to_string(i), "x"});
    return entries;
  };
  // A good package of two entries with one length of its last record set.
  auto claiming = [this](utils::testing_zip::RecordLength field, uint16_t value) {
    return [this, field, value] {
      if (!MakeZip(Path("updater.zip"), {{"readme.txt", "new"}, {"notes.txt", "notes"}}))
        return false;
      std::string bytes = Read("updater.zip");
      if (!SetRecordLength(&bytes, "notes.txt", field, value))
        return false;
      Write("updater.zip", bytes);
      return true;
    };
  };
  const int entry_mib = static_cast<int>(kMaxUpdateEntryBytes >> 20);
  const struct {
    const char* name;
    std::function<bool()> make;
  } cases[] = {
      {"more entries than a package holds", [&] { return MakeZip(Path("updater.zip"), many()); }},
      {"an entry over its limit",
       [&] { return MakeZerosZip(Path("updater.zip"), {{"readme.txt", entry_mib + 1}}); }},
      {"more bytes than a package holds",
       [&] {
         return MakeZerosZip(Path("updater.zip"),
                             {{"a.bin", entry_mib}, {"b.bin", entry_mib}, {"readme.txt", 1}});
       }},
      {"one name twice",
       [&] {
         return MakeZip(Path("updater.zip"), {{"readme.txt", "first"}, {"readme.txt", "second"}});
       }},
      {"one path twice after trimming",
       [&] {
         return MakeZip(Path("updater.zip"),
                        {{"locales/en.txt", "english 2"}, {" locales / en.txt ", "english 3"}});
       }},
      {"a file where another entry needs a folder",
       [&] {
         return MakeZip(Path("updater.zip"),
                        {{"locales", "a file"}, {"locales/en.txt", "english 2"}});
       }},
      {"an extra field past the directory", claiming(utils::testing_zip::kExtraLength, 0xFFFF)},
      {"a comment past the directory", claiming(utils::testing_zip::kCommentLength, 0xFFFF)},
      {"a name past the directory", claiming(utils::testing_zip::kNameLength, 0xFFFF)},
      {"a name that a NUL would make another's",
       [&] {
         return utils::testing_zip::MakeZipOfRawNames(
             Path("updater.zip"),
             {{"readme.txt", "new"}, {std::string("readme.txt\0X", 12), "aliased"}});
       }},
      {"a name holding a control byte",
       [&] {
         return utils::testing_zip::MakeZipOfRawNames(Path("updater.zip"),
                                                      {{"readme.txt\x1B", "new"}});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutVersion1();
    ASSERT_TRUE(c.make());
    testing_update::CreationWatch made(Folder());
    ASSERT_TRUE(made.valid());
    EXPECT_EQ(1, RunUpdate(""));
    EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
    EXPECT_EQ("old", FolderVersion());
    EXPECT_FALSE(std::filesystem::exists(Path("updater.zip")));
    const std::set<std::string> names = made.Names();
    for (const char* name : {"updater.journal", "updater.journal.tmp", "updater", "updater.old",
                             "(overflow)"})
      EXPECT_EQ(0u, names.count(name)) << name;
  }
}

// Which changes are killed, and how the folder is started again. The kills
// are split over several tests to keep each short.
struct KillRange {
  bool restart_by_program;  // else by the same update started again
  int first;
  int last;  // 0: up to the run that no kill stops
};

std::string KillRangeText(const KillRange& range) {
  return std::string(range.restart_by_program ? "Program" : "SameUpdate") + "Changes" +
         std::to_string(range.first) + "To" +
         (range.last ? std::to_string(range.last) : std::string("End"));
}

void PrintTo(const KillRange& range, std::ostream* out) {
  *out << KillRangeText(range);
}

std::string KillRangeName(const testing::TestParamInfo<KillRange>& info) {
  return KillRangeText(info.param);
}

class UpdateKillTest : public UpdateKillFixture, public testing::WithParamInterface<KillRange> {};

// Each start of the program puts the folder right before anything else;
// the same update started again never applies a patch to a file that is
// already new, nor removes the only copy of an old one.
TEST_P(UpdateKillTest, EachKillLeavesAWholeVersionOnceStartedAgain) {
  const KillRange range = GetParam();
  for (int change = range.first; range.last == 0 || change <= range.last; ++change) {
    SCOPED_TRACE("killed at change " + std::to_string(change));
    ASSERT_LT(change, 100);
    PutVersion1();
    const long code = RunUpdate("exit " + std::to_string(change));
    if (code == 0) {
      // No change was left to kill: the update ran to its end.
      EXPECT_EQ(0, range.last);
      EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
      EXPECT_EQ("new", FolderVersion());
      return;
    }
    ASSERT_EQ(kUpdateFaultExitCode, code);
    if (range.restart_by_program)
      StartTheProgram();
    else
      StartTheUpdateAgain();
    const std::string version = FolderVersion();
    EXPECT_TRUE(version == "old" || version == "new") << version;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UpdateKillTest,
    testing::Values(KillRange{true, 1, 4}, KillRange{true, 5, 8}, KillRange{true, 9, 12},
                    KillRange{true, 13, 16}, KillRange{true, 17, 0}, KillRange{false, 1, 4},
                    KillRange{false, 5, 8}, KillRange{false, 9, 12}, KillRange{false, 13, 16},
                    KillRange{false, 17, 0}),
    KillRangeName);

// The start that undoes a killed install is itself killed at each of its
// changes in turn; the start after it finishes the undoing.
class UpdateUndoKillTest : public UpdateKillFixture,
                           public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(UpdateUndoKillTest, AKillWhileUndoingIsUndoneByTheNextStart) {
  // The install's last change before it is complete: the journal's last
  // write, which says so. Every item is in place before it.
  PutVersion1();
  ASSERT_EQ(0, RunUpdate(""));
  ASSERT_EQ("started ", starts_->NextLine(kProcessLimitMs));
  const int complete = ChangeNumber({": write ", "updater.journal"}, true);
  ASSERT_GT(complete, 0);
  const int first = GetParam().first, last = GetParam().second;
  for (int change = first; last == 0 || change <= last; ++change) {
    SCOPED_TRACE("undoing killed at change " + std::to_string(change));
    ASSERT_LT(change, 100);
    PutVersion1();
    ASSERT_EQ(kUpdateFaultExitCode, RunUpdate("exit " + std::to_string(complete)));
    ASSERT_TRUE(Read("wuzo") == version2_);
    const bool undone = RunUpdate("exit " + std::to_string(change)) != kUpdateFaultExitCode;
    if (undone)
      EXPECT_EQ("started ", starts_->NextLine(kProcessLimitMs));
    else
      StartTheProgram();
    EXPECT_EQ("old", FolderVersion());
    if (undone) {
      EXPECT_EQ(0, last);
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, UpdateUndoKillTest,
                         testing::Values(std::make_pair(1, 4), std::make_pair(5, 8),
                                         std::make_pair(9, 0)));

}  // namespace
}  // namespace shell
