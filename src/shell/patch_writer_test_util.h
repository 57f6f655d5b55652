// A small writer of patches in the patcher's format, for tests: control
// triples, difference and extra blocks chosen by the test, each block
// compressed with bzip2, and the header's integers in sign-magnitude form.
#ifndef WUZO_SHELL_PATCH_WRITER_TEST_UTIL_H_
#define WUZO_SHELL_PATCH_WRITER_TEST_UTIL_H_

#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {
namespace testing_patch {

// Eight bytes: the magnitude little-endian in bytes 0-6 and the low seven
// bits of byte 7, the sign in byte 7's top bit.
inline std::string Value(int64_t value, bool negative_zero = false) {
  uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<char>((magnitude >> (8 * i)) & 0xFF);
  if (value < 0 || negative_zero)
    out[7] = static_cast<char>(out[7] | 0x80);
  return out;
}

inline std::string Compress(const std::string& data) {
  unsigned length = static_cast<unsigned>(data.size() + data.size() / 100 + 700);
  std::string out(length, '\0');
  if (BZ2_bzBuffToBuffCompress(&out[0], &length, const_cast<char*>(data.data()),
                               static_cast<unsigned>(data.size()), 9, 0, 0) != BZ_OK)
    return std::string();
  out.resize(length);
  return out;
}

struct Triple {
  int64_t diff;
  int64_t extra;
  int64_t seek;
};

// A patch from raw control triples and uncompressed blocks.
inline std::string Assemble(const std::vector<Triple>& triples, const std::string& diff,
                            const std::string& extra, int64_t new_size) {
  std::string control;
  for (const Triple& t : triples)
    control += Value(t.diff) + Value(t.extra) + Value(t.seek);
  std::string ctrl_block = Compress(control), diff_block = Compress(diff);
  return "BSDIFF40" + Value(static_cast<int64_t>(ctrl_block.size())) +
         Value(static_cast<int64_t>(diff_block.size())) + Value(new_size) + ctrl_block +
         diff_block + Compress(extra);
}

// One stretch of the new file: `diff_length` bytes paired with the old file
// from `old_start` (positions outside the old file carry the new byte as it
// is), then `extra_length` bytes taken as they are.
struct Segment {
  int64_t diff_length;
  int64_t extra_length;
  int64_t old_start;
};

// A patch that turns `old_data` into `new_data` through `segments`, which
// must cover `new_data` exactly.
inline std::string MakePatch(const std::string& old_data, const std::string& new_data,
                             const std::vector<Segment>& segments) {
  std::vector<Triple> triples;
  std::string diff, extra;
  int64_t new_pos = 0;
  int64_t old_pos = 0;
  const int64_t old_size = static_cast<int64_t>(old_data.size());
  for (size_t s = 0; s < segments.size(); ++s) {
    const Segment& seg = segments[s];
    if (s == 0 && seg.old_start != 0)
      triples.push_back({0, 0, seg.old_start});  // an empty triple that only seeks
    old_pos = seg.old_start;
    for (int64_t i = 0; i < seg.diff_length; ++i) {
      int64_t o = old_pos + i;
      unsigned char b = static_cast<unsigned char>(new_data[new_pos + i]);
      if (o >= 0 && o < old_size)
        b = static_cast<unsigned char>(b - static_cast<unsigned char>(old_data[o]));
      diff += static_cast<char>(b);
    }
    new_pos += seg.diff_length;
    old_pos += seg.diff_length;
    extra += new_data.substr(new_pos, seg.extra_length);
    new_pos += seg.extra_length;
    int64_t next = s + 1 < segments.size() ? segments[s + 1].old_start : old_pos;
    triples.push_back({seg.diff_length, seg.extra_length, next - old_pos});
  }
  return Assemble(triples, diff, extra, static_cast<int64_t>(new_data.size()));
}

// The plainest patch: the common length paired byte by byte, the rest extra.
inline std::string MakePatch(const std::string& old_data, const std::string& new_data) {
  int64_t common = static_cast<int64_t>(std::min(old_data.size(), new_data.size()));
  return MakePatch(old_data, new_data,
                   {{common, static_cast<int64_t>(new_data.size()) - common, 0}});
}

}  // namespace testing_patch
}  // namespace shell

#endif  // WUZO_SHELL_PATCH_WRITER_TEST_UTIL_H_
