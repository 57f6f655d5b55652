// Little-endian writers for the resource formats (string blocks, dialog
// templates, version blocks), shared by the build's resource generator and
// the version block builder.
#ifndef WUZO_PLATFORM_BUILTIN_RESOURCE_BYTES_H_
#define WUZO_PLATFORM_BUILTIN_RESOURCE_BYTES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline void PutWord(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(value & 0xFF);
  out->push_back((value >> 8) & 0xFF);
}

inline void PutDword(std::vector<uint8_t>* out, uint32_t value) {
  PutWord(out, value & 0xFFFF);
  PutWord(out, value >> 16);
}

// The text's UTF-16 units, then a NUL unit when `terminate`.
inline void PutText(std::vector<uint8_t>* out, const std::u16string& text, bool terminate) {
  for (char16_t unit : text)
    PutWord(out, unit);
  if (terminate)
    PutWord(out, 0);
}

}  // namespace platform

#endif  // WUZO_PLATFORM_BUILTIN_RESOURCE_BYTES_H_
