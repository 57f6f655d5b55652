/*
 * Checks PatchBytes and ApplyBinaryPatch by building patches with the test writer helpers,
 * applying them, and comparing the rebuilt bytes, the error text and what the output held before.
 * Round-trip cases use the plain writer or hand-picked and random stretches, some of which pair
 * new bytes with old positions before or past the old file. A table of malformed headers, lengths,
 * counts and short blocks must all fail with kCorruptPatch and leave a pre-filled output as it
 * was. File-level cases check that a failure or a digest mismatch writes nothing. A child process
 * under a memory cap shows that a declared size takes no memory and that running out reads as a
 * corrupt patch.
 */
#include "shell/binary_patcher.h"

#include <bzlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "shell/patch_writer_test_util.h"
#include "shell/sha256_hex.h"
#include "testing/child_process.h"

namespace shell {
namespace {

using testing_patch::Assemble;
using testing_patch::Compress;
using testing_patch::MakePatch;
using testing_patch::Segment;
using testing_patch::Value;

// An output that already holds `text`, to show that a failed patch leaves it so.
void Fill(PatchOutput* out, const std::string& text) {
  std::memcpy(out->Append(text.size()), text.data(), text.size());
}

// Each byte is the low eight bits of one draw, so a fixed seed gives the same bytes on every run.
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
  // `edited` flips byte 10, inserts 13 bytes at 2000 and then erases 300 at 4000, leaving 5000 +
  // 13 - 300 = 4713 bytes.
  std::string grown = old_file + RandomBytes(&rng, 777);
  // The "small edits" segments add up to 2000 + 13 + 1987 + 713 = 4713. New bytes 2000..2012 are
  // the inserted text, new 2013..3999 pair with old 2000..3986, and after the erased stretch new
  // 4000 on pairs with old 4287 through 4999. The "negative seek" case likewise shows that a
  // segment's third value is the old position where its difference run starts.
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
  // In "pairs outside the old file" the old file is 100 bytes long. The first run pairs new 0..149
  // with old -50..99, so PatchBytes adds old bytes only to new 50..149. The second run starts at
  // old 60 and overlaps the file for 40 of its 250 bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string patch = c.segments.empty() ? MakePatch(c.old_data, c.new_data)
                                           : MakePatch(c.old_data, c.new_data, c.segments);
    PatchOutput out;
    // Pre-filled, so a success has to replace what the output held rather than add to it;
    // PatchBytes hands over its buffer with Swap.
    Fill(&out, "untouched");
    std::string error;
    // ASSERT ends the whole test at the first failing case, since comparing bytes after a failure
    // shows nothing.
    ASSERT_TRUE(PatchBytes(c.old_data, patch, &out, &error)) << error;
    EXPECT_EQ(c.new_data, out.bytes());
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
    // A difference run is up to 499 bytes and an extra run up to 199, both clipped to what is left
    // of the new file. A round where both come out 0 adds a segment and moves nothing, and the
    // loop simply draws again.
    for (int64_t pos = 0; pos < static_cast<int64_t>(new_data.size());) {
      int64_t left = static_cast<int64_t>(new_data.size()) - pos;
      int64_t diff = std::min<int64_t>(left, rng() % 500);
      int64_t extra = std::min<int64_t>(left - diff, rng() % 200);
      // Starts range from -200 to the old size + 199, so runs often begin before the old file or
      // end past it. With an empty old file the range is -200..199.
      int64_t start = static_cast<int64_t>(rng() % (old_data.size() + 400)) - 200;
      segments.push_back({diff, extra, start});
      pos += diff + extra;
    }
    // An empty new file yields no segments, and the plain writer builds its patch.
    std::string patch = segments.empty() ? MakePatch(old_data, new_data)
                                         : MakePatch(old_data, new_data, segments);
    PatchOutput out;
    std::string error;
    ASSERT_TRUE(PatchBytes(old_data, patch, &out, &error)) << error;
    EXPECT_EQ(new_data, out.bytes());
  }
}

