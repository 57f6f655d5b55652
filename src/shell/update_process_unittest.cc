#include "shell/update_process.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_service/update_package.h"
#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "shell/patch_writer_test_util.h"
#include "base/utf_string_conversions.h"
#include "shell/update_folder_changes.h"
#include "shell/update_journal.h"
#include "utils/zip_writer_test_util.h"

namespace shell {
namespace {

using testing_patch::MakePatch;
using utils::testing_zip::MakeZip;

// A program folder with an installed program and a package beside it; the
// restart is recorded instead of run.
class ApplyUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    PutVersion1();
  }

  void PutVersion1() {
    std::filesystem::remove_all(folder_.Native("locales"));
    std::filesystem::remove(folder_.Native("readme.txt"));
    folder_.Write("wuzo.exe", "program version 1");
    folder_.Write("notes.txt", "notes 1");
    folder_.MakeDir("locales");
    folder_.Write("locales/en.txt", "english 1");
    folder_.Write("locales/old.txt", "dropped in version 2");
  }

  int Apply(const utils::testing_zip::Entries& entries) {
    EXPECT_TRUE(MakeZip(folder_.Native("updater.zip"), entries));
    return ApplyUpdatePackage(FilePath(folder_.Wide("wuzo.exe")),
                              FilePath(folder_.Wide("updater.zip")),
                              [this](const FilePath& program) {
                                started_.push_back(program.ToWString());
                                return true;
                              });
  }

  // The installed files as they were before any update.
  void ExpectVersion1() {
    EXPECT_EQ("program version 1", folder_.Read("wuzo.exe"));
    EXPECT_EQ("notes 1", folder_.Read("notes.txt"));
    EXPECT_EQ("english 1", folder_.Read("locales/en.txt"));
    EXPECT_EQ("dropped in version 2", folder_.Read("locales/old.txt"));
    EXPECT_FALSE(folder_.Exists("wuzo.BAK"));
    EXPECT_FALSE(folder_.Exists("notes.BAK"));
  }

  // Applies a package of `entries` that must be refused: the installed
  // files stay as they were, a new readme.txt of the package is not
  // installed, nothing of the install stays, and the old program starts
  // again once.
  void ExpectRefused(const utils::testing_zip::Entries& entries) {
    started_.clear();
    EXPECT_EQ(1, Apply(entries));
    ExpectVersion1();
    EXPECT_FALSE(folder_.Exists("readme.txt"));
    ExpectNoUpdateFiles();
    ExpectRestartedOnce();
  }

  // The installed files after the package of `Version2Package`.
  void ExpectVersion2() {
    EXPECT_EQ("program version 2", folder_.Read("wuzo.exe"));
    EXPECT_EQ("notes 2", folder_.Read("notes.txt"));
    EXPECT_EQ("english 2", folder_.Read("locales/en.txt"));
    EXPECT_FALSE(folder_.Exists("locales/old.txt"));
    EXPECT_EQ("new file", folder_.Read("readme.txt"));
  }

  // What an install leaves of its own: nothing, but for `may_stay`.
  void ExpectNoUpdateFiles(const std::string& may_stay = "") {
    for (const char* name : {"wuzo.BAK", "notes.BAK", "updater.zip", "updater", "updater.old",
                             "updater.journal", "updater.journal.tmp", "manifest.json"}) {
      if (name != may_stay)
        EXPECT_FALSE(folder_.Exists(name)) << name;
    }
  }

  // A package with an item of each kind: a patched file, a file and a
  // folder replaced whole, and a new file.
  static utils::testing_zip::Entries Version2Package() {
    return {{"wuzo.exe.patch", MakePatch("program version 1", "program version 2")},
            {"notes.txt", "notes 2"},
            {"locales/en.txt", "english 2"},
            {"readme.txt", "new file"}};
  }

  void ExpectRestartedOnce() {
    ASSERT_EQ(1u, started_.size());
    EXPECT_EQ(folder_.Wide("wuzo.exe"), started_[0]);
  }

