/*
 * Checks the memory readers and loggers against the test process itself, found through its own
 * pid. The last test captures the log output through the platform debug-output sink and checks the
 * logged lines.
 */
#include "utils/memory_diagnostics.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "platform/kernel/debug_output.h"

namespace utils {
namespace {

// Every test reads figures of this, its own, process.
const uint32_t kSelf = static_cast<uint32_t>(getpid());

TEST(MemoryDiagnosticsTest, OwnProcessEntry) {
  std::vector<ProcessMemoryEntry> entries;
  ASSERT_TRUE(ReadProcessEntries(kSelf, &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].process_id, kSelf);
  // The expected name is the binary's name cut to its first 15 characters, which is how the stat
  // name is expected to appear.
  EXPECT_EQ(entries[0].exe_name, std::string("utils_unittests").substr(0, 15));
  EXPECT_GE(entries[0].thread_count, 1);
  EXPECT_NE(entries[0].memory_base, 0u);
  // The code of this test lies above the start of the program's code.
  EXPECT_LE(entries[0].memory_base, reinterpret_cast<uint64_t>(&ReadProcessEntries));
}

TEST(MemoryDiagnosticsTest, EveryProcessIncludesThisOne) {
  std::vector<ProcessMemoryEntry> entries;
  ASSERT_TRUE(ReadProcessEntries(kAllProcesses, &entries));
  bool found = false;
  for (const ProcessMemoryEntry& entry : entries) found = found || entry.process_id == kSelf;
  EXPECT_TRUE(found);

  std::vector<ProcessMemoryEntry> none;
  // This id is expected to name no running process, so its stat cannot be read and the single-id
  // read gives false.
  EXPECT_FALSE(ReadProcessEntries(0x7FFFFFF0u, &none));
}

TEST(MemoryDiagnosticsTest, AddressSpaceFiguresFillTheWindow) {
  std::vector<ProcessMemoryEntry> entries;
  ASSERT_TRUE(ReadProcessEntries(kSelf, &entries));
  VirtualMemoryFigures figures;
  ASSERT_TRUE(ReadVirtualMemory(kSelf, entries[0].memory_base, &figures));
  EXPECT_GT(figures.committed, 0);
  EXPECT_GE(figures.reserved, 0);
  EXPECT_GE(figures.free, 0);
  // Because each mapping is clipped to the window, the three figures add up to exactly the window
  // size.
  EXPECT_EQ(figures.committed + figures.reserved + figures.free,
            static_cast<int64_t>(kVirtualMemoryWindow));
}

TEST(MemoryDiagnosticsTest, HeapInUseGrowsWithAllocations) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#endif
  int64_t before = 0;
  ASSERT_TRUE(ReadHeapInUse(kSelf, &before));
  // 8 << 20 is 8388608 bytes; the heap figure must rise by at least that much between the two
  // readings.
  const size_t size = 8 << 20;
  char* block = static_cast<char*>(std::malloc(size));
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, size);
  int64_t during = 0;
  ASSERT_TRUE(ReadHeapInUse(kSelf, &during));
  std::free(block);
  EXPECT_GE(during - before, static_cast<int64_t>(size));
}

TEST(MemoryDiagnosticsTest, LogsThreeLines) {
  std::vector<std::string> lines;
  // Each log line reaches the sink as UTF-16 text and is kept as UTF-8.
  platform::SetDebugOutputSink(
      [&lines](const std::u16string& text) { lines.push_back(WideToUTF8(text)); });
  LogMemoryStatus();
  LogHeapMemory(0x7FFFFFF0u);
  platform::SetDebugOutputSink(nullptr);
  // LogMemoryStatus gives the entry, address-space and heap lines, and the heap query for the
  // absent id adds a fourth line, "Heap:ERROR".
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find(" utils_unittests, "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(", MemoryBase:"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(", ThreadCnt:"), std::string::npos) << lines[0];
  // The "] " before each figure checks that the figure opens the message right after the log
  // line's prefix.
  EXPECT_NE(lines[1].find("] Cmtd:"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(", Rsvd:"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(", Free:"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("] Heap:"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[2].find("Heap:ERROR"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("] Heap:ERROR"), std::string::npos) << lines[3];
}

}  // namespace
}  // namespace utils
