/*
 * Writes a 44-byte PCM header at Open with a data length of 0, then appends raw sample bytes
 * through Write while counting them. On Close it seeks back to offset 0 and rewrites the same
 * header with the final length. Any failed write sets failed_, which makes Close skip the rewrite
 * and return false.
 */
#include "msg/media/wav_writer.h"

namespace {

void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// static
WavWriter* WavWriter::Open(const std::string& path, int32_t sample_rate, int32_t bits_per_sample,
                           int32_t channels) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  auto* writer = new WavWriter(file, sample_rate, bits_per_sample, channels);
  // A failed first header still returns a writer, so the caller can Close it and see false.
  if (!writer->WriteHeader()) writer->failed_ = true;
  return writer;
}

// static
bool WavWriter::Close(WavWriter* writer) {
  if (!writer) return false;
  // The file is closed even when the rewrite is skipped or fails, and a failing fclose also makes
  // the result false.
  bool ok = !writer->failed_ && fseek(writer->file_, 0, SEEK_SET) == 0 && writer->WriteHeader();
  ok = fclose(writer->file_) == 0 && ok;
  delete writer;
  return ok;
}

WavWriter::WavWriter(FILE* file, int32_t sample_rate, int32_t bits_per_sample, int32_t channels)
    : file_(file),
      sample_rate_(sample_rate),
      bits_per_sample_(bits_per_sample),
      channels_(channels) {}

void WavWriter::Write(const void* bytes, size_t count) {
  if (count == 0) return;
  if (fwrite(bytes, 1, count, file_) != count) failed_ = true;
  // The count grows even after a short write; failed_ already marks the file as bad.
  data_length_ += static_cast<int32_t>(count);
}

bool WavWriter::WriteHeader() {
  // For example, 16 bits and 2 channels give 4 bytes a frame, and at 8000 Hz a byte rate of 32000.
  const uint32_t block_align = bits_per_sample_ / 8 * channels_;
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                        'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
  // The RIFF length counts everything after its own 8 bytes: the 36 header bytes that follow plus
  // the data.
  PutLe(header + 4, data_length_ + 36, 4);
  PutLe(header + 22, channels_, 2);
  PutLe(header + 24, sample_rate_, 4);
  PutLe(header + 28, sample_rate_ * block_align, 4);
  PutLe(header + 32, block_align, 2);
  PutLe(header + 34, bits_per_sample_, 2);
  header[36] = 'd';
  header[37] = 'a';
  header[38] = 't';
  header[39] = 'a';
  PutLe(header + 40, data_length_, 4);
  return fwrite(header, 1, sizeof(header), file_) == sizeof(header);
}
