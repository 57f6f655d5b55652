// wuzo_demo_walk [--guest] OUT: runs the program in the program folder named
// by $WUZO_PROGRAM_DIR (made ready for the demo, logged out) and walks
// through the demo as a newcomer does, saving each screen into the folder
// OUT: as the demo account, or with --guest as a guest who registers (the
// folder is then the phone the demo service sends its SMS to).
// Exit code 0 when the walk got through, 2 on bad use, else the walk's.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "demo/newcomer_walk.h"
#include "platform/kernel/command_line_source.h"

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  const bool guest = argc == 3 && std::strcmp(argv[1], "--guest") == 0;
  if (argc != 2 && !guest) {
    fprintf(stderr, "usage: wuzo_demo_walk [--guest] OUT\n");
    return 2;
  }
  const char* out = argv[argc - 1];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  return demo::RunNewcomerWalk(out, guest ? demo::WalkKind::kGuest : demo::WalkKind::kDemoAccount);
}
