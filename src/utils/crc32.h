// CRC-32 of a phone number as the contact store keeps it.
#ifndef WUZO_UTILS_CRC32_H_
#define WUZO_UTILS_CRC32_H_

#include <cstdint>

namespace utils {

// The IEEE 802.3 CRC-32 (reflected, initial 0xFFFFFFFF, final inversion)
// over the low 8 bits of each UTF-16 unit up to the terminating NUL; the
// high bytes are ignored. Stored rows hold this value, so it must not
// change. The empty string (and null) gives 0.
uint32_t WideStringCrc32(const char16_t* text);

}  // namespace utils

#endif  // WUZO_UTILS_CRC32_H_
