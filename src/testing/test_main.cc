// The main() of every test program: runs GoogleTest, or, when started as
// "<exe> --wuzo-child <name> args...", the registered child entry <name>.
#include <cstdio>
#include <cstring>

#include "gtest/gtest.h"
#include "testing/child_process.h"

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "--wuzo-child") == 0) {
    wuzo_testing::ChildMain child = wuzo_testing::FindChild(argv[2]);
    if (!child) {
      fprintf(stderr, "no child entry named %s\n", argv[2]);
      return 127;
    }
    return child(argc - 2, argv + 2);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
