#include "shell/binary_patcher.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "shell/patch_writer_test_util.h"

namespace shell {
namespace {

using testing_patch::Assemble;
using testing_patch::MakePatch;
using testing_patch::Segment;
using testing_patch::Value;

std::string RandomBytes(std::mt19937* rng, size_t size) {
  std::string out(size, '\0');
  for (char& c : out)
    c = static_cast<char>((*rng)() & 0xFF);
  return out;
}

TEST(BinaryPatcherTest, PatchesRebuildTheNewFileByteForByte) {
  std::mt19937 rng(27);
  std::string old_file = RandomBytes(&rng, 5000);
  std::string edited = old_file;
  edited[10] ^= 0x5A;
  edited.insert(2000, "inserted text");
  edited.erase(4000, 300);
  std::string grown = old_file + RandomBytes(&rng, 777);
  struct Case {
    const char* name;
    std::string old_data, new_data;
    std::vector<Segment> segments;  // empty: the plain writer
  } cases[] = {
      {"identity", old_file, old_file, {}},
      {"small edits", old_file, edited, {{2000, 13, 0}, {1987, 0, 2000}, {713, 0, 4287}}},
      {"both empty", "", "", {}},
      {"empty old file", "", RandomBytes(&rng, 300), {}},
      {"empty new file", old_file, "", {}},
      {"grown", old_file, grown, {}},
      {"shrunk", old_file, old_file.substr(0, 1234), {}},
      // The second stretch reads the old file again from an earlier place.
      {"negative seek", old_file, old_file.substr(3000, 1000) + old_file.substr(100, 500),
       {{1000, 0, 3000}, {500, 0, 100}}},
      // Pairs that start before the old file and run past its end.
      {"pairs outside the old file", old_file.substr(0, 100), RandomBytes(&rng, 400),
       {{150, 0, -50}, {250, 0, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string patch = c.segments.empty() ? MakePatch(c.old_data, c.new_data)
                                           : MakePatch(c.old_data, c.new_data, c.segments);
    std::string out = "untouched", error;
    ASSERT_TRUE(PatchBytes(c.old_data, patch, &out, &error)) << error;
    EXPECT_EQ(c.new_data, out);
    EXPECT_EQ("", error);
  }
}

TEST(BinaryPatcherTest, RandomFilesAndRandomStretchesRoundTrip) {
  std::mt19937 rng(4040);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::string old_data = RandomBytes(&rng, rng() % 3000);
    std::string new_data = RandomBytes(&rng, rng() % 3000);
    std::vector<Segment> segments;
    for (int64_t pos = 0; pos < static_cast<int64_t>(new_data.size());) {
      int64_t left = static_cast<int64_t>(new_data.size()) - pos;
      int64_t diff = std::min<int64_t>(left, rng() % 500);
      int64_t extra = std::min<int64_t>(left - diff, rng() % 200);
      int64_t start = static_cast<int64_t>(rng() % (old_data.size() + 400)) - 200;
      segments.push_back({diff, extra, start});
      pos += diff + extra;
    }
    std::string patch = segments.empty() ? MakePatch(old_data, new_data)
                                         : MakePatch(old_data, new_data, segments);
    std::string out, error;
    ASSERT_TRUE(PatchBytes(old_data, patch, &out, &error)) << error;
    EXPECT_EQ(new_data, out);
  }
}

// A header with the three lengths as given, followed by `rest`.
std::string Header(const std::string& x, const std::string& y, const std::string& size,
                   const std::string& rest = "") {
  return "BSDIFF40" + x + y + size + rest;
}

TEST(BinaryPatcherTest, DamagedOrLyingPatchesFailWithoutOutput) {
  const std::string old_data = "0123456789abcdef";
  const std::string good = MakePatch(old_data, "0123456789ABCDEF!!");
  const std::string diff(10, '\0');
  const int64_t kBig = int64_t{1} << 31;
  struct Case {
    const char* name;
    std::string patch;
  } cases[] = {
      {"empty", ""},
      {"short header", good.substr(0, 31)},
      {"wrong magic", "BSDIFF41" + good.substr(8)},
      {"negative control length", Header(Value(-1), Value(0), Value(0))},
      {"negative new size", Header(Value(0), Value(0), Value(-5))},
      {"new size of 2^31", Header(Value(0), Value(0), Value(kBig))},
      {"new size above 32 bits", Header(Value(0), Value(0), Value(int64_t{1} << 40))},
      {"lengths past the file", Header(Value(1000), Value(1000), Value(4), good.substr(32))},
      {"truncated blocks", good.substr(0, good.size() - 30)},
      {"diff run past the new size", Assemble({{11, 0, 0}}, diff + "x", "", 10)},
      {"extra run past the new size", Assemble({{5, 6, 0}}, diff.substr(0, 5), "abcdef", 10)},
      {"negative diff count", Assemble({{-4, 14, 0}}, "", std::string(14, 'e'), 10)},
      {"negative extra count", Assemble({{10, -2, 0}, {2, 0, 0}}, diff + "zz", "", 10)},
      {"control value of 2^31", Assemble({{kBig, 0, 0}}, diff, "", 10)},
      {"seek of 2^31", Assemble({{5, 0, kBig}, {5, 0, 0}}, diff, "", 10)},
      {"control block ends early", Assemble({{4, 0, 0}}, diff, "", 10)},
      {"difference block ends early", Assemble({{10, 0, 0}}, diff.substr(0, 6), "", 10)},
      {"extra block ends early", Assemble({{0, 10, 0}}, "", "abc", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "untouched", error;
    EXPECT_FALSE(PatchBytes(old_data, c.patch, &out, &error));
    EXPECT_EQ(kCorruptPatch, error);
    EXPECT_EQ("untouched", out);
  }
}

TEST(BinaryPatcherTest, ANewSizeAboveTheLimitIsRefusedBeforeAnyMemoryIsTaken) {
  std::string patch = MakePatch("", std::string(2000, 'n'));
  std::string out, error;
  EXPECT_FALSE(PatchBytes("", patch, &out, &error, 1000));
  EXPECT_NE(kCorruptPatch, error);
  EXPECT_TRUE(PatchBytes("", patch, &out, &error, 2000));
}

TEST(BinaryPatcherTest, FilesArePatchedAndAFailureWritesNothing) {
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  folder.Write("old", "the old version");
  folder.Write("good.patch", MakePatch("the old version", "the new version, longer"));
  folder.Write("bad.patch", MakePatch("the old version", "x").substr(0, 40));
  std::string error;
  ASSERT_TRUE(ApplyBinaryPatch(FilePath(folder.Wide("old")), FilePath(folder.Wide("new")),
                               FilePath(folder.Wide("good.patch")), &error))
      << error;
  EXPECT_EQ("the new version, longer", folder.Read("new"));
  EXPECT_EQ("the old version", folder.Read("old"));

  EXPECT_FALSE(ApplyBinaryPatch(FilePath(folder.Wide("old")), FilePath(folder.Wide("other")),
                                FilePath(folder.Wide("bad.patch")), &error));
  EXPECT_EQ(kCorruptPatch, error);
  EXPECT_FALSE(folder.Exists("other"));
  EXPECT_FALSE(ApplyBinaryPatch(FilePath(folder.Wide("missing")), FilePath(folder.Wide("other")),
                                FilePath(folder.Wide("good.patch")), &error));
  EXPECT_FALSE(folder.Exists("other"));
}

}  // namespace
}  // namespace shell
