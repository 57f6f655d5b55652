// Matching what a user types against names: plain substrings, and the
// pinyin of Chinese names (whole syllables, initials or any prefix of each
// syllable), optionally as phone-keypad digits (T9) and with fuzzy pinyin
// (l/n, f/h, r/l, and z/c/s typed for zh/ch/sh).
//
// Every matcher returns a score: 0 is no match, and callers order matches
// by higher scores. Highlights mark the matched part of what was matched.
// Pure functions, safe on every thread; they run for every contact on every
// keystroke, so readings are used in place and nothing is allocated beyond
// the highlight.
#ifndef WUZO_UTILS_NAME_MATCH_H_
#define WUZO_UTILS_NAME_MATCH_H_

#include <string>

namespace utils {

// The first occurrence of `pattern` in `text`: 10 when it ends exactly at
// the end of the text, 2 elsewhere, 0 without one. `highlight` (optional)
// becomes as long as the text, '?' everywhere except the occurrence.
int MatchSubstring(const std::string& text, const std::string& pattern, std::string* highlight);
int MatchSubstringWide(const std::u16string& text, const std::u16string& pattern,
                       std::u16string* highlight);

// Matches `pattern` as prefixes of the readings, in order, where each
// reading may contribute nothing. Scores 2, plus 3 per reading consumed
// whole, 2 when the first reading took part, 12 when every reading gave
// exactly one letter and 3 when every reading gave at least one.
// `highlight` (optional) lists the readings separated by spaces with the
// consumed letters in upper case; it is cleared when nothing matches.
int ScoreReadingMatch(bool fuzzy, bool t9, int count, const char* const* readings,
                      const std::string& pattern, std::string* highlight);

// Tries the readings of `name` (one reading per character, every
// combination, the first readings first) and returns the first positive
// ScoreReadingMatch. Names of 0 or more than 8 characters and an empty
// pattern give 0.
int MatchContactName(bool fuzzy, bool t9, const std::u16string& name, const std::string& pattern,
                     std::string* highlight);

}  // namespace utils

#endif  // WUZO_UTILS_NAME_MATCH_H_
