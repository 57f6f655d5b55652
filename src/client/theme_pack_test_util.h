// Theme packs for tests: PNG images of a chosen size (so a test can tell
// which file was served) and pack zips with a manifest per folder.
#ifndef WUZO_CLIENT_THEME_PACK_TEST_UTIL_H_
#define WUZO_CLIENT_THEME_PACK_TEST_UTIL_H_

#include <zlib.h>

#include <cstdint>
#include <string>

#include "utils/zip_writer_test_util.h"

namespace theme_testing {

inline void PutChunk(std::string* png, const char* type, const std::string& data) {
  uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    png->push_back(static_cast<char>((length >> shift) & 0xFF));
  std::string body = std::string(type, 4) + data;
  png->append(body);
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    png->push_back(static_cast<char>((crc >> shift) & 0xFF));
}

// An opaque grey RGBA PNG of `width` x `height`.
inline std::string MakePng(int width, int height) {
  std::string header;
  for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
    for (int shift = 24; shift >= 0; shift -= 8)
      header.push_back(static_cast<char>((v >> shift) & 0xFF));
  header += std::string("\x08\x06\x00\x00\x00", 5);
  std::string rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back('\0');
    for (int x = 0; x < width; ++x)
      rows += std::string("\x80\x80\x80\xff", 4);
  }
  uLongf length = compressBound(rows.size());
  std::string packed(length, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &length,
           reinterpret_cast<const Bytef*>(rows.data()), rows.size());
  packed.resize(length);
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(&png, "IHDR", header);
  PutChunk(&png, "IDAT", packed);
  PutChunk(&png, "IEND", "");
  return png;
}

// A manifest with `theme_member` as the text of its "theme" member (none
// when empty).
inline std::string Manifest(const std::string& theme_member) {
  std::string text = "{\"version\": \"1.0\", \"name\": \"test\"";
  if (!theme_member.empty())
    text += ", \"theme\": " + theme_member;
  return text + "}";
}

}  // namespace theme_testing

#endif  // WUZO_CLIENT_THEME_PACK_TEST_UTIL_H_
