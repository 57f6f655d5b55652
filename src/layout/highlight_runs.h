// How a contact row's detail text splits into plain and highlighted runs by
// its highlight mask.
#ifndef WUZO_LAYOUT_HIGHLIGHT_RUNS_H_
#define WUZO_LAYOUT_HIGHLIGHT_RUNS_H_

#include <string>
#include <vector>

namespace layout {

struct HighlightRun {
  size_t start = 0;
  size_t length = 0;
  bool highlighted = false;
};

// The longest stretches of `text` over which `mask` is uniformly "?"
// (plain) or uniformly not "?" (highlighted), in order. Characters past the
// end of a shorter mask are plain.
std::vector<HighlightRun> SplitHighlightRuns(const std::u16string& text,
                                             const std::u16string& mask);

}  // namespace layout

#endif  // WUZO_LAYOUT_HIGHLIGHT_RUNS_H_
