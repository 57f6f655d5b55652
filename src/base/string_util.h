// Small text functions on narrow strings (bytes) and wide strings (UTF-16):
// whitespace trimming, splitting and joining, ASCII checks and ASCII-only
// conversions, and two comparisons that ignore the case of ASCII letters.
// Stateless; safe on every thread.
#ifndef WUZO_BASE_STRING_UTIL_H_
#define WUZO_BASE_STRING_UTIL_H_

#include <string>
#include <string_view>
#include <vector>

// The wide whitespace set, NUL-terminated (27 units). U+200C is in it,
// U+200B is not.
extern const char16_t kWhitespaceWide[];

// Which ends of a text to trim, and which ends were trimmed.
enum TrimSide {
  TRIM_NONE = 0,
  TRIM_LEADING = 1 << 0,
  TRIM_TRAILING = 1 << 1,
  TRIM_ALL = TRIM_LEADING | TRIM_TRAILING,
};

// Stores `input` without the kWhitespaceWide units at the ends `positions`
// names into `output` (which may be `input`). Returns the ends that lost
// units; an all-whitespace text gives an empty output and `positions`, an
// empty one TRIM_NONE.
TrimSide TrimWhitespace(const std::u16string& input, TrimSide positions, std::u16string* output);

// Appends to `result` the pieces of `str` between `separator` units, each
// trimmed at both ends. n separators give n+1 pieces; empty pieces count.
void SplitString(const std::u16string& str, char16_t separator,
                 std::vector<std::u16string>* result);

// The pieces with one `separator` between neighbours.
std::u16string JoinString(const std::vector<std::u16string>& parts, char16_t separator);

// True when every byte (unit) is below 0x80. Empty text is ASCII.
bool IsStringASCII(std::string_view str);
bool IsStringASCII(const std::u16string& str);

// One byte per unit: the unit's low 8 bits. REQUIRES: `wide` is ASCII.
std::string WideToASCII(const std::u16string& wide);

// One unit per byte. REQUIRES: `ascii` is ASCII.
std::u16string ASCIIToWide(std::string_view ascii);

// True when `a`, with A-Z folded to a-z, equals `b` byte for byte. `b` is a
// lower-case literal and is not folded.
bool LowerCaseEqualsASCII(const std::string& a, const char* b);

// True when `str` begins with `search`. Without `case_sensitive`, only the
// ASCII letters A-Z and a-z are matched regardless of case; other units must
// be equal.
bool StartsWith(const std::u16string& str, const std::u16string& search, bool case_sensitive);

#endif  // WUZO_BASE_STRING_UTIL_H_
