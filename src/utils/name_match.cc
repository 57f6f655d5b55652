/*
 * Scores typed text against names. Substring matching is a single template shared by narrow and
 * wide strings. Reading matching runs Consume, a backtracking search that gives each reading, in
 * order, a prefix of the remaining pattern and writes into the caller's consumed array how many
 * letters each reading took. ScoreReadings then scores those counts and builds the highlight.
 * ScoreReadingMatch wraps C strings as readings, and MatchContactName hands the name to
 * NameMatchKeys.
 */
#include "utils/name_match.h"

#include <cstring>
#include <vector>

#include "utils/name_match_keys.h"
#include "utils/name_match_readings.h"

namespace utils {

namespace {

using internal::Reading;

template <typename String>
int MatchSubstringOf(const String& text, const String& pattern, String* highlight) {
  const size_t at = text.find(pattern);
  if (at == String::npos) return 0;
  if (highlight) {
    highlight->assign(text.size(), '?');
    highlight->replace(at, pattern.size(), pattern);
  }
  return at + pattern.size() == text.size() ? 10 : 2;
}

// Every level of the recursion shares this; the only part that changes is consumed, where the
// level for reading i writes the number of letters that reading took.
struct Consumption {
  int count;
  const Reading* readings;
  const char* pattern_end;
  int* consumed;
};

// Consumes the pattern from `pattern` with the readings from `first` on.
// The kind of match is a template argument: this runs for every letter of
// every name on every keystroke.
template <bool kFuzzy, bool kT9>
bool Consume(const Consumption& c, int first, const char* pattern) {
  if (pattern == c.pattern_end) return true;
  // A reading that this loop passes over keeps consumed 0 and contributes nothing.
  for (int i = first; i < c.count; ++i) {
    const Reading& reading = c.readings[i];
    const char* next = pattern;
    c.consumed[i] = 0;
    for (uint32_t j = 0;; ++j) {
      if (j == reading.length) return false;
      // A matching letter takes the next pattern character. A mismatch is passed over only when
      // internal::PassesOverH allows it; otherwise this reading cannot continue and the loop tries
      // the next one.
      if (internal::LettersMatch(kFuzzy, kT9, reading.text[j], *next)) {
        ++next;
      } else if (!internal::PassesOverH(kFuzzy, reading, j)) {
        break;
      }
      // After each letter the rest of the pattern is tried on the later readings, so the shortest
      // working prefix of this reading wins.
      if (Consume<kFuzzy, kT9>(c, i + 1, next)) {
        c.consumed[i] = static_cast<int>(j + 1);
        return true;
      }
    }
  }
  return false;
}

bool ConsumeAll(bool fuzzy, bool t9, const Consumption& c, const char* pattern) {
  if (fuzzy) return t9 ? Consume<true, true>(c, 0, pattern) : Consume<true, false>(c, 0, pattern);
  return t9 ? Consume<false, true>(c, 0, pattern) : Consume<false, false>(c, 0, pattern);
}

}  // namespace

namespace internal {

int ScoreReadings(bool fuzzy, bool t9, int count, const Reading* readings,
                  const std::string& pattern, int* consumed, std::string* highlight) {
  if (highlight) highlight->clear();
  if (count < 0) return 0;
  Consumption c{count, readings, pattern.data() + pattern.size(), consumed};
  if (!ConsumeAll(fuzzy, t9, c, pattern.data())) return 0;

  // Take readings "zhang" and "san". Pattern "zs" consumes 1 and 1, scoring 2 + 2 + 12 + 3 = 19.
  // Pattern "zhangsan" consumes 5 and 3, scoring 2 + 3 + 3 + 2 + 3 = 13.
  int score = 2;
  bool all_one = count > 0;
  bool all_some = count > 0;
  size_t highlight_length = 0;
  for (int i = 0; i < count; ++i) {
    if (consumed[i] == static_cast<int>(readings[i].length)) score += 3;
    if (consumed[i] != 1) all_one = false;
    if (consumed[i] < 1) all_some = false;
    highlight_length += readings[i].length + 1;
  }
  if (count > 0 && consumed[0] >= 1) score += 2;
  if (all_one) score += 12;
  if (all_some) score += 3;

  if (highlight && count > 0) {
    // The length is each reading plus one space, minus the trailing space; "zhang san" is 9.
    highlight->resize(highlight_length - 1);
    char* out = &(*highlight)[0];
    for (int i = 0; i < count; ++i) {
      if (i > 0) *out++ = ' ';
      const Reading& reading = readings[i];
      std::memcpy(out, reading.text, reading.length);
      for (int j = 0; j < consumed[i]; ++j) {
        // For "zs" this produces "Zhang San".
        if (out[j] >= 'a' && out[j] <= 'z') out[j] = static_cast<char>(out[j] - 'a' + 'A');
      }
      out += reading.length;
    }
  }
  return score;
}

}  // namespace internal

int MatchSubstring(const std::string& text, const std::string& pattern, std::string* highlight) {
  return MatchSubstringOf(text, pattern, highlight);
}

int MatchSubstringWide(const std::u16string& text, const std::u16string& pattern,
                       std::u16string* highlight) {
  return MatchSubstringOf(text, pattern, highlight);
}

int ScoreReadingMatch(bool fuzzy, bool t9, int count, const char* const* readings,
                      const std::string& pattern, std::string* highlight) {
  // A negative count builds no readings, and ScoreReadings then returns 0.
  const size_t measured = count > 0 ? static_cast<size_t>(count) : 0;
  std::vector<Reading> texts(measured);
  for (size_t i = 0; i < measured; ++i)
    texts[i] = Reading{readings[i], static_cast<uint32_t>(std::strlen(readings[i]))};
  std::vector<int> consumed(measured);
  return internal::ScoreReadings(fuzzy, t9, count, texts.data(), pattern, consumed.data(),
                                 highlight);
}

int MatchContactName(bool fuzzy, bool t9, const std::u16string& name, const std::string& pattern,
                     std::string* highlight) {
  return NameMatchKeys(name).Match(fuzzy, t9, pattern, highlight);
}

}  // namespace utils
