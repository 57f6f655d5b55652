// Memory use of processes, written to the log for a person reading
// "debug.log" (the local synchronisation logs it while it works). On Linux
// the figures come from /proc and the C library's allocator statistics.
//
// Each Log function writes INFO lines and never fails; a figure that cannot
// be read is logged as an error text instead. The Read functions return the
// figures behind the lines. Safe on any thread.
#ifndef WUZO_UTILS_MEMORY_DIAGNOSTICS_H_
#define WUZO_UTILS_MEMORY_DIAGNOSTICS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

// The process id that stands for every process.
const uint32_t kAllProcesses = 0xFFFFFFFFu;

// One entry of the process list.
struct ProcessMemoryEntry {
  std::string exe_name;
  uint32_t process_id = 0;
  uint64_t memory_base = 0;  // where the program's code starts
  int thread_count = 0;
};

// Address-space figures of a window of the address space, in bytes.
struct VirtualMemoryFigures {
  int64_t committed = 0;  // mapped with some access
  int64_t reserved = 0;   // mapped without access (guards, reservations)
  int64_t free = 0;       // not mapped
};

// The size of the window LogVirtualMemory looks at, from its base upwards.
const uint64_t kVirtualMemoryWindow = 0x40000000u;

// The entries of `process_id` (or of every process); false when the process
// list cannot be read. A process that ended meanwhile is left out.
bool ReadProcessEntries(uint32_t process_id, std::vector<ProcessMemoryEntry>* entries);

// The window of kVirtualMemoryWindow bytes from `base` in the address space
// of `process_id`; false when its map cannot be read.
bool ReadVirtualMemory(uint32_t process_id, uint64_t base, VirtualMemoryFigures* figures);

// The heap bytes in use by `process_id`: the allocator's own count for this
// process, the resident size of the heap mapping for another one.
bool ReadHeapInUse(uint32_t process_id, int64_t* bytes);

// The three lines for the current process.
void LogMemoryStatus();

// " <name>, <pid>, MemoryBase:<hex>, ThreadCnt:<n> " followed by the
// address-space and heap lines, for `process_id` or kAllProcesses. An
// unreadable process list is logged at ERROR severity.
void LogProcessMemory(uint32_t process_id);

// "Cmtd:<n>, Rsvd:<n>, Free:<n>, " for the current process from `base`.
void LogVirtualMemory(uint64_t base);

// "Heap:<n>", or "Heap:ERROR" when the figure cannot be read.
void LogHeapMemory(uint32_t process_id);

}  // namespace utils

#endif  // WUZO_UTILS_MEMORY_DIAGNOSTICS_H_