  platform::ScopedTestFolder folder_;
  std::vector<std::u16string> started_;
};

TEST_F(ApplyUpdateTest, PatchesAndReplacementsAreInstalledAndTheProgramRestarted) {
  ASSERT_EQ(0, Apply({{"wuzo.exe.patch", MakePatch("program version 1", "program version 2")},
                      {"notes.txt.patch", MakePatch("notes 1", "notes 2")},
                      {"locales/en.txt", "english 2"},
                      {"locales/zh.txt", "chinese 2"},
                      {"readme.txt", "new file"}}));
  EXPECT_EQ("program version 2", folder_.Read("wuzo.exe"));
  EXPECT_EQ("notes 2", folder_.Read("notes.txt"));
  // A directory replaces the installed one as a whole.
  EXPECT_EQ("english 2", folder_.Read("locales/en.txt"));
  EXPECT_EQ("chinese 2", folder_.Read("locales/zh.txt"));
  EXPECT_FALSE(folder_.Exists("locales/old.txt"));
  EXPECT_EQ("new file", folder_.Read("readme.txt"));
  for (const char* gone : {"wuzo.BAK", "notes.BAK", "updater.zip", "updater", "updater.old"})
    EXPECT_FALSE(folder_.Exists(gone)) << gone;
  ExpectRestartedOnce();
}

