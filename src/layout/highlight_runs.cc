#include "layout/highlight_runs.h"

namespace layout {

std::vector<HighlightRun> SplitHighlightRuns(const std::u16string& text,
                                             const std::u16string& mask) {
  std::vector<HighlightRun> runs;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool highlighted = i < mask.size() && mask[i] != u'?';
    if (runs.empty() || runs.back().highlighted != highlighted) {
      runs.push_back(HighlightRun{i, 0, highlighted});
    }
    ++runs.back().length;
  }
  return runs;
}

}  // namespace layout
