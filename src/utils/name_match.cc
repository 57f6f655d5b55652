#include "utils/name_match.h"

#include <cstring>
#include <vector>

#include "utils/pinyin.h"

namespace utils {

namespace {

const size_t kMaxNameLength = 8;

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

bool LettersMatch(bool fuzzy, bool t9, char reading_letter, char typed) {
  auto same = [t9, typed](char letter) { return (t9 ? T9DigitOf(letter) : letter) == typed; };
  if (same(reading_letter)) return true;
  if (!fuzzy) return false;
  // Fuzzy pairs work from the reading's letter to the typed one only.
  switch (reading_letter) {
    case 'l': return same('n');
    case 'f': return same('h');
    case 'r': return same('l');
    default: return false;
  }
}

struct Consumption {
  bool fuzzy;
  bool t9;
  int count;
  const char* const* readings;
  const char* pattern_end;
  int* consumed;
};

// Consumes the pattern from `pattern` with the readings from `first` on.
bool Consume(const Consumption& c, int first, const char* pattern) {
  if (pattern == c.pattern_end) return true;
  for (int i = first; i < c.count; ++i) {
    const char* reading = c.readings[i];
    const size_t length = std::strlen(reading);
    const char* next = pattern;
    c.consumed[i] = 0;
    for (size_t j = 0;; ++j) {
      if (j == length) return false;
      if (LettersMatch(c.fuzzy, c.t9, reading[j], *next)) {
        ++next;
      } else if (!(c.fuzzy && j == 1 && reading[j] == 'h' && std::strchr("zcs", reading[0]))) {
        break;
      }
      if (Consume(c, i + 1, next)) {
        c.consumed[i] = static_cast<int>(j + 1);
        return true;
      }
    }
  }
  return false;
}

// Names with more reading combinations than this are checked first.
const uint32_t kManyCombinations = 16;

// Patterns up to this long are checked by CanAnyCombinationMatch first.
const size_t kMaxCheckedPattern = 64;

// Whether some choice of one reading per character could consume the whole
// pattern. It over-estimates (a reading that consumed all its letters
// without the rest following fails the real walk), so false is certain: the
// usual non-matching name is then refused without walking every
// combination. can[i][p]: the pattern from p can be consumed by the
// characters from i on.
bool CanAnyCombinationMatch(bool fuzzy, bool t9, const PinyinReadings* chars, int count,
                            const std::string& pattern) {
  const size_t length = pattern.size();
  bool can[kMaxNameLength + 1][kMaxCheckedPattern + 1];
  for (size_t p = 0; p <= length; ++p) can[count][p] = p == length;
  for (int i = count - 1; i >= 0; --i) {
    can[i][length] = true;
    for (size_t p = 0; p < length; ++p) {
      bool possible = can[i + 1][p];
      for (uint32_t r = 0; !possible && r < chars[i].count; ++r) {
        const char* reading = chars[i].readings[r];
        size_t consumed = 0;
        for (size_t j = 0; reading[j] && p + consumed < length && !possible; ++j) {
          if (LettersMatch(fuzzy, t9, reading[j], pattern[p + consumed])) {
            ++consumed;
          } else if (!(fuzzy && j == 1 && reading[j] == 'h' && std::strchr("zcs", reading[0]))) {
            break;
          }
          possible = can[i + 1][p + consumed];
        }
      }
      can[i][p] = possible;
    }
  }
  return can[0][0];
}

}  // namespace

int MatchSubstring(const std::string& text, const std::string& pattern, std::string* highlight) {
  return MatchSubstringOf(text, pattern, highlight);
}

int MatchSubstringWide(const std::u16string& text, const std::u16string& pattern,
                       std::u16string* highlight) {
  return MatchSubstringOf(text, pattern, highlight);
}

int ScoreReadingMatch(bool fuzzy, bool t9, int count, const char* const* readings,
                      const std::string& pattern, std::string* highlight) {
  if (highlight) highlight->clear();
  if (count < 0) return 0;
  int local[kMaxNameLength] = {};
  std::vector<int> large;
  if (count > static_cast<int>(kMaxNameLength)) large.resize(count);
  int* consumed = large.empty() ? local : large.data();
  Consumption c{fuzzy, t9, count, readings, pattern.data() + pattern.size(), consumed};
  if (!Consume(c, 0, pattern.data())) return 0;

  int score = 2;
  bool all_one = count > 0;
  bool all_some = count > 0;
  for (int i = 0; i < count; ++i) {
    if (consumed[i] == static_cast<int>(std::strlen(readings[i]))) score += 3;
    if (consumed[i] != 1) all_one = false;
    if (consumed[i] < 1) all_some = false;
  }
  if (count > 0 && consumed[0] >= 1) score += 2;
  if (all_one) score += 12;
  if (all_some) score += 3;

  if (highlight) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) highlight->push_back(' ');
      for (int j = 0; readings[i][j]; ++j) {
        char letter = readings[i][j];
        highlight->push_back(j < consumed[i] && letter >= 'a' && letter <= 'z'
                                 ? static_cast<char>(letter - 'a' + 'A')
                                 : letter);
      }
    }
  }
  return score;
}

int MatchContactName(bool fuzzy, bool t9, const std::u16string& name, const std::string& pattern,
                     std::string* highlight) {
  if (highlight) highlight->clear();
  if (name.empty() || name.size() > kMaxNameLength || pattern.empty()) return 0;

  PinyinReadings chars[kMaxNameLength];
  int with_readings = 0;
  uint32_t combinations = 1;
  for (char16_t c : name) {
    GetPinyinReadings(c, &chars[with_readings]);
    if (chars[with_readings].count > 0) combinations *= chars[with_readings++].count;
  }
  // Few combinations fail faster by walking them than by the check.
  if (combinations > kManyCombinations && pattern.size() <= kMaxCheckedPattern &&
      !CanAnyCombinationMatch(fuzzy, t9, chars, with_readings, pattern)) {
    return 0;
  }

  // An odometer over one reading per character, the last character fastest.
  uint32_t index[kMaxNameLength] = {};
  const char* combination[kMaxNameLength];
  for (;;) {
    for (int i = 0; i < with_readings; ++i) combination[i] = chars[i].readings[index[i]];
    int score = ScoreReadingMatch(fuzzy, t9, with_readings, combination, pattern, highlight);
    if (score > 0) return score;
    int digit = with_readings - 1;
    while (digit >= 0 && ++index[digit] == chars[digit].count) index[digit--] = 0;
    if (digit < 0) return 0;
  }
}

}  // namespace utils
