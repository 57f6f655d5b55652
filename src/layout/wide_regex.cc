/*
 * Compiles a UTF-16 pattern once with PCRE2's 16-bit library, always anchored, and matches it
 * against the start of a text. The object owns the compiled code and frees it in the destructor. A
 * pattern that fails to compile leaves the code null, and every later match then returns false.
 * Each match call makes and frees its own match data, so calls share nothing but the compiled
 * code.
 */
#include "layout/wide_regex.h"

// Must precede pcre2.h: it selects the 16-bit API, so char16_t data can be passed as PCRE2_SPTR.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "base/logging.h"

// Code units are matched as they are (no UTF mode): our patterns need no
// more, and text with a lone surrogate still matches instead of failing the
// UTF check.

namespace layout {

WideRegex::WideRegex(const std::u16string& pattern, bool caseless) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // The explicit length lets the pattern hold NUL units, and PCRE2_ANCHORED makes every match
  // begin at offset 0.
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                        (caseless ? PCRE2_CASELESS : 0) | PCRE2_ANCHORED,
                        &error, &offset, nullptr);
  if (!code_) LOG(ERROR) << "regular expression fails to compile at " << offset;
}

WideRegex::~WideRegex() { pcre2_code_free(code_); }

bool WideRegex::MatchAtStart(std::u16string_view text, int* length,
                             std::vector<std::u16string>* groups) const {
  if (!code_) return false;
  // Sized from the pattern, so it holds one pair for the whole match plus one pair per capture
  // group.
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code_, nullptr);
  if (!match) return false;
  int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match,
                       nullptr);
  // Only a positive rc counts as a match; rc is one more than the highest group set.
  bool matched = rc > 0;
  if (matched) {
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
    *length = static_cast<int>(ovector[1] - ovector[0]);
    if (groups) {
      groups->clear();
      uint32_t pairs = pcre2_get_ovector_count(match);
      for (uint32_t i = 1; i < pairs; ++i) {
        // Groups from rc on, and groups that took no part, become empty strings, so groups always
        // gets one entry per capture group. For example, (a)|(b) on "b" gives rc 3 and {"", "b"}.
        if (static_cast<int>(i) < rc && ovector[2 * i] != PCRE2_UNSET) {
          groups->emplace_back(text.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
        } else {
          groups->emplace_back();
        }
      }
    }
  }
  pcre2_match_data_free(match);
  return matched;
}

}  // namespace layout
