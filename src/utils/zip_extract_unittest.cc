#include "utils/zip_extract.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "utils/zip_writer_test_util.h"

namespace utils {
namespace {

using testing_zip::Entries;
using testing_zip::MakeZerosZip;
using testing_zip::MakeZip;

// Every path below `root` except those under `keep`, relative to `root`.
std::vector<std::string> FilesOutside(const std::string& root, const std::string& keep) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    std::string path = item.path().string();
    if (path == keep || path.compare(0, keep.size() + 1, keep + "/") == 0) continue;
    found.push_back(path.substr(root.size()));
  }
  std::sort(found.begin(), found.end());
  return found;
}

class ZipExtractTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    // The destination lies two levels down, so that an escape of one or two
    // levels still lands inside the test folder where it can be seen.
    ASSERT_TRUE(folder_.MakeDir("in"));
    ASSERT_TRUE(folder_.MakeDir("in/deep"));
    ASSERT_TRUE(folder_.MakeDir("zips"));
  }

  FilePath Zip(const std::string& name) const { return FilePath(folder_.Wide("zips/" + name)); }
  FilePath Dest() const { return FilePath(folder_.Wide("in/deep/dest")); }
  std::string DestNative() const { return folder_.Native("in/deep/dest"); }

  platform::ScopedTestFolder folder_;
};

TEST_F(ZipExtractTest, HostileNamesWriteNothingOutsideTheDestination) {
  const std::string absolute = folder_.Native("escaped");
  const std::vector<std::string> names = {
      "../x",
      "../../x",
      "a/../../x",
      "a/../../../escaped",
      absolute,
      absolute + "/",
      "/x",
      "..\\x",
      "a\\..\\b",
      "..\\..\\escaped",
      "a\\b",
      "C:/x",
      "C:\\x",
      "c:x",
      "./x",
      "a//b",
      " . /x",
      " / ",
      std::string(300, 'n'),
      std::string(256, 'n'),
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string zip_name = "hostile" + std::to_string(i) + ".zip";
    ASSERT_TRUE(MakeZip(folder_.Native("zips/" + zip_name), {{names[i], "bad"}})) << names[i];
    EXPECT_FALSE(UnzipToDirectory(Zip(zip_name), Dest())) << names[i];
    EXPECT_EQ(FilesOutside(folder_.Native(), DestNative()),
              (std::vector<std::string>{"/in", "/in/deep", "/zips", "/zips/" + zip_name}))
        << names[i];
    std::filesystem::remove(folder_.Native("zips/" + zip_name));
  }
}

