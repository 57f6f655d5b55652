// Pinyin of CJK characters and the conversions and ordering built on it.
//
// The table covers U+4E00..U+9FA5. Each character has up to 6 readings,
// lowercase ASCII without tones ("v" for ü), the most common first; the
// first reading is the character's main one. Everything here is read-only
// data and pure functions, safe on every thread.
#ifndef WUZO_UTILS_PINYIN_H_
#define WUZO_UTILS_PINYIN_H_

#include <cstdint>
#include <string>

namespace utils {

// The readings of one character, pointing into static data (never freed).
struct PinyinReadings {
  uint32_t count = 0;
  const char* readings[10] = {};
};

// The character's reading list: NUL-terminated readings followed by an
// empty one, or null when the character has none in the table.
const char* GetPinyinOfChar(char16_t c);

// A table character gives its readings in table order, a letter its
// lowercase form, a digit itself; anything else a count of 0.
void GetPinyinReadings(char16_t c, PinyinReadings* out);

// The first reading of every character that has one, concatenated
// ("张3A" gives "zhang3a"); other characters are dropped.
std::string ToPinyin(const std::u16string& text);

// The first letter of each character's first reading ("张三" gives "zs").
std::string ToPinyinInitials(const std::u16string& text);

// Orders names by the main readings of their first differing characters;
// negative, 0 or positive. A null string counts as empty.
int ComparePinyin(const char16_t* a, const char16_t* b);

// The phone-keypad digit of a letter (a..c -> '2' ... w..z -> '9', either
// case); a digit stays itself, anything else gives 0.
constexpr char T9DigitOf(char c) {
  // Inline: the matchers ask for it for every letter of every name.
  constexpr char kKeys[] = "22233344455566677778889999";
  if (c >= 'a' && c <= 'z') return kKeys[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kKeys[c - 'A'];
  if (c >= '0' && c <= '9') return c;
  return 0;
}

}  // namespace utils

#endif  // WUZO_UTILS_PINYIN_H_
