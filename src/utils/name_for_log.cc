/*
 * Escapes control bytes in a name so it can be printed in a log, and for names that are not UTF-8
 * also escapes every byte above ASCII.
 */
#include "utils/name_for_log.h"

#include <cstdio>

#include "base/utf_string_conversions.h"

namespace utils {

std::string NameForLog(const std::string& name) {
  // A name counts as UTF-8 when a round trip through wide text leaves it unchanged.
  const bool utf8 = WideToUTF8(UTF8ToWide(name)) == name;
  std::string out;
  for (unsigned char byte : name) {
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8)) {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
      out += escaped;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace utils
