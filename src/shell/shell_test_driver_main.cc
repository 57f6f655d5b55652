// A stand-in for the program's entry, for tests that need the shell's modes
// as real processes before the full program exists. It takes its one
// command-line text as the phone's programs do and dispatches:
//   "update" <program> <package>   the update mode;
//   anything else                  a user-interface process stand-in: it takes
//                                  the single-instance mutex (a second one
//                                  ends at once), writes "started <text>" to
//                                  "started.fifo" in the program folder when
//                                  that FIFO exists, and with the text "hold"
//                                  keeps running until it is killed.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "platform/kernel/command_line_source.h"
#include "platform/windows.h"
#include "shell/program_arguments.h"
#include "shell/shell_names.h"
#include "shell/update_process.h"

namespace {

void ReportStart(const std::string& command_line) {
  std::string fifo = platform::ProgramFolder() + "/started.fifo";
  int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return;
  std::string line = "started " + command_line + "\n";
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  std::string text = argc >= 2 ? argv[1] : "";
  std::vector<std::u16string> args = shell::SplitProgramArguments(UTF8ToWide(text));
  if (!args.empty() && args[0] == u"update") {
    std::vector<const char16_t*> pointers;
    for (const std::u16string& arg : args)
      pointers.push_back(arg.c_str());
    return shell::UpdateProcessMain(static_cast<int>(pointers.size()), pointers.data());
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, shell::kSingleInstanceMutexName);
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS)
    return 0;
  ReportStart(text);
  if (text == "hold") {
    for (;;)
      pause();
  }
  return 0;
}
