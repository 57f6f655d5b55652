// WavWriter: writes a PCM WAV file with the canonical 44-byte header,
// streaming the samples and fixing the lengths in the header on Close.
// Not thread safe; one writer per file.
#ifndef WUZO_MSG_MEDIA_WAV_WRITER_H_
#define WUZO_MSG_MEDIA_WAV_WRITER_H_

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  // Creates (or replaces) `path` (a Linux path) and writes a header with a
  // data length of 0. Null when the file cannot be opened.
  static WavWriter* Open(const std::string& path, int32_t sample_rate, int32_t bits_per_sample,
                         int32_t channels);
  // Rewrites the header with the final data length, closes the file and
  // deletes `writer`. False when a write failed at any point.
  static bool Close(WavWriter* writer);

  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends `count` bytes of samples.
  void Write(const void* bytes, size_t count);

  int32_t data_length() const { return data_length_; }

 private:
  WavWriter(FILE* file, int32_t sample_rate, int32_t bits_per_sample, int32_t channels);
  ~WavWriter() = default;
  bool WriteHeader();

  FILE* file_;
  int32_t data_length_ = 0;
  const int32_t sample_rate_;
  const int32_t bits_per_sample_;
  const int32_t channels_;
  bool failed_ = false;
};

#endif  // WUZO_MSG_MEDIA_WAV_WRITER_H_
