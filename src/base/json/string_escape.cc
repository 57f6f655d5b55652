#include "base/json/string_escape.h"

#include "base/utf_string_conversions.h"
#include "platform/kernel/code_page_utf8.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

void AppendUnicodeEscape(char16_t unit, std::string* dst) {
  char escape[6] = {'\\', 'u', kHexDigits[(unit >> 12) & 0xF], kHexDigits[(unit >> 8) & 0xF],
                    kHexDigits[(unit >> 4) & 0xF], kHexDigits[unit & 0xF]};
  dst->append(escape, sizeof(escape));
}

// Whether an ASCII unit is written as itself.
bool IsPlain(unsigned unit) {
  return unit >= 0x20 && unit <= 0x7E && unit != '"' && unit != '\\' && unit != '<' && unit != '>';
}

void AppendEscaped(char16_t unit, std::string* dst) {
  switch (unit) {
    case u'\b':
      dst->append("\\b");
      break;
    case u'\t':
      dst->append("\\t");
      break;
    case u'\n':
      dst->append("\\n");
      break;
    case u'\f':
      dst->append("\\f");
      break;
    case u'\r':
      dst->append("\\r");
      break;
    case u'"':
      dst->append("\\\"");
      break;
    case u'\\':
      dst->append("\\\\");
      break;
    default:
      // Covers control characters that have no short form, '<', '>', and every unit from 0x7F up.
      AppendUnicodeEscape(unit, dst);
  }
}

// Escapes well-formed UTF-8; false at the first ill-formed sequence (what
// was appended by then is the caller's to drop).
bool AppendEscapedUTF8(std::string_view utf8, std::string* dst) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t len = utf8.size();
  size_t i = 0;
  while (i < len) {
    size_t run = i;
    while (run < len && IsPlain(bytes[run])) ++run;
    dst->append(utf8.data() + i, run - i);
    i = run;
    if (i == len) break;
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      AppendEscaped(lead, dst);
      ++i;
      continue;
    }
    char32_t c;
    const size_t length = DecodeUtf8Sequence(bytes + i, len - i, &c);
    if (length == 0) return false;
    i += length;
    if (c >= 0x10000) {
      // Splits the code point into a surrogate pair; 0xD7C0 is 0xD800 minus (0x10000 >> 10). For
      // U+1F600: 0xD7C0 + 0x7D = 0xD83D, and 0xDC00 + 0x200 = 0xDE00.
      AppendUnicodeEscape(static_cast<char16_t>(0xD7C0 + (c >> 10)), dst);
      AppendUnicodeEscape(static_cast<char16_t>(0xDC00 + (c & 0x3FF)), dst);
    } else {
      AppendUnicodeEscape(static_cast<char16_t>(c), dst);
    }
  }
  return true;
}

}  // namespace

void QuoteJsonString(const std::u16string& str, bool put_in_quotes, std::string* dst) {
  if (put_in_quotes)
    dst->push_back('"');
  for (char16_t unit : str) {
    if (unit < 0x80 && IsPlain(unit))
      dst->push_back(static_cast<char>(unit));
    else
      AppendEscaped(unit, dst);
  }
  if (put_in_quotes)
    dst->push_back('"');
}

void QuoteJsonUTF8String(std::string_view utf8, bool put_in_quotes, std::string* dst) {
  const size_t start = dst->size();
  if (put_in_quotes)
    dst->push_back('"');
  if (!AppendEscapedUTF8(utf8, dst)) {
    // The converter decides how ill-formed text is replaced.
    dst->resize(start);
    QuoteJsonString(UTF8ToWide(utf8), put_in_quotes, dst);
    return;
  }
  if (put_in_quotes)
    dst->push_back('"');
}
