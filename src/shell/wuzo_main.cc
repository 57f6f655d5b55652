// wuzo: the program. Its first argument picks a command-line mode; without
// one (or with any other word) it runs the user interface.
//
// A program started by another of this system's programs gets its whole
// command line as one argument, which is split the way the phone's runtime
// splits it; from a desktop shell several arguments are taken as given.
//
// For a run on a desktop: $WUZO_RUN_SECONDS ends the run after that many
// seconds, writing the screen to $WUZO_SCREEN_PNG first when it is set.
// Closing the desktop window ends the run the same way, as switching the
// phone off does.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/utf_string_conversions.h"
#include "platform/display/screen.h"
#include "platform/display/sdl_display.h"
#include "platform/kernel/command_line_source.h"
#include "shell/app_entry.h"
#include "shell/program_arguments.h"

namespace {

// Ends the process after `seconds`, on a thread of its own: the display's
// thread, which reports a closed window, cannot stop the display itself.
void EndRunAfter(int seconds, std::string png) {
  std::thread([seconds, png] {
    struct timespec wait {seconds, 0};
    if (seconds > 0) nanosleep(&wait, nullptr);
    int code = 0;
    if (!png.empty() && !platform::SaveScreenPng(png))
      code = 1;
    platform::StopScreenDisplay();
    _exit(code);
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  std::vector<std::u16string> wide = {UTF8ToWide(argc > 0 ? argv[0] : "wuzo")};
  if (argc == 2) {
    for (std::u16string& arg : shell::SplitProgramArguments(UTF8ToWide(argv[1])))
      wide.push_back(std::move(arg));
  } else {
    for (int i = 1; i < argc; ++i)
      wide.push_back(UTF8ToWide(argv[i]));
  }
  std::vector<const char16_t*> pointers;
  for (const std::u16string& arg : wide)
    pointers.push_back(arg.c_str());
  pointers.push_back(nullptr);
  const char* png = std::getenv("WUZO_SCREEN_PNG");
  const std::string png_path = png ? png : "";
  if (const char* seconds = std::getenv("WUZO_RUN_SECONDS"))
    EndRunAfter(std::max(1, std::atoi(seconds)), png_path);
  platform::SetSdlWindowClosedHandler([png_path] { EndRunAfter(0, png_path); });
  return shell::WuzoMain(static_cast<int>(wide.size()), pointers.data());
}
