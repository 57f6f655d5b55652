/*
 * Implements the text helpers: trimming searches a NUL-terminated unit set, SplitString trims each
 * piece through TrimWhitespace, and both case-blind comparisons share FoldASCII.
 */
#include "base/string_util.h"

#include "base/logging.h"

// The terminating 0 is where find_first_not_of and find_last_not_of stop reading the set.
const char16_t kWhitespaceWide[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085,
                                    0x00A0, 0x1680, 0x180E, 0x2000, 0x2001, 0x2002, 0x2003,
                                    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                    0x200C, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0};

namespace {

// For empty input last wraps to the largest size_t; the empty test below catches that case before
// last or last_kept is used.
TrimSide TrimString(const std::u16string& input, const char16_t* trim_chars, TrimSide positions,
                    std::u16string* output) {
  const size_t last = input.size() - 1;
  const size_t first_kept = (positions & TRIM_LEADING) ? input.find_first_not_of(trim_chars) : 0;
  const size_t last_kept = (positions & TRIM_TRAILING) ? input.find_last_not_of(trim_chars) : last;
  if (input.empty() || first_kept == std::u16string::npos || last_kept == std::u16string::npos) {
    // Read before the clear, since output may be the same string as input; substr below likewise
    // builds the new text before assigning it.
    bool empty_input = input.empty();
    output->clear();
    return empty_input ? TRIM_NONE : positions;
  }
  // Example: " ab " with TRIM_LEADING gives first_kept 1 and last_kept equal to last, 3, so only
  // TRIM_LEADING is reported and the output is "ab ".
  int trimmed = (first_kept != 0 ? TRIM_LEADING : 0) | (last_kept != last ? TRIM_TRAILING : 0);
  *output = input.substr(first_kept, last_kept - first_kept + 1);
  return static_cast<TrimSide>(trimmed);
}

char16_t FoldASCII(char16_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

TrimSide TrimWhitespace(const std::u16string& input, TrimSide positions, std::u16string* output) {
  return TrimString(input, kWhitespaceWide, positions, output);
}

void SplitString(const std::u16string& str, char16_t separator,
                 std::vector<std::u16string>* result) {
  size_t piece_start = 0;
  // i runs one past the end so the last piece is emitted; "," gives pieces at i=0 and i=1, both
  // empty.
  for (size_t i = 0; i <= str.size(); ++i) {
    if (i == str.size() || str[i] == separator) {
      std::u16string piece;
      TrimWhitespace(str.substr(piece_start, i - piece_start), TRIM_ALL, &piece);
      result->push_back(piece);
      piece_start = i + 1;
    }
  }
}

std::u16string JoinString(const std::vector<std::u16string>& parts, char16_t separator) {
  std::u16string result;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result.push_back(separator);
    result.append(parts[i]);
  }
  return result;
}

bool IsStringASCII(std::string_view str) {
  for (char c : str) {
    // The unsigned cast keeps bytes at 0x80 and above from reading as negative where char is
    // signed.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsStringASCII(const std::u16string& str) {
  for (char16_t c : str) {
    if (c >= 0x80) return false;
  }
  return true;
}

std::string WideToASCII(const std::u16string& wide) {
  DCHECK(IsStringASCII(wide));
  std::string result(wide.size(), '\0');
  // The mask keeps the low byte, so unit 0x0135 becomes byte 0x35.
  for (size_t i = 0; i < wide.size(); ++i) result[i] = static_cast<char>(wide[i] & 0xFF);
  return result;
}

std::u16string ASCIIToWide(std::string_view ascii) {
  DCHECK(IsStringASCII(ascii));
  std::u16string result(ascii.size(), u'\0');
  // Through unsigned char, byte 0xE9 becomes unit 0x00E9, not a sign-extended value.
  for (size_t i = 0; i < ascii.size(); ++i) result[i] = static_cast<unsigned char>(ascii[i]);
  return result;
}

bool LowerCaseEqualsASCII(const std::string& a, const char* b) {
  for (char c : a) {
    // Checking for the end of b first stops the walk reading past b when a is longer.
    if (*b == '\0' || static_cast<char>(FoldASCII(static_cast<unsigned char>(c))) != *b)
      return false;
    ++b;
  }
  // a ran out; the texts match only if b ended too.
  return *b == '\0';
}

bool StartsWith(const std::u16string& str, const std::u16string& search, bool case_sensitive) {
  // The length check keeps str[i] below in range.
  if (search.size() > str.size()) return false;
  if (case_sensitive) return str.compare(0, search.size(), search) == 0;
  for (size_t i = 0; i < search.size(); ++i) {
    if (FoldASCII(str[i]) != FoldASCII(search[i])) return false;
  }
  return true;
}