// A header with the three lengths as given, followed by `rest`.
std::string Header(const std::string& x, const std::string& y, const std::string& size,
                   const std::string& rest = "") {
  // The three fields are taken as already encoded, so a case can place a negative, oversized or
  // mismatched value in any of them.
  return "BSDIFF40" + x + y + size + rest;
}

TEST(BinaryPatcherTest, DamagedOrLyingPatchesFailWithoutOutput) {
  const std::string old_data = "0123456789abcdef";
  const std::string good = MakePatch(old_data, "0123456789ABCDEF!!");
  const std::string diff(10, '\0');
  // 2^31 is one above the largest signed 32-bit value, so ReadValue refuses it wherever it
  // appears.
  const int64_t kBig = int64_t{1} << 31;
  // Blocks that decode whole although the header says the difference block
  // runs one byte past the file; the extra block is never read.
  const std::string ctrl_block = Compress(Value(10) + Value(0) + Value(0));
  const std::string diff_block = Compress(diff);
  // In "lengths one byte past the file" the body is exactly ctrl_block + diff_block, so the
  // declared lengths exceed it by one and PatchBytes stops at its length check even though both
  // blocks would decode. "diff run past the new size" asks for 11 difference bytes when only 10
  // remain. "seek of 2^31" fails in ReadValue before any seek is applied.
  struct Case {
    const char* name;
    std::string patch;
  } cases[] = {
      {"empty", ""},
      {"short header", good.substr(0, 31)},
      {"wrong magic", "BSDIFF41" + good.substr(8)},
      {"negative control length", Header(Value(-1), Value(0), Value(0))},
      // As unsigned numbers the two lengths would add up to nothing.
      {"negative control length beside a positive one", Header(Value(-1), Value(1), Value(0))},
      {"negative new size", Header(Value(0), Value(0), Value(-5))},
      {"new size of 2^31", Header(Value(0), Value(0), Value(kBig))},
      {"new size above 32 bits", Header(Value(0), Value(0), Value(int64_t{1} << 40))},
      {"lengths past the file", Header(Value(1000), Value(1000), Value(4), good.substr(32))},
      {"lengths one byte past the file",
       Header(Value(static_cast<int64_t>(ctrl_block.size())),
              Value(static_cast<int64_t>(diff_block.size()) + 1), Value(10), ctrl_block + diff_block)},
      {"truncated blocks", good.substr(0, good.size() - 30)},
      {"diff run past the new size", Assemble({{11, 0, 0}}, diff + "x", "", 10)},
      {"diff run far past the new size",
       Assemble({{1 << 20, 0, 0}}, std::string(1 << 20, 'd'), "", 10)},
      {"extra run far past the new size",
       Assemble({{4, 1 << 20, 0}}, diff.substr(0, 4), std::string(1 << 20, 'e'), 10)},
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
    PatchOutput out;
    Fill(&out, "untouched");
    std::string error;
    EXPECT_FALSE(PatchBytes(old_data, c.patch, &out, &error));
    // PatchBytes sets kCorruptPatch before its first check, so whichever check stops a case, the
    // text is the same.
    EXPECT_EQ(kCorruptPatch, error);
    // The output stays "untouched" because PatchBytes swaps its result in only after the whole
    // loop has succeeded.
    EXPECT_EQ("untouched", out.bytes());
  }
}

TEST(BinaryPatcherTest, ANewSizeAboveTheLimitIsRefusedBeforeAnyMemoryIsTaken) {
  std::string patch = MakePatch("", std::string(2000, 'n'));
  PatchOutput out;
  std::string error;
  // A declared size of 2000 against a limit of 1000 is refused with its own message, not
  // kCorruptPatch.
  EXPECT_FALSE(PatchBytes("", patch, &out, &error, 1000));
  EXPECT_NE(kCorruptPatch, error);
  // The size check is strictly greater-than, so the same patch applies when the limit is exactly
  // 2000.
  EXPECT_TRUE(PatchBytes("", patch, &out, &error, 2000));
}

