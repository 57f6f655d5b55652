/*
 * Converts voice clips between AMR-NB files and 16-bit PCM WAV files, and measures a WAV clip's
 * length. AmrToWav checks the magic, then reads one header byte at a time, looks up the payload
 * size with AmrPayloadSize, decodes 160 samples and appends them little-endian to a WavWriter.
 * WavToAmr checks the header through WavReader, reads one frame of interleaved bytes per pass,
 * keeps the first channel and encodes it at MR122. Each conversion creates and destroys its own
 * opencore codec state, and ScopedFile closes the AMR file on early returns.
 */
#include "msg/media/amr_wav.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "msg/media/wav_reader.h"
#include "msg/media/wav_writer.h"

namespace {

constexpr char kAmrMagic[] = "#!AMR\n";
constexpr size_t kAmrMagicSize = 6;
// The largest frame the encoder writes: header byte and 31 payload bytes.
constexpr int kMaxAmrFrame = 32;

// Closes a stdio file on every path out.
class ScopedFile {
 public:
  explicit ScopedFile(FILE* file) : file_(file) {}
  ~ScopedFile() {
    if (file_) fclose(file_);
  }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  FILE* get() const { return file_; }
  // Closes now; false when the close (the last flush) failed.
  bool Close() {
    FILE* file = file_;
    file_ = nullptr;
    return !file || fclose(file) == 0;
  }

 private:
  FILE* file_;
};

}  // namespace

int AmrPayloadSize(int frame_type) {
  static const int kSizes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 6, 5, 5, 0, 0, 0, 0};
  // Frame types outside 0-15 give 0, which AmrToWav treats as the end of the file.
  return frame_type >= 0 && frame_type < 16 ? kSizes[frame_type] : 0;
}

