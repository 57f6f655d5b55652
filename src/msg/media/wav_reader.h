// WavReader: reads the format and the sample data of a RIFF WAVE file,
// walking its chunks ("fmt " and "data" inside "RIFF"/"WAVE"; others are
// skipped). Voice files come from peers, so every length is checked against
// what the file holds. Not thread safe; one reader per file.
#ifndef WUZO_MSG_MEDIA_WAV_READER_H_
#define WUZO_MSG_MEDIA_WAV_READER_H_

#include <cstdint>
#include <cstdio>
#include <string>

class WavReader {
 public:
  // Opens `path` (a Linux path) and walks its chunks, leaving the file at
  // the start of the sample data. Null only when the file cannot be opened;
  // a file without a "fmt " chunk gives a reader whose GetHeader fails.
  static WavReader* Open(const std::string& path);
  // Closes the file and deletes `reader` (null is fine).
  static void Close(WavReader* reader);

  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  // Copies the header fields to the non-null pointers. True when the format
  // and the sample rate are both non-zero.
  bool GetHeader(int32_t* format, int32_t* channels, int32_t* sample_rate,
                 int32_t* bits_per_sample, int32_t* data_length) const;
  // Reads up to `size` bytes of sample data, never past the data chunk.
  // Returns the bytes read (0 at the end), or -1 without a file.
  int32_t Read(void* buffer, int32_t size);

 private:
  explicit WavReader(FILE* file) : file_(file) {}
  ~WavReader() = default;
  // Walks the top-level chunks; remembers where the data starts.
  void WalkChunks(long* data_start);
  // Walks the sub-chunks of one RIFF chunk of `length` bytes after its tag.
  void WalkRiff(uint32_t length, long* data_start);

  FILE* file_;
  int32_t data_left_ = 0;
  int32_t data_length_ = 0;
  int32_t format_ = 0;
  int32_t sample_rate_ = 0;
  int32_t bits_per_sample_ = 0;
  int32_t channels_ = 0;
  int32_t byte_rate_ = 0;
  int32_t block_align_ = 0;
};

#endif  // WUZO_MSG_MEDIA_WAV_READER_H_