TEST(BinaryPatcherTest, FilesArePatchedAndAFailureWritesNothing) {
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  folder.Write("old", "the old version");
  folder.Write("good.patch", MakePatch("the old version", "the new version, longer"));
  folder.Write("bad.patch", MakePatch("the old version", "x").substr(0, 40));
  // The first triple writes 5 of the 20 declared bytes. The second asks for 2^20 more, above the
  // 15 left, so it is refused before any of those bytes are appended.
  folder.Write("overrun.patch",
               Assemble({{5, 0, 0}, {1 << 20, 0, 0}}, std::string((1 << 20) + 5, '\0'), "", 20));
  std::string error;
  ASSERT_TRUE(ApplyBinaryPatch(FilePath(folder.Wide("old")), FilePath(folder.Wide("new")),
                               FilePath(folder.Wide("good.patch")), {}, &error))
      << error;
  EXPECT_EQ("the new version, longer", folder.Read("new"));
  EXPECT_EQ("the old version", folder.Read("old"));

  // ApplyBinaryPatch writes only after PatchBytes and the digest check succeed, so neither bad
  // patch may create "other".
  for (const char* bad : {"bad.patch", "overrun.patch"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ApplyBinaryPatch(FilePath(folder.Wide("old")), FilePath(folder.Wide("other")),
                                  FilePath(folder.Wide(bad)), {}, &error));
    EXPECT_EQ(kCorruptPatch, error);
    EXPECT_FALSE(folder.Exists("other"));
  }
  // A missing old file fails at the first read, before the patch is looked at.
  EXPECT_FALSE(ApplyBinaryPatch(FilePath(folder.Wide("missing")), FilePath(folder.Wide("other")),
                                FilePath(folder.Wide("good.patch")), {}, &error));
  EXPECT_FALSE(folder.Exists("other"));
}

