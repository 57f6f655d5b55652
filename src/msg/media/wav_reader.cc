/*
 * Parses a RIFF WAVE file. Open walks the top-level chunks, and inside a RIFF chunk whose form
 * type is WAVE, WalkRiff reads the fmt fields and records where the data chunk's bytes begin and
 * how many of them the file really holds. Open then seeks to that offset, so Read streams sample
 * bytes from there, counting data_left_ down until the data chunk's length is used up. Chunk tags
 * are read big-endian so they compare with Tag() values, and every numeric field is read
 * little-endian.
 */
#include "msg/media/wav_reader.h"

#include <algorithm>

namespace {

// Packs four characters with the first in the top byte, so Tag('d','a','t','a') equals what
// ReadChunkHeader builds from the bytes d, a, t, a.
constexpr uint32_t Tag(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
         (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

bool ReadBytes(FILE* file, uint8_t* out, size_t count) {
  return fread(out, 1, count, file) == count;
}

// Assembles `bytes` (1 to 4) little-endian bytes starting from the highest address, so {0x40,
// 0x1F} with bytes=2 gives 0x1F40 = 8000.
uint32_t Le(const uint8_t* in, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

// A chunk's tag (big-endian, so it compares with Tag()) and length.
bool ReadChunkHeader(FILE* file, uint32_t* tag, uint32_t* length) {
  uint8_t header[8];
  if (!ReadBytes(file, header, sizeof(header))) return false;
  *tag = (uint32_t(header[0]) << 24) | (uint32_t(header[1]) << 16) | (uint32_t(header[2]) << 8) |
         header[3];
  *length = Le(header + 4, 4);
  return true;
}

bool Skip(FILE* file, uint32_t length) { return fseek(file, static_cast<long>(length), SEEK_CUR) == 0; }

// Seeks to the end and back to the current offset; -1 when the end cannot be reached.
long FileSize(FILE* file) {
  long here = ftell(file);
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  long size = ftell(file);
  fseek(file, here, SEEK_SET);
  return size;
}

}  // namespace

// static
WavReader* WavReader::Open(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  auto* reader = new WavReader(file);
  // Stays 0 when no data chunk is found, so the file is left at its start, and data_left_ of 0
  // makes Read return 0.
  long data_start = 0;
  reader->WalkChunks(&data_start);
  fseek(file, data_start, SEEK_SET);
  return reader;
}

// static
void WavReader::Close(WavReader* reader) {
  if (!reader) return;
  if (reader->file_) fclose(reader->file_);
  delete reader;
}

void WavReader::WalkChunks(long* data_start) {
  uint32_t tag = 0, length = 0;
  while (ReadChunkHeader(file_, &tag, &length)) {
    if (tag == Tag('R', 'I', 'F', 'F') && length >= 4) {
      uint8_t wave[4];
      if (!ReadBytes(file_, wave, 4)) return;
      // The form type is compared as a little-endian word, which matches the bytes 'W','A','V','E'
      // in that order.
      if (Le(wave, 4) == (uint32_t('W') | uint32_t('A') << 8 | uint32_t('V') << 16 |
                          uint32_t('E') << 24)) {
        // The RIFF chunk's end is fixed before the walk, so the outer loop resumes right after it
        // wherever WalkRiff stopped.
        long end = ftell(file_) + static_cast<long>(length - 4);
        WalkRiff(length - 4, data_start);
        if (fseek(file_, end, SEEK_SET) != 0) return;
        continue;
      }
      // For a RIFF of another form type, the 4 type bytes are already consumed, so only the rest
      // is skipped.
      length -= 4;
    }
    if (!Skip(file_, length)) return;
  }
}

void WavReader::WalkRiff(uint32_t left, long* data_start) {
  const long file_size = FileSize(file_);
  while (left >= 8) {
    uint32_t tag = 0, length = 0;
    if (!ReadChunkHeader(file_, &tag, &length)) return;
    left -= 8;
    // A sub-chunk that claims more than the RIFF has left ends the walk.
    if (length > left) return;
    left -= length;
    if (tag == Tag('f', 'm', 't', ' ')) {
      uint8_t fmt[16];
      // Only the 16 bytes of the basic format are read; any extension is passed over by the Skip
      // below.
      if (length < 16 || !ReadBytes(file_, fmt, sizeof(fmt))) return;
      format_ = static_cast<int32_t>(Le(fmt, 2));
      channels_ = static_cast<int32_t>(Le(fmt + 2, 2));
      sample_rate_ = static_cast<int32_t>(Le(fmt + 4, 4));
      byte_rate_ = static_cast<int32_t>(Le(fmt + 8, 4));
      block_align_ = static_cast<int32_t>(Le(fmt + 12, 2));
      bits_per_sample_ = static_cast<int32_t>(Le(fmt + 14, 2));
      if (!Skip(file_, length - 16)) return;
    } else if (tag == Tag('d', 'a', 't', 'a')) {
      *data_start = ftell(file_);
      // A header that claims more than the file holds would make the
      // length (and the clip's duration) a lie.
      long present = std::max(0L, file_size - *data_start);
      // For example, a data header of 1000000 bytes with only 4000 bytes after it in the file
      // gives 4000.
      uint32_t real = std::min<uint64_t>(length, static_cast<uint64_t>(present));
      data_length_ = data_left_ = static_cast<int32_t>(std::min<uint32_t>(real, INT32_MAX));
      // Skips the declared length, not the real one, which can land past the end of the file; the
      // next header read then fails and ends the walks.
      if (!Skip(file_, length)) return;
    } else if (!Skip(file_, length)) {
      return;
    }
  }
}

bool WavReader::GetHeader(int32_t* format, int32_t* channels, int32_t* sample_rate,
                          int32_t* bits_per_sample, int32_t* data_length) const {
  if (format) *format = format_;
  if (channels) *channels = channels_;
  if (sample_rate) *sample_rate = sample_rate_;
  if (bits_per_sample) *bits_per_sample = bits_per_sample_;
  if (data_length) *data_length = data_length_;
  // Format and sample rate are both 0 when no fmt chunk was read.
  return format_ != 0 && sample_rate_ != 0;
}

int32_t WavReader::Read(void* buffer, int32_t size) {
  if (!file_) return -1;
  // A negative size is clamped to 0, and no more is asked for than the data chunk has left.
  int32_t wanted = std::max(0, std::min(size, data_left_));
  if (wanted == 0) return 0;
  int32_t got = static_cast<int32_t>(fread(buffer, 1, wanted, file_));
  data_left_ -= wanted;
  return got;
}
