/*
 * Keeps every command line the process has been given in a mutex-guarded list and reports the
 * newest one as UTF-16. SetProcessArguments appends the arguments main() received. When none were
 * given, GetCommandLineW on its first call reads the kernel's arguments and appends those instead.
 * Strings are never removed, so a pointer once returned stays valid.
 */
#include "platform/kernel/command_line_source.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/storage/file_name_mapping.h"

namespace platform {

namespace {

std::mutex& Lock() {
  // The lock is allocated and never deleted, so it is never destroyed when the process exits.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// Earlier lines are kept, and stay reachable: callers may still hold
// pointers into them.
std::vector<std::unique_ptr<std::u16string>>& Lines() {
  static auto* lines = new std::vector<std::unique_ptr<std::u16string>>;
  return *lines;
}

std::u16string Join(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += args[i];
  }
  // The arguments are joined as UTF-8 and converted once, after joining.
  return Utf8ToUtf16(line);
}

std::vector<std::string> KernelArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  // The file holds arguments ended by NUL, so "a\0b\0" splits into {"a", "b"}. The final NUL moves
  // `start` to the end and adds no empty entry.
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    // A last argument without a closing NUL is still taken whole.
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace

void SetProcessArguments(int argc, const char* const* argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::lock_guard<std::mutex> hold(Lock());
  // The new line is appended, not replaced, so pointers into older lines stay valid.
  Lines().push_back(std::make_unique<std::u16string>(Join(args)));
}

}  // namespace platform

LPWSTR GetCommandLineW() {
  std::lock_guard<std::mutex> hold(platform::Lock());
  auto& lines = platform::Lines();
  // Reads the kernel's arguments only when nothing was recorded yet. Later calls reuse that line.
  if (lines.empty())
    lines.push_back(std::make_unique<std::u16string>(platform::Join(platform::KernelArguments())));
  return lines.back()->data();
}
