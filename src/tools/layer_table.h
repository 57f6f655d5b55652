// The layers of the source tree as the build declares them (WUZO_LAYERS in
// the top CMakeLists.txt), lowest first. The build writes the definition from
// its own table, so the libraries' links and the include check read one list.
#ifndef WUZO_TOOLS_LAYER_TABLE_H_
#define WUZO_TOOLS_LAYER_TABLE_H_

#include <string>
#include <vector>

namespace tools {

// One entry a layer, lowest first; an entry names the layer's folders of src/
// with commas between them ("http,utils,tools").
const std::vector<std::string>& LayerTable();

}  // namespace tools

#endif  // WUZO_TOOLS_LAYER_TABLE_H_