TEST(BinaryPatcherTest, DigestsVouchForTheOldFileAndTheNewOne) {
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  folder.Write("old", "the old version");
  folder.Write("good.patch", MakePatch("the old version", "the new version"));
  const std::string old_digest = Sha256Hex("the old version");
  const std::string new_digest = Sha256Hex("the new version");
  const std::string other_digest = Sha256Hex("another version");
  const struct {
    const char* name;
    PatchDigests expected;
    bool applies;
  } cases[] = {
      {"both match", {old_digest, new_digest}, true},
      {"no digests", {"", ""}, true},
      {"another old file", {other_digest, new_digest}, false},
      {"another new file", {old_digest, other_digest}, false},
      {"only the old one, another", {other_digest, ""}, false},
      {"only the new one, another", {"", other_digest}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(c.applies, ApplyBinaryPatch(FilePath(folder.Wide("old")), FilePath(folder.Wide("new")),
                                          FilePath(folder.Wide("good.patch")), c.expected, &error));
    EXPECT_EQ(c.applies, folder.Exists("new"));
    EXPECT_EQ(c.applies, error.empty()) << error;
    if (c.applies) EXPECT_EQ("the new version", folder.Read("new"));
    // Removing "new" after each case lets the next case's Exists check see only what its own call
    // wrote.
    unlink(folder.Native("new").c_str());
  }
}

// A bzip2 stream of `mib` MiB of zero bytes, compressed a MiB at a time: a
// few dozen bytes that expand to all of it.
std::string CompressedZeros(int mib) {
  bz_stream stream = {};
  // A failed init gives an empty string.
  if (BZ2_bzCompressInit(&stream, 9, 0, 0) != BZ_OK)
    return std::string();
  std::string zeros(1 << 20, '\0'), out;
  char buffer[4096];
  // Rounds 0..mib-1 each feed one MiB with BZ_RUN, looping until bzip2 has taken all the input.
  // The last round feeds nothing and repeats BZ_FINISH until it stops returning BZ_FINISH_OK,
  // which ends the stream.
  for (int i = 0, result = BZ_RUN_OK; i <= mib; ++i) {
    const bool last = i == mib;
    stream.next_in = last ? nullptr : &zeros[0];
    stream.avail_in = last ? 0 : static_cast<unsigned>(zeros.size());
    do {
      stream.next_out = buffer;
      stream.avail_out = sizeof(buffer);
      result = BZ2_bzCompress(&stream, last ? BZ_FINISH : BZ_RUN);
      out.append(buffer, sizeof(buffer) - stream.avail_out);
    } while (last ? result == BZ_FINISH_OK : stream.avail_in > 0);
  }
  BZ2_bzCompressEnd(&stream);
  return out;
}

constexpr int kMemoryLimitMib = 48;

// Runs under a memory limit of kMemoryLimitMib above what the process uses
// at its start: an address-space limit, or under a sanitizer (which needs
// its address space) the sanitizer's own allocation limit that its parent
// sets. Returns 0, or the number of the case that failed.
WUZO_CHILD_MAIN(patch_under_memory_limit) {
  // Every patch is made before the limit.
  const std::string empty_stream = testing_patch::Compress("");
  // A header that declares a new file of 256 MiB, and three empty blocks.
  const std::string hostile = "BSDIFF40" + Value(static_cast<int64_t>(empty_stream.size())) +
                              Value(static_cast<int64_t>(empty_stream.size())) +
                              Value(static_cast<int64_t>(kMaxPatchedFileBytes)) + empty_stream +
                              empty_stream + empty_stream;
  // Guards the layout this case relies on; a mismatch ends with code 1 before any limit is set.
  if (hostile.size() != 74)
    return 1;
  // An honest patch whose new file is more than the memory left.
  const int64_t big = int64_t{2 * kMemoryLimitMib} << 20;
  const std::string control = Value(big) + Value(0) + Value(0);
  const std::string zeros = CompressedZeros(2 * kMemoryLimitMib);
  const std::string control_block = testing_patch::Compress(control);
  const std::string too_big = "BSDIFF40" + Value(static_cast<int64_t>(control_block.size())) +
                              Value(static_cast<int64_t>(zeros.size())) + Value(big) +
                              control_block + zeros + testing_patch::Compress("");
  const std::string small = MakePatch("old", "the new file");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The first field of statm is the process's total virtual size in pages, so the limit becomes
  // the current size plus 48 MiB.
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  if (!(statm >> pages))
    return 2;
  const uint64_t used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = used + (uint64_t{kMemoryLimitMib} << 20);
  // An address-space limit makes realloc return null rather than ending the process, and that null
  // reaches PatchBytes through Append.
  if (setrlimit(RLIMIT_AS, &limit) != 0)
    return 3;
#endif
  const struct {
    const std::string* patch;
    bool applies;
  } cases[] = {{&hostile, false}, {&too_big, false}, {&small, true}};
  // Case results start at 10 so they cannot be mistaken for the setup codes 1 to 3.
  int number = 10;
  for (const auto& c : cases) {
    PatchOutput out;
    std::string error;
    if (PatchBytes("old", *c.patch, &out, &error) != c.applies ||
        error != (c.applies ? "" : kCorruptPatch))
      return number;
    ++number;
  }
  return 0;
}

TEST(BinaryPatcherTest, NoDeclaredSizeTakesMemoryAndRunningOutIsACorruptPatch) {
  const std::string options =
      "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(kMemoryLimitMib);
  std::vector<std::pair<std::string, std::string>> env;
  for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* given = getenv(name);
    // Options already in the environment are kept, with the new ones appended after a colon.
    env.push_back({name, given && *given ? std::string(given) + ":" + options : options});
  }
  // The child returns 0 only when every case matched, so any other value names the setup step or
  // case that failed.
  EXPECT_EQ(0, wuzo_testing::RunChild("patch_under_memory_limit", {}, env));
}

}  // namespace
}  // namespace shell
