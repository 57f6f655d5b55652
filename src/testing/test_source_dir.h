// The source tree, for tests that read fixture files from it.
//
// $WUZO_TEST_SOURCE_DIR when set (ctest sets it); otherwise the tree the test
// program was built from, reached from the program's own folder, so a test
// program run by hand from any folder finds its files too. Test programs made
// by wuzo_layer() define WUZO_SOURCE_FROM_TEST_PROGRAM for this.
#ifndef WUZO_TESTING_TEST_SOURCE_DIR_H_
#define WUZO_TESTING_TEST_SOURCE_DIR_H_

#include <unistd.h>

#include <cstdlib>
#include <string>

#ifndef WUZO_SOURCE_FROM_TEST_PROGRAM
#error "WUZO_SOURCE_FROM_TEST_PROGRAM is defined for test programs by wuzo_layer()"
#endif

namespace wuzo_testing {

inline std::string TestSourceDir() {
  if (const char* root = std::getenv("WUZO_TEST_SOURCE_DIR")) return root;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return ".";
  std::string folder(exe, static_cast<size_t>(n));
  folder.erase(folder.rfind('/') + 1);
  return folder + WUZO_SOURCE_FROM_TEST_PROGRAM;
}

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_TEST_SOURCE_DIR_H_