// An archive made on Unix records each entry's type: a symbolic link (its
// data the link's text), a device or a pipe is no file to write, and an
// archive that holds one is refused like one with a hostile name.
TEST_F(ZipExtractTest, EntriesThatAreNeitherFilesNorFoldersAreRefused) {
  const struct {
    const char* kind;
    std::string name;
    unsigned mode;
    bool extracted;
  } cases[] = {
      {"symbolic link", "wuzo.exe", 0120777, false},
      {"character device", "wuzo.exe", 0020644, false},
      {"block device", "wuzo.exe", 0060644, false},
      {"pipe", "wuzo.exe", 0010644, false},
      {"socket", "wuzo.exe", 0140755, false},
      {"regular file", "wuzo.exe", 0100755, true},
      {"no recorded type", "wuzo.exe", 0644, true},
      {"folder", "locales/", 0040755, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(DestNative());
    ASSERT_TRUE(MakeZip(folder_.Native("zips/kinds.zip"),
                        {{"first.txt", "1"}, {c.name, "/etc/passwd"}, {"last.txt", "3"}},
                        Z_DEFAULT_COMPRESSION, {0100644, c.mode, 0100644}));
    EXPECT_EQ(c.extracted, UnzipToDirectory(Zip("kinds.zip"), Dest()));
    EXPECT_EQ(c.extracted, folder_.Exists("in/deep/dest/" + c.name));
    EXPECT_EQ(c.extracted, folder_.Exists("in/deep/dest/last.txt"));
    std::string out = ">";
    EXPECT_EQ(c.extracted, ReadZipEntry(Zip("kinds.zip"), UTF8ToWide(c.name), &out));
    if (c.name.back() != '/')
      EXPECT_EQ(c.extracted ? ">/etc/passwd" : ">", out);
  }
}

TEST_F(ZipExtractTest, ExtractsFilesAndDirectoriesWithTrimmedPieces) {
  const std::string big(100000, 'x');
  ASSERT_TRUE(MakeZip(folder_.Native("zips/theme.zip"), {{"res-small/", ""},
                                                         {"res-small/a.png", "png-a"},
                                                         {" res-big / b.png ", "png-b"},
                                                         {"empty/dir/", ""},
                                                         {"n/big.bin", big},
                                                         {"MANIFEST.JSON", "{}"}}));
  ASSERT_TRUE(UnzipToDirectory(Zip("theme.zip"), Dest()));
  EXPECT_EQ(folder_.Read("in/deep/dest/res-small/a.png"), "png-a");
  EXPECT_EQ(folder_.Read("in/deep/dest/res-big/b.png"), "png-b");
  EXPECT_TRUE(std::filesystem::is_directory(DestNative() + "/empty/dir"));
  EXPECT_EQ(folder_.Read("in/deep/dest/n/big.bin"), big);
  EXPECT_EQ(folder_.Read("in/deep/dest/MANIFEST.JSON"), "{}");

  // Extracting again replaces the files.
  ASSERT_TRUE(MakeZip(folder_.Native("zips/again.zip"), {{"res-small/a.png", "new"}}));
  ASSERT_TRUE(UnzipToDirectory(Zip("again.zip"), Dest()));
  EXPECT_EQ(folder_.Read("in/deep/dest/res-small/a.png"), "new");
}

TEST_F(ZipExtractTest, StopsAtTheFirstBadEntryKeepingEarlierOnes) {
  ASSERT_TRUE(MakeZip(folder_.Native("zips/mixed.zip"),
                      {{"first.txt", "1"}, {"../second.txt", "2"}, {"third.txt", "3"}}));
  EXPECT_FALSE(UnzipToDirectory(Zip("mixed.zip"), Dest()));
  EXPECT_EQ(folder_.Read("in/deep/dest/first.txt"), "1");
  EXPECT_FALSE(folder_.Exists("in/deep/second.txt"));
  EXPECT_FALSE(folder_.Exists("in/deep/dest/third.txt"));
}

TEST_F(ZipExtractTest, ReadEntryIgnoresAsciiCase) {
  ASSERT_TRUE(MakeZip(folder_.Native("zips/pack.zip"), {{"res-small/a.png", "png"},
                                                        {"MANIFEST.JSON", "{\"name\":\"x\"}"},
                                                        {"ZOOM.png", "zoom"},
                                                        {"az.txt", "az"},
                                                        {"[@].txt", "brackets"}}));
  // Every letter from A to Z folds, and nothing beside them: '@' and '['
  // sit just outside the capitals, '`' and '{' just outside the small ones.
  const struct {
    const char16_t* wanted;
    const char* found;  // null: no such entry
  } cases[] = {
      {u"manifest.json", "{\"name\":\"x\"}"},
      {u"zoom.png", "zoom"},
      {u"Zoom.PNG", "zoom"},
      {u"AZ.TXT", "az"},
      {u"[@].TXT", "brackets"},
      {u"{`}.txt", nullptr},
      {u"absent.json", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.wanted));
    std::string out = ">";
    EXPECT_TRUE(ReadZipEntry(Zip("pack.zip"), c.wanted, &out));
    EXPECT_EQ(std::string(">") + (c.found ? c.found : ""), out);
  }
}

// Entries of many sizes, stored and packed, in an archive several times
// the size of what is read ahead: each one reads back whole, in any order
// (the look-ups seek back and forth across what was read ahead), and the
// whole archive unpacks to the same bytes.
TEST_F(ZipExtractTest, EveryEntryOfALargeArchiveReadsBackWhole) {
  uint32_t seed = 12345;
  auto noise = [&seed](size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>(seed >> 24);
    }
    return bytes;
  };
  const size_t kSizes[] = {0, 1, 45, 4096, 65535, 65536, 65537, 200000, 3, 70000};
  Entries stored, packed;
  for (size_t i = 0; i < 40; ++i) {
    const size_t size = kSizes[i % 10];
    std::string name = "res-big/" + std::to_string(i) + ".bin";
    // Half of them compress well, half are noise.
    std::string bytes = i % 2 ? noise(size) : std::string(size, static_cast<char>('a' + i % 26));
    stored.push_back({name, bytes});
    packed.push_back({name, bytes});
  }
  ASSERT_TRUE(MakeZip(folder_.Native("zips/stored.zip"), stored, 0));
  ASSERT_TRUE(MakeZip(folder_.Native("zips/packed.zip"), packed));
  for (const char* zip : {"stored.zip", "packed.zip"}) {
    SCOPED_TRACE(zip);
    for (size_t i : {39, 0, 17, 38, 1, 20, 7, 7, 30}) {
      std::string out;
      ASSERT_TRUE(ReadZipEntry(Zip(zip), UTF8ToWide(stored[i].first), &out)) << i;
      EXPECT_TRUE(out == stored[i].second) << i << ": " << out.size() << " bytes";
    }
    ASSERT_TRUE(UnzipToDirectory(Zip(zip), Dest()));
    for (const auto& entry : stored)
      EXPECT_TRUE(folder_.Read("in/deep/dest/" + entry.first) == entry.second) << entry.first;
  }
}