int32_t AmrToWav(const std::string& amr_path, const std::string& wav_path) {
  ScopedFile amr(fopen(amr_path.c_str(), "rb"));
  // Returning here, before WavWriter::Open, means no WAV file is created for an unreadable or
  // mislabelled AMR file.
  if (!amr.get()) return 1;
  char magic[kAmrMagicSize];
  if (fread(magic, 1, kAmrMagicSize, amr.get()) != kAmrMagicSize ||
      memcmp(magic, kAmrMagic, kAmrMagicSize) != 0) {
    fprintf(stderr, "Bad header\n");
    return 1;
  }
  // The output is always 8000 Hz, 16-bit mono, the format the decoder produces, whatever the AMR
  // file holds.
  WavWriter* wav = WavWriter::Open(wav_path, 8000, 16, 1);
  if (!wav) return 1;
  void* decoder = Decoder_Interface_init();
  unsigned char frame[kMaxAmrFrame];
  for (;;) {
    if (fread(frame, 1, 1, amr.get()) != 1) break;
    // Masks off bit 7 and shifts out bits 0-2 to get the frame type; for header byte 0x7C, 0x7C &
    // 0x7F = 124 and 124 >> 3 = 15.
    const int size = AmrPayloadSize((frame[0] & 0x7F) >> 3);
    // A type with no payload ends decoding but not in failure: frames already written stay and the
    // result is 0.
    if (size == 0) break;
    // A frame cut short is dropped; the earlier frames are kept.
    if (fread(frame + 1, 1, size, amr.get()) != static_cast<size_t>(size)) break;
    short samples[kAmrFrameSamples];
    Decoder_Interface_Decode(decoder, frame, samples, 0);
    uint8_t bytes[kAmrFrameSamples * 2];
    for (int i = 0; i < kAmrFrameSamples; ++i) {
      bytes[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
    }
    // The result of Write is not checked; only WavWriter::Close decides the return value.
    wav->Write(bytes, sizeof(bytes));
  }
  Decoder_Interface_exit(decoder);
  return WavWriter::Close(wav) ? 0 : 1;
}

int32_t WavToAmr(const std::string& wav_path, const std::string& amr_path) {
  WavReader* reader = WavReader::Open(wav_path);
  if (!reader) {
    fprintf(stderr, "Unable to open wav file %s\n", wav_path.c_str());
    return 1;
  }
  int32_t format = 0, channels = 0, sample_rate = 0, bits = 0;
  if (!reader->GetHeader(&format, &channels, &sample_rate, &bits, nullptr)) {
    fprintf(stderr, "Bad wav file %s\n", wav_path.c_str());
    WavReader::Close(reader);
    return 1;
  }
  if (format != 1) {
    fprintf(stderr, "Unsupported WAV format %d\n", format);
    WavReader::Close(reader);
    return 1;
  }
  if (bits != 16) {
    fprintf(stderr, "Unsupported WAV sample depth %d\n", bits);
    WavReader::Close(reader);
    return 1;
  }
  // A peer's file may name no channel at all: there is no frame to take.
  if (channels < 1) {
    fprintf(stderr, "Bad wav file %s\n", wav_path.c_str());
    WavReader::Close(reader);
    return 1;
  }
  if (channels != 1) fprintf(stderr, "Warning, only compressing one audio channel\n");
  if (sample_rate != 8000) {
    fprintf(stderr, "Warning, AMR-NB uses 8000 Hz sample rate (WAV file has %d Hz)\n",
            sample_rate);
  }

  // One frame of interleaved 16-bit samples: channels x 160 x 2 bytes, e.g. 640 bytes for stereo.
  std::vector<uint8_t> buffer(static_cast<size_t>(channels) * kAmrFrameSamples * 2);
  ScopedFile amr(fopen(amr_path.c_str(), "wb"));
  if (!amr.get()) {
    WavReader::Close(reader);
    return 1;
  }
  bool ok = fwrite(kAmrMagic, 1, kAmrMagicSize, amr.get()) == kAmrMagicSize;
  void* encoder = Encoder_Interface_init(0);
  while (ok) {
    const int32_t got = reader->Read(buffer.data(), static_cast<int32_t>(buffer.size()));
    // A partial last frame ends the loop: 159 mono samples give 318 / 1 / 2 = 159 < 160, so the
    // file holds only the magic.
    if (got <= 0 || got / channels / 2 < kAmrFrameSamples) break;
    short samples[kAmrFrameSamples];
    for (int i = 0; i < kAmrFrameSamples; ++i) {
      // A stride of channels x 2 bytes picks the first channel's sample out of each interleaved
      // sample frame.
      const uint8_t* sample = &buffer[static_cast<size_t>(i) * channels * 2];
      samples[i] = static_cast<short>(sample[0] | (sample[1] << 8));
    }
    unsigned char frame[kMaxAmrFrame * 16];
    const int size = Encoder_Interface_Encode(encoder, MR122, samples, frame, 0);
    if (size < 0 || fwrite(frame, 1, size, amr.get()) != static_cast<size_t>(size)) ok = false;
  }
  Encoder_Interface_exit(encoder);
  WavReader::Close(reader);
  // Close is called first so it runs even when ok is already false, and a failed close also fails
  // the result.
  ok = amr.Close() && ok;
  return ok ? 0 : 1;
}

int32_t GetWavDurationMs(const std::string& wav_path) {
  WavReader* reader = WavReader::Open(wav_path);
  if (!reader) return 0;
  int32_t channels = 0, sample_rate = 0, bits = 0, data_length = 0;
  // The result is not checked; the byte_rate and data_length test below decides whether the header
  // gave anything usable.
  reader->GetHeader(nullptr, &channels, &sample_rate, &bits, &data_length);
  WavReader::Close(reader);
  // The product is taken in 64 bits; 16-bit mono at 8000 Hz gives 2 x 1 x 8000 = 16000 bytes per
  // second.
  const int64_t byte_rate = static_cast<int64_t>(bits / 8) * channels * sample_rate;
  // A malformed header gives no duration at all rather than a made-up one.
  if (byte_rate <= 0 || data_length <= 0) return 0;
  const uint64_t duration =
      static_cast<uint64_t>(data_length) * 1000 / static_cast<uint64_t>(byte_rate);
  return static_cast<int32_t>(std::min<uint64_t>(duration, INT32_MAX));
}
