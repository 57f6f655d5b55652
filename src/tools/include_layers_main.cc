// wuzo_include_layers <source root>: lists every include of the tree that
// points to a higher layer (tools/include_layers.h), then what it checked,
// and ends with status 1 when there is a problem, 2 when the tree cannot be
// read.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/include_layers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <source root>\n", argv[0]);
    return 2;
  }
  std::vector<std::string> problems;
  tools::IncludeCounts counts;
  const bool read = tools::FindUpwardIncludes(argv[1], &problems, &counts);
  for (const std::string& problem : problems)
    std::printf("%s\n", problem.c_str());
  if (!read) return 2;
  std::printf("%d files, %d includes checked, %zu problems\n", counts.files, counts.includes,
              problems.size());
  return problems.empty() ? 0 : 1;
}