TEST_F(ZipExtractTest, ADamagedEntryFailsItsChecksum) {
  ASSERT_TRUE(MakeZip(folder_.Native("zips/bad.zip"), {{"manifest.json", "CONTENT-TO-DAMAGE"}}, 0));
  std::string bytes = folder_.Read("zips/bad.zip");
  size_t at = bytes.find("CONTENT-TO-DAMAGE");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  folder_.Write("zips/bad.zip", bytes);

  std::string out;
  EXPECT_FALSE(ReadZipEntry(Zip("bad.zip"), u"manifest.json", &out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(UnzipToDirectory(Zip("bad.zip"), Dest()));
  EXPECT_FALSE(folder_.Exists("in/deep/dest/manifest.json"));
}

// An update lands over the files it replaces: a damaged entry must leave
// the good file there as it was, and no temporary file behind.
TEST_F(ZipExtractTest, ADamagedEntryNeverReplacesAGoodFile) {
  ASSERT_TRUE(MakeZip(folder_.Native("zips/good.zip"), {{"bin/wuzo", "GOOD-PROGRAM"}}));
  ASSERT_TRUE(UnzipToDirectory(Zip("good.zip"), Dest()));
  ASSERT_TRUE(MakeZip(folder_.Native("zips/bad.zip"),
                      {{"bin/other", "fine"}, {"bin/wuzo", "DAMAGED-PROGRAM"}}, 0));
  std::string bytes = folder_.Read("zips/bad.zip");
  size_t at = bytes.find("DAMAGED-PROGRAM");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  folder_.Write("zips/bad.zip", bytes);

  EXPECT_FALSE(UnzipToDirectory(Zip("bad.zip"), Dest()));
  EXPECT_EQ(folder_.Read("in/deep/dest/bin/wuzo"), "GOOD-PROGRAM");
  EXPECT_EQ(folder_.Read("in/deep/dest/bin/other"), "fine");
  EXPECT_EQ(FilesOutside(DestNative(), DestNative() + "/none"),
            (std::vector<std::string>{"/bin", "/bin/other", "/bin/wuzo"}));
}

// Sizes are bounded per entry and per call; the entry that breaks a bound
// is not written (nor its temporary file left) and nothing after it either.
TEST_F(ZipExtractTest, ExpansionBeyondTheLimitsFailsCleanly) {
  ZipLimits limits;
  limits.max_entry_bytes = 1000;
  limits.max_total_bytes = 1500;
  const std::string under(1000, 'u');
  const struct {
    const char* name;
    Entries entries;
    std::vector<std::string> written;
  } cases[] = {
      {"entry at the bound", {{"a", under}}, {"/a"}},
      {"entry past the bound", {{"a", "1"}, {"b", under + "x"}, {"c", "3"}}, {"/a"}},
      {"archive past the bound", {{"a", under}, {"b", std::string(501, 'b')}, {"c", "3"}}, {"/a"}},
      {"archive at the bound", {{"a", under}, {"b", std::string(500, 'b')}}, {"/a", "/b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DestNative());
    ASSERT_TRUE(MakeZip(folder_.Native("zips/sized.zip"), c.entries));
    EXPECT_EQ(c.written.size() == c.entries.size(), UnzipToDirectory(Zip("sized.zip"), Dest(), limits));
    EXPECT_EQ(FilesOutside(DestNative(), DestNative() + "/none"), c.written);
    for (const auto& entry : c.entries) {
      std::string out = ">";
      bool fits = entry.second.size() <= limits.max_entry_bytes;
      EXPECT_EQ(fits, ReadZipEntry(Zip("sized.zip"), UTF8ToWide(entry.first), &out, limits));
      EXPECT_EQ(fits ? ">" + entry.second : ">", out);
    }
  }
}

// The directory alone tells whether an archive keeps within the limits, so
// that it can be refused before anything is written; extracting it holds to
// the same count.
TEST_F(ZipExtractTest, AnArchiveIsJudgedByItsDirectoryBeforeAnythingIsWritten) {
  ZipLimits limits;
  limits.max_entry_bytes = 1000;
  limits.max_total_bytes = 1500;
  limits.max_entries = 3;
  const std::string under(1000, 'u');
  const struct {
    const char* name;
    Entries entries;
    bool within;
  } cases[] = {
      {"entries at the count, bytes at the bounds",
       {{"a", under}, {"d/", ""}, {"d/b", std::string(500, 'b')}}, true},
      {"one entry more than the count", {{"a", "1"}, {"d/", ""}, {"d/b", "2"}, {"c", "3"}}, false},
      {"one entry past its bound", {{"a", "1"}, {"b", under + "x"}}, false},
      {"all entries past the total", {{"a", under}, {"b", std::string(501, 'b')}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DestNative());
    ASSERT_TRUE(MakeZip(folder_.Native("zips/counted.zip"), c.entries));
    EXPECT_EQ(c.within, CheckZipDirectory(Zip("counted.zip"), limits));
    if (c.entries.size() > limits.max_entries) {
      EXPECT_FALSE(UnzipToDirectory(Zip("counted.zip"), Dest(), limits));
      EXPECT_FALSE(std::filesystem::exists(DestNative()));
    }
  }
  EXPECT_FALSE(CheckZipDirectory(FilePath(folder_.Wide("zips/missing.zip")), limits));
}

// minizip reads a record's name, extra field and comment by the lengths the
// record claims, and walks whatever lies there (65,535 bytes of a claimed
// extra field cost it seconds): an archive with a record that claims more
// than the directory holds cannot be opened, whichever operation opens it,
// in a plain archive or a zip64 one.
TEST_F(ZipExtractTest, ARecordRunningPastTheDirectoryIsRefused) {
  const Entries entries = {{"first.txt", "one"}, {"last.txt", "two"}};
  ASSERT_TRUE(MakeZip(folder_.Native("zips/plain.zip"), entries));
  const std::string plain = folder_.Read("zips/plain.zip");
  const struct {
    const char* name;
    const char* entry;
    testing_zip::RecordLength field;
    uint16_t value;
    bool opens;
  } cases[] = {
      {"as written", "last.txt", testing_zip::kCommentLength, 0, true},
      {"the last extra field, 65,535 bytes", "last.txt", testing_zip::kExtraLength, 0xFFFF, false},
      {"the last extra field, one byte", "last.txt", testing_zip::kExtraLength, 1, false},
      {"the last comment", "last.txt", testing_zip::kCommentLength, 0xFFFF, false},
      {"the last name", "last.txt", testing_zip::kNameLength, 300, false},
      {"the first extra field, over the next record", "first.txt", testing_zip::kExtraLength, 10,
       false},
  };
  for (const auto& c : cases) {
    for (const std::string& archive : {plain, testing_zip::Zip64Archive(entries)}) {
      SCOPED_TRACE(std::string(c.name) + (archive == plain ? ", plain" : ", zip64"));
      std::string bytes = archive;
      ASSERT_TRUE(testing_zip::SetRecordLength(&bytes, c.entry, c.field, c.value));
      folder_.Write("zips/claims.zip", bytes);
      std::filesystem::remove_all(DestNative());
      EXPECT_EQ(c.opens, CheckZipDirectory(Zip("claims.zip"), ZipLimits()));
      std::string out = ">";
      EXPECT_EQ(c.opens, ReadZipEntry(Zip("claims.zip"), u"first.txt", &out));
      EXPECT_EQ(c.opens ? ">one" : ">", out);
      EXPECT_EQ(c.opens, UnzipToDirectory(Zip("claims.zip"), Dest()));
      EXPECT_EQ(c.opens ? "two" : "", folder_.Read("in/deep/dest/last.txt"));
      EXPECT_EQ(c.opens, std::filesystem::exists(DestNative()));
    }
  }
}

// An archive's comment may hide a zip64 locator, which minizip follows to
// a directory of its own: that directory is the one checked, and an
// archive whose directory minizip finds elsewhere than the check does (a
// locator cut short at the file's end, which minizip still follows) is
// refused.
TEST_F(ZipExtractTest, TheDirectoryCheckedIsTheOneMinizipReads) {
  using testing_zip::LittleEndian;
  ASSERT_TRUE(
      MakeZip(folder_.Native("zips/plain.zip"), {{"first.txt", "one"}, {"last.txt", "two"}}));
  const std::string plain = folder_.Read("zips/plain.zip");
  const size_t end = plain.rfind(LittleEndian(0x06054b50, 4));
  ASSERT_EQ(plain.size() - 22, end);
  // A directory of one record inside the comment, its zip64 end record and
  // a locator naming that.
  auto hidden = [&](uint16_t extra, size_t locator_bytes) {
    const std::string record = LittleEndian(0x02014b50, 4) + std::string(24, '\0') +
                               LittleEndian(1, 2) + LittleEndian(extra, 2) +
                               std::string(14, '\0') + "x";
    const std::string end64 =
        LittleEndian(0x06064b50, 4) + LittleEndian(44, 8) + LittleEndian(45, 2) +
        LittleEndian(45, 2) + std::string(8, '\0') + LittleEndian(1, 8) + LittleEndian(1, 8) +
        LittleEndian(record.size(), 8) + LittleEndian(0, 8);
    const std::string locator = LittleEndian(0x07064b50, 4) + LittleEndian(0, 4) +
                                LittleEndian(end + 22 + record.size(), 8) + LittleEndian(1, 4);
    const std::string comment = record + end64 + locator.substr(0, locator_bytes);
    return plain.substr(0, end + 20) + LittleEndian(comment.size(), 2) + comment;
  };
  const struct {
    const char* name;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"the archive as written", plain, true},
      {"its end record as far from the end as minizip looks",
       plain.substr(0, end + 20) + LittleEndian(65513, 2) + std::string(65513, 'c'), true},
      {"a hidden directory", hidden(0, 20), true},
      {"a hidden directory whose record runs past it", hidden(0xFFFF, 20), false},
      {"a hidden directory behind a locator cut short", hidden(0, 19), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("zips/comment.zip", c.bytes);
    EXPECT_EQ(c.accepted, CheckZipDirectory(Zip("comment.zip"), ZipLimits()));
  }
}

// Two entries for one path would have the second replace the first, or
// fail half-way: the directory check refuses the archive, as it refuses
// one of an entry that could not be extracted. Extracting one of two
// entries for a path (a theme pack is extracted without the check) writes
// nothing at all.
TEST_F(ZipExtractTest, TheDirectoryCheckRefusesTwoEntriesForOnePath) {
  enum Verdict { kAccepted, kOnePathTwice, kBadEntry };
  const struct {
    const char* name;
    Entries entries;
    std::vector<unsigned> modes;
    Verdict verdict;
  } cases[] = {
      {"distinct paths", {{"a.txt", "1"}, {"d/", ""}, {"d/a.txt", "2"}}, {}, kAccepted},
      {"names that differ in case", {{"a.txt", "1"}, {"A.txt", "2"}}, {}, kAccepted},
      {"one name twice", {{"a.txt", "1"}, {"b.txt", "x"}, {"a.txt", "2"}}, {}, kOnePathTwice},
      {"one path after trimming", {{"d/a.txt", "1"}, {" d / a.txt ", "2"}}, {}, kOnePathTwice},
      {"a file and a folder of one name", {{"a", "1"}, {"a/", ""}}, {}, kOnePathTwice},
      {"one folder twice", {{"d/", ""}, {"d/", ""}}, {}, kOnePathTwice},
      {"a file where a later entry needs a folder", {{"a", "1"}, {"a/b.txt", "2"}}, {},
       kOnePathTwice},
      {"a file where an earlier entry made a folder", {{"d/a/b.txt", "1"}, {"d/a", "2"}}, {},
       kOnePathTwice},
      {"a file beside a folder of a longer name", {{"a", "1"}, {"ab/c.txt", "2"}}, {}, kAccepted},
      {"a folder entry inside a folder entry", {{"d/", ""}, {"d/e/", ""}, {"d/e/f", "3"}}, {},
       kAccepted},
      {"a name that leaves the destination", {{"a.txt", "1"}, {"../b.txt", "2"}}, {}, kBadEntry},
      {"a symbolic link", {{"a.txt", "1"}, {"b.txt", "a.txt"}}, {0100644, 0120777}, kBadEntry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DestNative());
    ASSERT_TRUE(MakeZip(folder_.Native("zips/paths.zip"), c.entries, Z_DEFAULT_COMPRESSION,
                        c.modes));
    EXPECT_EQ(c.verdict == kAccepted, CheckZipDirectory(Zip("paths.zip"), ZipLimits()));
    EXPECT_EQ(c.verdict == kAccepted, UnzipToDirectory(Zip("paths.zip"), Dest()));
    if (c.verdict == kOnePathTwice)
      EXPECT_FALSE(folder_.Exists("in/deep/dest"));
    else
      EXPECT_EQ(c.verdict == kAccepted, folder_.Exists("in/deep/dest/" + c.entries.back().first));
  }
}

// A NUL ends a name where the file system reads it, so "readme.txt\0X"
// would land on "readme.txt" and pass the check for two entries of one
// path; no other control byte belongs in a name either. Every operation
// refuses such an archive, and extracting one writes nothing at all, not
// even the entries before the bad name.
TEST_F(ZipExtractTest, NamesHoldingControlBytesAreRefusedBeforeAnythingIsWritten) {
  const struct {
    std::string name;
    bool accepted;
  } cases[] = {
      {std::string("readme.txt\0X", 12), false},
      {std::string("readme.txt\0", 11), false},
      {"readme\x01.txt", false},
      {"readme.txt\x1F", false},
      {"read\tme.txt", false},
      {"read\nme.txt", false},
      {"readme\x7F.txt", false},
      {"d/readme.txt\x02/x.txt", false},
      {"readme .txt", true},
      {"readme\xC2\x80.txt", true},  // U+0080 is a character, not a byte below 0x20
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    std::filesystem::remove_all(DestNative());
    ASSERT_TRUE(testing_zip::MakeZipOfRawNames(
        folder_.Native("zips/names.zip"),
        {{"first.txt", "first"}, {"readme.txt", "the readme"}, {c.name, "another"}}));
    EXPECT_EQ(c.accepted, CheckZipDirectory(Zip("names.zip"), ZipLimits()));
    EXPECT_EQ(c.accepted, UnzipToDirectory(Zip("names.zip"), Dest()));
    EXPECT_EQ(c.accepted, folder_.Exists("in/deep/dest/first.txt"));
    if (c.accepted) {
      EXPECT_EQ("the readme", folder_.Read("in/deep/dest/readme.txt"));
    } else {
      EXPECT_FALSE(folder_.Exists("in/deep/dest"));
    }
    std::string out = ">";
    EXPECT_EQ(c.accepted, ReadZipEntry(Zip("names.zip"), u"nothing.txt", &out));
    EXPECT_EQ(">", out);
  }
}

// With the built-in limits a small archive cannot expand to fill the
// memory or the disk.
TEST_F(ZipExtractTest, ASmallArchiveThatExpandsHugelyIsRefused) {
  // A sane amount of the same makes its way through.
  ASSERT_TRUE(MakeZerosZip(folder_.Native("zips/fine.zip"), {{"fine.bin", 2}}));
  ASSERT_TRUE(UnzipToDirectory(Zip("fine.zip"), Dest()));
  EXPECT_EQ(std::filesystem::file_size(DestNative() + "/fine.bin"), 2u << 20);

  const int mib_over = static_cast<int>(ZipLimits().max_entry_bytes >> 20) + 1;
  ASSERT_TRUE(MakeZerosZip(folder_.Native("zips/bomb.zip"), {{"manifest.json", mib_over}}));
  EXPECT_LT(std::filesystem::file_size(folder_.Native("zips/bomb.zip")), 200000u);
  std::string out;
  EXPECT_FALSE(ReadZipEntry(Zip("bomb.zip"), u"manifest.json", &out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(UnzipToDirectory(Zip("bomb.zip"), Dest()));
  EXPECT_FALSE(folder_.Exists("in/deep/dest/manifest.json"));
}

TEST_F(ZipExtractTest, WhatIsNotAnArchiveFails) {
  folder_.Write("zips/plain.zip", "this is not a zip archive");
  std::string out;
  EXPECT_FALSE(ReadZipEntry(Zip("plain.zip"), u"manifest.json", &out));
  EXPECT_FALSE(UnzipToDirectory(Zip("plain.zip"), Dest()));
  EXPECT_FALSE(ReadZipEntry(Zip("missing.zip"), u"manifest.json", &out));
  EXPECT_FALSE(UnzipToDirectory(Zip("missing.zip"), Dest()));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace utils
