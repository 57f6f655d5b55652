// The prefix consumption and scoring shared by the name matchers: readings
// given with their lengths, so prepared names need not measure them again.
#ifndef WUZO_UTILS_NAME_MATCH_READINGS_H_
#define WUZO_UTILS_NAME_MATCH_READINGS_H_

#include <cstdint>
#include <string>

#include "utils/pinyin.h"

namespace utils {
namespace internal {

// A reading in the pinyin table (or a letter's or digit's own), and its
// length.
struct Reading {
  const char* text;
  uint32_t length;
};

// T9DigitOf of every byte, looked up rather than worked out.
struct T9DigitTable {
  constexpr T9DigitTable() : digits() {
    for (int c = 0; c < 256; ++c) digits[c] = T9DigitOf(static_cast<char>(c));
  }
  char operator[](unsigned char c) const { return digits[c]; }
  char digits[256];
};
inline constexpr T9DigitTable kT9Digits;

// Whether the typed character takes the reading's letter: the letter itself
// (its keypad digit with `t9`), and with `fuzzy` also n for l, h for f and l
// for r, in that direction only.
inline bool LettersMatch(bool fuzzy, bool t9, char reading_letter, char typed) {
  auto same = [t9, typed](char letter) {
    return (t9 ? kT9Digits[static_cast<unsigned char>(letter)] : letter) == typed;
  };
  if (same(reading_letter)) return true;
  if (!fuzzy) return false;
  switch (reading_letter) {
    case 'l': return same('n');
    case 'f': return same('h');
    case 'r': return same('l');
    default: return false;
  }
}

// Whether letter `j` of `reading` is the h of zh, ch or sh that fuzzy
// matching lets the typist leave out.
inline bool PassesOverH(bool fuzzy, const Reading& reading, uint32_t j) {
  if (!fuzzy || j != 1 || reading.text[1] != 'h') return false;
  const char first = reading.text[0];
  return first == 'z' || first == 'c' || first == 's';
}

// ScoreReadingMatch of the `count` readings at `readings`; `consumed` has
// room for `count` counts, all 0.
int ScoreReadings(bool fuzzy, bool t9, int count, const Reading* readings,
                  const std::string& pattern, int* consumed, std::string* highlight);

}  // namespace internal
}  // namespace utils

#endif  // WUZO_UTILS_NAME_MATCH_READINGS_H_
