/*
 * Decides where a line of UTF-16 text may end. Three private character classes feed
 * CanBreakBetween, which judges one adjacent pair. LastLineBreak applies it scanning backward from
 * a limit, and NextLineBreak applies it scanning forward from a start.
 */
#include "platform/gdi/line_break.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

bool IsCJK(char16_t c) {
  // The 0xD840–0xD87F range lies inside the high surrogates, so a break may fall before a pair
  // that starts there; the low half after it is kept on the same line by the first rule of
  // CanBreakBetween.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0xD840 && c <= 0xD87F) ||
         c == kObjectReplacementChar;
}

bool IsClosing(char16_t c) {
  static const std::u16string kClosing =
      u"!),.:;?]}%\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\uFF09\uFF3D\uFF5D"
      u"\u3009\u300B\u300D\u300F\u3011\u3015\u201D\u2019\u2026\u30FC\u3005";
  return kClosing.find(c) != std::u16string::npos;
}

bool IsOpening(char16_t c) {
  static const std::u16string kOpening =
      u"([{$\uFF08\uFF3B\uFF5B\u3008\u300A\u300C\u300E\u3010\u3014\u201C\u2018";
  return kOpening.find(c) != std::u16string::npos;
}

}  // namespace

bool IsBreakBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool CanBreakBetween(char16_t before, char16_t after) {
  // The order of the checks matters: a low surrogate or a blank after forbids a break even after a
  // blank, so runs of blanks hang together on their line.
  if (IsLowSurrogate(after) || IsBreakBlank(after)) return false;
  if (IsBreakBlank(before)) return true;
  if (IsClosing(after) || IsOpening(before)) return false;
  return IsCJK(before) || IsCJK(after);
}

int LastLineBreak(const char16_t* text, int count, int start, int limit) {
  // Capping k at count - 1 keeps text[k] inside the text. For "ab cd ef" with start 0 and limit 7,
  // k = 7 ("e", "f") fails and k = 6 (" ", "e") gives 6.
  for (int k = std::min(limit, count - 1); k > start; --k)
    if (CanBreakBetween(text[k - 1], text[k])) return k;
  return -1;
}

int NextLineBreak(const char16_t* text, int count, int start) {
  int k = start + 1;
  while (k < count && !CanBreakBetween(text[k - 1], text[k])) ++k;
  // The min only matters when start >= count; for empty text k is 1 and the result is 0.
  return std::min(k, count);
}

}  // namespace platform
