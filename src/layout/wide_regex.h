// A Perl-syntax regular expression over UTF-16 text (PCRE2's 16-bit
// library), matched at the start of a text. Compiled once; matching does
// not change it, so one expression may serve any number of texts.
#ifndef WUZO_LAYOUT_WIDE_REGEX_H_
#define WUZO_LAYOUT_WIDE_REGEX_H_

#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_16;

namespace layout {

class WideRegex {
 public:
  // An expression that fails to compile (logged) matches nothing.
  WideRegex(const std::u16string& pattern, bool caseless);
  ~WideRegex();
  WideRegex(const WideRegex&) = delete;
  WideRegex& operator=(const WideRegex&) = delete;

  // True when the expression matches `text` starting at its first
  // character; `*length` becomes the match's length and `*groups` (when
  // given) the capture groups 1..n (empty for groups that took no part).
  bool MatchAtStart(std::u16string_view text, int* length,
                    std::vector<std::u16string>* groups) const;

 private:
  pcre2_real_code_16* code_ = nullptr;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_WIDE_REGEX_H_
