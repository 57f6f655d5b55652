// wuzo_install_db <program folder>: creates the program's databases that are
// missing there and never touches the ones that exist.
#include <stdio.h>

#include <string>
#include <vector>

#include "tools/database_install.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  std::vector<std::string> created;
  bool ok = tools::InstallDatabases(argv[1], &created);
  for (const std::string& name : created)
    printf("created %s\n", name.c_str());
  return ok ? 0 : 1;
}