TEST_F(ApplyUpdateTest, AnyFailureLeavesTheInstalledProgramAsItWas) {
  std::string good = MakePatch("program version 1", "program version 2");
  struct Case {
    const char* name;
    utils::testing_zip::Entries entries;
  } cases[] = {
      {"a later patch is corrupt",
       {{"locales/en.txt", "english 2"},
        {"notes.txt.patch", MakePatch("notes 1", "notes 2").substr(0, 45)},
        {"wuzo.exe.patch", good}}},
      {"a patch for a missing file", {{"wuzo.exe.patch", good}, {"zzz.dll.patch", good}}},
      {"two patches for one new file", {{"wuzo.exe.patch", good}, {"wuzo.dll.patch", good}}},
      {"a patch and a whole file for one target",
       {{"notes.txt.patch", MakePatch("notes 1", "notes 2")}, {"notes.txt", "whole notes"}}},
      {"an item named like the journal", {{"readme.txt", "x"}, {"updater.journal", "{}"}}},
      {"an item named like the unpack folder", {{"wuzo.exe.patch", good}, {"updater", "x"}}},
      {"an item named like a damaged journal set aside",
       {{"readme.txt", "x"}, {"updater.journal.damaged-2", "{}"}}},
      {"an item named like a backup set aside", {{"readme.txt", "x"}, {"updater.old.kept/", ""}}},
      // The user's data and the phone's are no update's to replace.
      {"the contacts database", {{"readme.txt", "x"}, {"contact.db", "no contacts"}}},
      {"a database's journal beside it", {{"readme.txt", "x"}, {"wuzo.db-journal", "x"}}},
      {"the phone's folder", {{"readme.txt", "x"}, {"device/contacts/pim.db", "x"}}},
      {"the log, in capitals", {{"readme.txt", "x"}, {"DEBUG.LOG", "x"}}},
      {"an entry outside the folder", {{"readme.txt", "x"}, {"../escaped.txt", "x"}}},
      // No manifest file: the patches must not go unchecked, nor the folder
      // into the program folder.
      {"a folder named like the manifest", {{"manifest.json/", ""}, {"wuzo.exe.patch", good}}},
      {"a folder named like the manifest, with a file",
       {{"manifest.json/patches.txt", "x"}, {"readme.txt", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(c.entries);
  }
  struct stat info;
  EXPECT_NE(0, stat((folder_.Native() + "/../escaped.txt").c_str(), &info));
}

TEST_F(ApplyUpdateTest, APackageThatIsNotAZipChangesNothing) {
  folder_.Write("updater.zip", "not a zip archive");
  EXPECT_EQ(1, ApplyUpdatePackage(FilePath(folder_.Wide("wuzo.exe")),
                                  FilePath(folder_.Wide("updater.zip")),
                                  [this](const FilePath& program) {
                                    started_.push_back(program.ToWString());
                                    return true;
                                  }));
  ExpectVersion1();
  EXPECT_FALSE(folder_.Exists("updater"));
  ExpectRestartedOnce();
}

TEST_F(ApplyUpdateTest, ItemsLeftByAnEarlierUpdateAreNeverApplied) {
  ASSERT_TRUE(folder_.MakeDir("updater"));
  folder_.Write("updater/notes.txt", "left over from an interrupted update");
  ASSERT_EQ(0, Apply({{"readme.txt", "new file"}}));
  EXPECT_EQ("notes 1", folder_.Read("notes.txt"));
  EXPECT_EQ("new file", folder_.Read("readme.txt"));
}

TEST_F(ApplyUpdateTest, ReplacedAndPatchedFilesKeepTheirPermissionBits) {
  ASSERT_EQ(0, chmod(folder_.Native("wuzo.exe").c_str(), 0755));
  folder_.Write("helper", "helper 1");
  ASSERT_EQ(0, chmod(folder_.Native("helper").c_str(), 0750));
  ASSERT_EQ(0, Apply({{"wuzo.exe.patch", MakePatch("program version 1", "program version 2")},
                      {"helper", "helper 2"}}));
  struct stat info;
  ASSERT_EQ(0, stat(folder_.Native("wuzo.exe").c_str(), &info));
  EXPECT_EQ(0755u, info.st_mode & 07777);
  ASSERT_EQ(0, stat(folder_.Native("helper").c_str(), &info));
  EXPECT_EQ(0750u, info.st_mode & 07777);
  EXPECT_EQ("helper 2", folder_.Read("helper"));
}

// Sets WUZO_UPDATE_FAULT for the object's life.
class ScopedUpdateFault {
 public:
  explicit ScopedUpdateFault(const std::string& fault) {
    setenv("WUZO_UPDATE_FAULT", fault.c_str(), 1);
  }
  ~ScopedUpdateFault() { unsetenv("WUZO_UPDATE_FAULT"); }
};

// Each change of the install fails in turn (a full disk, a file in use),
// the second item's among them after the first was put in place: every
// time the installed program is whole and as it was, until the runs in
// which the failing change comes after the install was complete (its
// clean-up, which the next start finishes) or never comes.
TEST_F(ApplyUpdateTest, AFailureAtAnyChangeLeavesTheInstalledProgramAsItWas) {
  int failed_runs = 0;
  bool done = false;
  for (int change = 1; change < 100 && !done; ++change) {
    SCOPED_TRACE(change);
    ScopedUpdateFault fault("fail " + std::to_string(change));
    started_.clear();
    PutVersion1();
    if (Apply(Version2Package()) == 0) {
      ExpectVersion2();
      done = !folder_.Exists("updater.journal");
      if (!done)
        EXPECT_TRUE(RecoverInterruptedUpdate(FilePath(folder_.Wide("wuzo.exe"))));
      ExpectVersion2();
    } else {
      ++failed_runs;
      ExpectVersion1();
      EXPECT_FALSE(folder_.Exists("readme.txt"));
    }
    ExpectNoUpdateFiles();
    ExpectRestartedOnce();
  }
  EXPECT_TRUE(done);
  EXPECT_GT(failed_runs, 0);
}

// A failure at one change and another while the install is undone (a disk
// that keeps refusing): the journal and the install's files stay, so that
// the next start finishes the undoing; the installed program is then as it
// was, new items gone.
TEST_F(ApplyUpdateTest, AFailureWhileUndoingIsFinishedByTheNextStart) {
  bool done = false;
  for (int change = 1; change < 100 && !done; ++change) {
    for (int undoing = change + 1; undoing <= change + 12; ++undoing) {
      SCOPED_TRACE(std::to_string(change) + ", then " + std::to_string(undoing));
      started_.clear();
      PutVersion1();
      bool installed = false;
      {
        ScopedUpdateFault fault("fail " + std::to_string(change) + " " + std::to_string(undoing));
        installed = Apply(Version2Package()) == 0;
      }
      if (undoing == change + 1)
        done = installed && !folder_.Exists("updater.journal");
      EXPECT_TRUE(RecoverInterruptedUpdate(FilePath(folder_.Wide("wuzo.exe"))));
      if (installed) {
        ExpectVersion2();
      } else {
        ExpectVersion1();
        EXPECT_FALSE(folder_.Exists("readme.txt"));
      }
      // A download whose deletion failed stays until the next one replaces it.
      ExpectNoUpdateFiles("updater.zip");
      ExpectRestartedOnce();
    }
  }
  EXPECT_TRUE(done);
}

// The package's manifest vouches for each patch with the digests of the
// file it was made for and of the file it makes.
TEST_F(ApplyUpdateTest, APatchIsAppliedOnlyToTheFileItWasMadeFor) {
  const std::string program_patch = MakePatch("program version 1", "program version 2");
  const std::string notes_patch = MakePatch("notes 1", "notes 2");
  const std::string vouched = fake_service::UpdateManifestJson(
      {{"wuzo.exe", "program version 1", "program version 2"}, {"notes.txt", "notes 1", "notes 2"}});
  struct Case {
    const char* name;
    std::string installed_notes;
    std::string manifest;
    bool installs;
  } cases[] = {
      {"the files it was made for", "notes 1", vouched, true},
      {"a locally changed file", "notes 1, edited", vouched, false},
      {"a patch that makes another file", "notes 1",
       fake_service::UpdateManifestJson({{"wuzo.exe", "program version 1", "program version 2"},
                                         {"notes.txt", "notes 1", "notes 3"}}),
       false},
      // An earlier run of this update put it there: it is not patched again.
      {"a file already in its new version", "notes 2", vouched, true},
      {"a patch the manifest leaves out", "notes 1",
       fake_service::UpdateManifestJson({{"wuzo.exe", "program version 1", "program version 2"}}),
       false},
      {"a manifest that is no JSON", "notes 1", "{\"patches\": {", false},
      {"a digest that is no digest", "notes 1",
       R"({"patches": {"wuzo.exe.patch": {"old_sha256": "x", "new_sha256": "y"}}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    started_.clear();
    folder_.Write("notes.txt", c.installed_notes);
    EXPECT_EQ(c.installs ? 0 : 1, Apply({{"wuzo.exe.patch", program_patch},
                                         {"notes.txt.patch", notes_patch},
                                         {"manifest.json", c.manifest}}));
    EXPECT_EQ(c.installs ? "program version 2" : "program version 1", folder_.Read("wuzo.exe"));
    EXPECT_EQ(c.installs ? "notes 2" : c.installed_notes, folder_.Read("notes.txt"));
    ExpectNoUpdateFiles();
    ExpectRestartedOnce();
    folder_.Write("wuzo.exe", "program version 1");
  }
}

// A journal that cannot be read says nothing of whose the backup is: it is
// kept under another name, the backup's copy of an item the folder holds
// goes with the backup, one of an item the folder lacks comes back first,
// and the update installs.
TEST_F(ApplyUpdateTest, ADamagedJournalIsSetAsideAndTheUpdateInstalled) {
  const char journal[] = "{\"state\": \"inst";
  ASSERT_TRUE(folder_.MakeDir("updater.old"));
  folder_.Write("updater.old/wuzo.exe", "program version 0");
  folder_.Write("updater.old/helper", "helper only here");
  folder_.Write("updater.journal", journal);
  EXPECT_EQ(0, Apply(Version2Package()));
  ExpectVersion2();
  ExpectNoUpdateFiles();
  EXPECT_EQ(journal, folder_.Read("updater.journal.damaged"));
  EXPECT_EQ("helper only here", folder_.Read("helper"));
  ExpectRestartedOnce();
}

// A backup without a journal whose items the folder holds goes.
TEST_F(ApplyUpdateTest, ABackupWithoutAJournalIsRemovedAndTheUpdateInstalled) {
  ASSERT_TRUE(folder_.MakeDir("updater.old"));
  folder_.Write("updater.old/wuzo.exe", "program version 0");
  EXPECT_EQ(0, Apply(Version2Package()));
  ExpectVersion2();
  ExpectNoUpdateFiles();
  ExpectRestartedOnce();
}

// A journal names each top-level item of a package; a package holds at most
// kMaxUpdatePackageEntries entries, each name at most 255 bytes. The
// longest journal such a package makes, whatever its names escape to, is
// read back whole; one that could not be is never written.
TEST_F(ApplyUpdateTest, EveryJournalWrittenIsReadBack) {
  // 255 bytes of a name whose characters escape to six times their size,
  // or as UTF-8 of two, three and four bytes to 6 or 12 escaped bytes.
  struct Case {
    const char* name;
    std::u16string unit;
    size_t items;
    bool written;
  } cases[] = {
      {"escaped ASCII", u"<", kMaxUpdatePackageEntries, true},
      {"two-byte UTF-8", u"\u00e9", kMaxUpdatePackageEntries, true},
      {"three-byte UTF-8", u"\u5f20", kMaxUpdatePackageEntries, true},
      {"four-byte UTF-8", u"\U0001F600", kMaxUpdatePackageEntries, true},
      {"far more items than a package holds", u"<", 6 * kMaxUpdatePackageEntries, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateJournal journal;
    journal.unpack = u"updater";
    journal.package = u"updater.zip";
    // Unique names of up to 249 bytes before ".BAK" or ".patch" (255 bytes
    // in the zip), a number of up to five digits first.
    std::u16string fill;
    while (WideToUTF8(fill + c.unit).size() <= 249 - 5)
      fill += c.unit;
    for (size_t i = 0; i < c.items; ++i) {
      const std::u16string name = UTF8ToWide(std::to_string(i)) + fill;
      journal.items.push_back({name, i % 2 == 0, name + u".BAK"});
    }
    std::filesystem::remove(folder_.Native("updater.journal"));
    {
      UpdateFolderChanges changes;
      EXPECT_EQ(c.written, WriteUpdateJournal(FilePath(folder_.Wide()), journal, &changes));
    }
    UpdateJournal read;
    EXPECT_EQ(c.written ? kJournalRead : kNoJournal,
              ReadUpdateJournal(FilePath(folder_.Wide()), &read));
    if (!c.written)
      continue;
    ASSERT_EQ(journal.items.size(), read.items.size());
    for (size_t i = 0; i < read.items.size(); ++i) {
      EXPECT_EQ(journal.items[i].name, read.items[i].name);
      EXPECT_EQ(journal.items[i].had_old, read.items[i].had_old);
      EXPECT_EQ(journal.items[i].staged, read.items[i].staged);
    }
    EXPECT_EQ(u"updater", read.unpack);
    EXPECT_EQ(u"updater.zip", read.package);
  }
  std::filesystem::remove(folder_.Native("updater.journal"));
}

// A package over the limits is refused from its zip directory: entries
// beyond the count, or more bytes than allowed.
TEST_F(ApplyUpdateTest, APackageOverTheLimitsIsRefusedBeforeAnyChange) {
  utils::testing_zip::Entries many;
  for (uint64_t i = 0; i <= kMaxUpdatePackageEntries; ++i)
    many.push_back({"item" + std::to_string(i), "x"});
  struct Case {
    const char* name;
    utils::testing_zip::Entries entries;
  } cases[] = {
      {"one entry more than the count", many},
      {"more bytes than a package may hold",
       {{"a.bin", std::string(kMaxUpdateEntryBytes, 'a')},
        {"b.bin", std::string(kMaxUpdateEntryBytes, 'b')},
        {"readme.txt", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(c.entries);
    EXPECT_FALSE(folder_.Exists("item0"));
  }
}

}  // namespace
}  // namespace shell
