// Escaping of text for JSON string literals.
#ifndef WUZO_BASE_JSON_STRING_ESCAPE_H_
#define WUZO_BASE_JSON_STRING_ESCAPE_H_

#include <string>
#include <string_view>

// Appends `str` to `dst` escaped for JSON, between quotation marks when
// `put_in_quotes` is set. The result is pure ASCII: \b \t \n \f \r \" \\ for
// those characters, and "\uXXXX" (upper-case hex) for every other UTF-16 unit
// below U+0020 or above U+007E and for '<' and '>' (so a character beyond
// U+FFFF becomes the two escapes of its surrogate pair). '/' is not escaped.
void QuoteJsonString(const std::u16string& str, bool put_in_quotes, std::string* dst);

// As QuoteJsonString of UTF8ToUTF16(`utf8`): invalid UTF-8 is escaped as
// U+FFFD the way that conversion replaces it. Reads the UTF-8 in place.
void QuoteJsonUTF8String(std::string_view utf8, bool put_in_quotes, std::string* dst);

#endif  // WUZO_BASE_JSON_STRING_ESCAPE_H_
