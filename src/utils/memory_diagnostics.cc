/*
 * Gathers memory figures for processes from the Linux /proc files and the glibc allocator, and
 * writes them to the log. ReadProcessEntries turns /proc/<pid>/stat into a name, a thread count
 * and a code start, for one process or for every numeric /proc entry. LogProcessMemory passes each
 * entry's code start to ReadVirtualMemory as the base of the window it measures, and passes the
 * entry's id to LogHeapMemory. The Read functions share no state and reopen their /proc file on
 * every call, so they can be called in any order.
 */
#include "utils/memory_diagnostics.h"

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/logging.h"
#include "base/string_printf.h"

namespace utils {

namespace {

// For process 42 and "stat" this builds "/proc/42/stat".
std::string ProcPath(uint32_t process_id, const char* file) {
  return "/proc/" + std::to_string(process_id) + "/" + file;
}

// Parses /proc/<pid>/stat: the name sits in parentheses and may itself
// hold spaces and parentheses, so the fields are counted after the last ')'.
bool ReadEntry(uint32_t process_id, ProcessMemoryEntry* entry) {
  std::ifstream in(ProcPath(process_id, "stat"));
  std::string line;
  // An empty or unreadable stat file, such as that of a process that has already ended, gives
  // false.
  if (!std::getline(in, line)) return false;
  size_t open = line.find('(');
  size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  // For "7 (a) b) S 1 ..." open is 2 and close is the last ')' at 7, so the name is "a) b".
  entry->exe_name = line.substr(open + 1, close - open - 1);
  entry->process_id = process_id;
  std::istringstream fields(line.substr(close + 1));
  // Field 3 (state) is the first after the name; threads are field 20 and
  // the start of the code field 26.
  std::string field;
  // Numbering starts at 3 because the pid and the name are the first two fields. Reading stops at
  // field 26, so a shorter line gives false even when the thread count was already set.
  for (int number = 3; fields >> field; ++number) {
    if (number == 20) entry->thread_count = std::atoi(field.c_str());
    if (number == 26) {
      entry->memory_base = std::strtoull(field.c_str(), nullptr, 10);
      return true;
    }
  }
  return false;
}

}  // namespace

// The vector is cleared first, so it is empty whenever the result is false.
bool ReadProcessEntries(uint32_t process_id, std::vector<ProcessMemoryEntry>* entries) {
  entries->clear();
  // A single id is read directly, and an unparsable stat for it gives false.
  if (process_id != kAllProcesses) {
    ProcessMemoryEntry entry;
    if (!ReadEntry(process_id, &entry)) return false;
    entries->push_back(entry);
    return true;
  }
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  while (dirent* item = readdir(proc)) {
    char* end = nullptr;
    unsigned long id = std::strtoul(item->d_name, &end, 10);
    // This skips names that are not all digits, such as "self" or ".", and ids that are 0 or at
    // least kAllProcesses. An empty name parses as 0 and is skipped as well.
    if (*end != '\0' || id == 0 || id >= kAllProcesses) continue;
    ProcessMemoryEntry entry;
    // A process whose stat cannot be read, for example one that ended after readdir listed it, is
    // dropped without failing the list.
    if (ReadEntry(static_cast<uint32_t>(id), &entry)) entries->push_back(entry);
  }
  closedir(proc);
  // readdir gives no particular order, so the list is sorted by id.
  std::sort(entries->begin(), entries->end(),
            [](const ProcessMemoryEntry& a, const ProcessMemoryEntry& b) {
              return a.process_id < b.process_id;
            });
  return true;
}

bool ReadVirtualMemory(uint32_t process_id, uint64_t base, VirtualMemoryFigures* figures) {
  std::ifstream in(ProcPath(process_id, "maps"));
  if (!in) return false;
  *figures = VirtualMemoryFigures();
  // With base 0x400000 the window ends at 0x40400000. A mapping 0x3ff000-0x401000 is clipped to
  // 0x400000-0x401000 and counts 0x1000 bytes. A mapping wholly outside the window ends with start
  // >= stop and is skipped.
  const uint64_t limit = base + kVirtualMemoryWindow;
  int64_t mapped = 0;
  std::string line;
  while (std::getline(in, line)) {
    char* end = nullptr;
    uint64_t start = std::strtoull(line.c_str(), &end, 16);
    // A line that does not begin with a hex "start-end" range makes the whole read fail, with the
    // figures left zeroed.
    if (*end != '-') return false;
    uint64_t stop = std::strtoull(end + 1, &end, 16);
    std::string permissions;
    // The permission field is the first word after the end address, for example "r-xp".
    std::istringstream(end) >> permissions;
    start = std::max(start, base);
    stop = std::min(stop, limit);
    if (start >= stop) continue;
    const int64_t size = static_cast<int64_t>(stop - start);
    mapped += size;
    // Mappings whose read, write and execute flags are all off count as reserved; every other
    // mapping counts as committed.
    if (permissions.compare(0, 3, "---") == 0) {
      figures->reserved += size;
    } else {
      figures->committed += size;
    }
  }
  // Free is the part of the window that no clipped mapping covered.
  figures->free = static_cast<int64_t>(kVirtualMemoryWindow) - mapped;
  return true;
}

bool ReadHeapInUse(uint32_t process_id, int64_t* bytes) {
  // For the calling process the allocator's own statistics are used: uordblks is the bytes in
  // allocated arena chunks, and hblkhd is the bytes in blocks the allocator mapped separately.
  if (process_id == static_cast<uint32_t>(getpid())) {
    struct mallinfo2 info = mallinfo2();
    *bytes = static_cast<int64_t>(info.uordblks + info.hblkhd);
    return true;
  }
  std::ifstream in(ProcPath(process_id, "smaps"));
  if (!in) return false;
  bool in_heap = false;
  bool found = false;
  int64_t total = 0;
  std::string line;
  while (std::getline(in, line)) {
    // A mapping's header starts with its "start-end" range; its attribute
    // lines start with "Name:".
    const std::string first = line.substr(0, line.find(' '));
    // "55d0a000-55d0c000 rw-p ..." is a header, while "Rss:   132 kB" and "VmFlags: rd" are
    // attribute lines, because their first word ends with ':'.
    if (first.find('-') != std::string::npos && first.back() != ':') {
      // in_heap stays set for every attribute line until the next header.
      in_heap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
      found = found || in_heap;
    } else if (in_heap && line.compare(0, 4, "Rss:") == 0) {
      // The Rss value is in kB: "Rss:   132 kB" adds 132 * 1024 = 135168 bytes.
      total += std::atoll(line.c_str() + 4) * 1024;
    }
  }
  // A process with no [heap] mapping still gives 0 and true once its smaps has been read to the
  // end.
  if (!found && !in.eof()) return false;
  *bytes = total;
  return true;
}

void LogMemoryStatus() {
  // Logs the entry, address-space and heap lines for the calling process.
  LogProcessMemory(static_cast<uint32_t>(getpid()));
}

void LogProcessMemory(uint32_t process_id) {
  std::vector<ProcessMemoryEntry> entries;
  if (!ReadProcessEntries(process_id, &entries)) {
    // errno reports whatever the failed read left behind.
    LOG(ERROR) << "cannot read the process list: " << std::strerror(errno);
    return;
  }
  for (const ProcessMemoryEntry& entry : entries) {
    LOG(INFO) << StringPrintf(" %s, %X, MemoryBase:%I64X, ThreadCnt:%d ", entry.exe_name.c_str(),
                                    entry.process_id, entry.memory_base, entry.thread_count);
    VirtualMemoryFigures figures;
    // The window starts at the entry's code start.
    if (ReadVirtualMemory(entry.process_id, entry.memory_base, &figures)) {
      LOG(INFO) << StringPrintf("Cmtd:%I64d, Rsvd:%I64d, Free:%I64d, ", figures.committed,
                                      figures.reserved, figures.free);
    } else {
      // A failed map read still goes on to the heap line, so each entry logs three lines.
      LOG(INFO) << "Cmtd:ERROR";
    }
    LogHeapMemory(entry.process_id);
  }
}

void LogVirtualMemory(uint64_t base) {
  VirtualMemoryFigures figures;
  // This covers only the calling process; an unreadable map logs "Cmtd:ERROR" and no figures.
  if (!ReadVirtualMemory(static_cast<uint32_t>(getpid()), base, &figures)) {
    LOG(INFO) << "Cmtd:ERROR";
    return;
  }
  LOG(INFO) << StringPrintf("Cmtd:%I64d, Rsvd:%I64d, Free:%I64d, ", figures.committed,
                                  figures.reserved, figures.free);
}

void LogHeapMemory(uint32_t process_id) {
  int64_t bytes = 0;
  if (!ReadHeapInUse(process_id, &bytes)) {
    LOG(INFO) << "Heap:ERROR";
    return;
  }
  LOG(INFO) << StringPrintf("Heap:%I64d", bytes);
}

}  // namespace utils
