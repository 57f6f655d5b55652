#include "base/json/string_escape.h"

#include "base/utf_string_conversions.h"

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
    size_t trails;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the first trail byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      trails = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trails = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;        // overlong
      else if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trails = 3;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;        // overlong
      else if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
      return false;
    }
    if (len - i <= trails || bytes[i + 1] < low || bytes[i + 1] > high) return false;
    c = (c << 6) | (bytes[i + 1] & 0x3F);
    for (size_t k = 2; k <= trails; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (bytes[i + k] & 0x3F);
    }
    i += trails + 1;
    if (c >= 0x10000) {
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
