#include "base/json/string_escape.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

void AppendUnicodeEscape(char16_t unit, std::string* dst) {
  char escape[6] = {'\\', 'u', kHexDigits[(unit >> 12) & 0xF], kHexDigits[(unit >> 8) & 0xF],
                    kHexDigits[(unit >> 4) & 0xF], kHexDigits[unit & 0xF]};
  dst->append(escape, sizeof(escape));
}

}  // namespace

void QuoteJsonString(const std::u16string& str, bool put_in_quotes, std::string* dst) {
  if (put_in_quotes)
    dst->push_back('"');
  for (char16_t unit : str) {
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
        if (unit < 0x20 || unit > 0x7E || unit == u'<' || unit == u'>')
          AppendUnicodeEscape(unit, dst);
        else
          dst->push_back(static_cast<char>(unit));
    }
  }
  if (put_in_quotes)
    dst->push_back('"');
}
