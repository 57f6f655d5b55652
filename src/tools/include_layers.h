// The layers of the source tree and the rules between them: a file includes
// files of its own layer and of the layers below it, never one above; and two
// folders of one layer never include each other, directly or round a circle.
//
// The layers are the build's (tools/layer_table.h): each folder of src/
// stands where the top CMakeLists.txt puts it. The screens (src/screens) lie
// above the subsystems and the page kit they are built with, below the
// shell, so a screen never includes the shell. Test helpers outside the
// layers (src/testing, the fakes under tests/) belong to no layer of their
// own: each stands as high as the highest file it includes, so that a layer
// reaches nothing above it through them either.
#ifndef WUZO_TOOLS_INCLUDE_LAYERS_H_
#define WUZO_TOOLS_INCLUDE_LAYERS_H_

#include <string>
#include <vector>

namespace tools {

// What a check read.
struct IncludeCounts {
  int files = 0;
  // The includes of files that stand in a layer, each checked once.
  int includes = 0;
};

// Reads every .h and .cc file under `root`'s src, tests and bench folders
// and appends to `problems` one line ("path:line: what") for each include
// that points to a higher layer (the file the compiler opens for it, however
// its path is spelled), one for each folder of src that has no
// layer, and one for each circle of folders that include each other. When
// `counts` is given, fills it in. Returns false, with the reason
// in `problems`, when `root` has no src folder.
bool FindUpwardIncludes(const std::string& root, std::vector<std::string>* problems,
                        IncludeCounts* counts = nullptr);

}  // namespace tools

#endif  // WUZO_TOOLS_INCLUDE_LAYERS_H_
