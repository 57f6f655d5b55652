/*
 * Each Match builds one Query for the new pattern, then either narrows the previous hits in place,
 * when the pattern only grew at its end, or clears them and tries every name in list order.
 */
#include "utils/name_match_search.h"

namespace utils {

NameSearch::NameSearch(bool fuzzy, bool t9, const NameMatchKeys* names, size_t count)
    : fuzzy_(fuzzy), t9_(t9), names_(names), count_(count) {}

const std::vector<NameSearch::Hit>& NameSearch::Match(const std::string& pattern) {
  // An empty previous pattern never counts as grown, so the first Match after construction or
  // Reset tries every name. For example, "ls" after "l" grows, while "ns" after "ls" does not.
  const bool grew = !pattern_.empty() && pattern.size() >= pattern_.size() &&
                    pattern.compare(0, pattern_.size(), pattern_) == 0;
  pattern_ = pattern;
  // The Query is built from the member copy because it keeps a reference to its pattern.
  const NameMatchKeys::Query query(fuzzy_, t9_, pattern_);
  if (grew) {
    // The survivors are narrowed in place, in their order.
    size_t kept = 0;
    for (size_t i = 0; i < hits_.size(); ++i) {
      const uint32_t index = hits_[i].index;
      const int score = names_[index].Match(query, nullptr);
      if (score > 0) hits_[kept++] = Hit{index, score};
    }
    hits_.resize(kept);
    return hits_;
  }
  hits_.clear();
  if (pattern_.empty()) return hits_;
  for (size_t i = 0; i < count_; ++i) {
    const int score = names_[i].Match(query, nullptr);
    if (score > 0) hits_.push_back(Hit{static_cast<uint32_t>(i), score});
  }
  return hits_;
}

void NameSearch::Reset() {
  pattern_.clear();
  hits_.clear();
}

}  // namespace utils
