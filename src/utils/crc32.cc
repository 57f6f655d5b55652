/*
 * Computes a table-driven CRC-32 over UTF-16 text, building the 256-entry table once, on the first
 * call, as a function-local static.
 */
#include "utils/crc32.h"

namespace utils {

namespace {

struct Crc32Table {
  uint32_t entries[256];
  Crc32Table() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
};

}  // namespace

uint32_t WideStringCrc32(const char16_t* text) {
  static const Crc32Table table;
  uint32_t crc = 0xFFFFFFFFu;
  for (const char16_t* p = text; p && *p; ++p) {
    // Only the low byte of each unit enters the CRC.
    crc = table.entries[(crc ^ static_cast<uint8_t>(*p)) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace utils
