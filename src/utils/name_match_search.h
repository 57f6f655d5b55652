// Matching one list of prepared names keystroke after keystroke, as a search
// box does. When the pattern only grew at its end, only the names the
// shorter pattern matched are tried again: a name that cannot take a pattern
// cannot take it with more typed after it either. Any other change (a
// character removed or replaced, an empty pattern) tries every name again.
//
// Gives exactly the scores NameMatchKeys::Match gives for each name. The
// names are only used: they must stay as they are while the search is used,
// or Reset must be called after they changed. Not safe on several threads.
#ifndef WUZO_UTILS_NAME_MATCH_SEARCH_H_
#define WUZO_UTILS_NAME_MATCH_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "utils/name_match_keys.h"

namespace utils {

class NameSearch {
 public:
  struct Hit {
    uint32_t index;  // in the list the search was given
    int score;       // as NameMatchKeys::Match gives it, above 0
  };

  // Searches the `count` names at `names` with one kind of match.
  NameSearch(bool fuzzy, bool t9, const NameMatchKeys* names, size_t count);
  NameSearch(const NameSearch&) = delete;
  NameSearch& operator=(const NameSearch&) = delete;

  // The names that `pattern` matches, in list order; none for an empty
  // pattern. Valid until the next call.
  const std::vector<Hit>& Match(const std::string& pattern);

  // Forgets the last pattern, so the next Match tries every name.
  void Reset();

 private:
  const bool fuzzy_;
  const bool t9_;
  const NameMatchKeys* const names_;
  const size_t count_;
  std::string pattern_;  // the last one matched
  std::vector<Hit> hits_;
};

}  // namespace utils

#endif  // WUZO_UTILS_NAME_MATCH_SEARCH_H_
