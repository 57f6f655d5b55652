// wuzo_demo_walk OUT: runs the program in the program folder named by
// $WUZO_PROGRAM_DIR (made ready for the demo, logged out) and walks through
// the demo as a newcomer does, saving each screen into the folder OUT.
// Exit code 0 when the walk got through, 2 on bad use, else the walk's.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "demo/newcomer_walk.h"
#include "platform/kernel/command_line_source.h"

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  if (argc != 2) {
    fprintf(stderr, "usage: wuzo_demo_walk OUT\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  return demo::RunNewcomerWalk(argv[1]);
}
