/*
 * Records microphone PCM into a WAV file and encodes it to AMR. Start opens the capture, writes a
 * 44-byte header whose lengths and format are zero, and then starts the capture. OnData, on the
 * capture thread, appends each buffer and counts its bytes. Finish ends the capture, keeping its
 * format, before CloseWav seeks back to rewrite the header with that format and the byte count;
 * the WAV is then encoded to AMR. The destructor ends and closes the same way but does not encode.
 */
#include "msg/media/voice_recording.h"

#include <cstring>

#include "base/file_util.h"
#include "base/logging.h"
#include "msg/media/amr_wav.h"
#include "platform/kernel/guid.h"
#include "platform/storage/file_name_mapping.h"

namespace {

// Writes the value low byte first; for example, 16000 (0x3E80) in 4 bytes gives 80 3E 00 00.
void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The canonical RIFF/PCM header for `data_length` bytes of `format`; a null
// format leaves the sixteen format bytes zero (the placeholder).
void BuildHeader(const WAVEFORMATEX* format, int32_t data_length,
                 uint8_t header[VoiceRecording::kHeaderSize]) {
  // Zeroing first is what leaves the format bytes zero when `format` is null.
  std::memset(header, 0, VoiceRecording::kHeaderSize);
  std::memcpy(header, "RIFF", 4);
  // The RIFF size is the data plus the 36 header bytes after the "RIFF" tag and this field; 800
  // data bytes give 836.
  PutLe(header + 4, static_cast<uint32_t>(data_length) + 36, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  // 16 is the length of the PCM format chunk.
  PutLe(header + 16, 16, 4);
  if (format) {
    PutLe(header + 20, format->wFormatTag, 2);
    PutLe(header + 22, format->nChannels, 2);
    PutLe(header + 24, format->nSamplesPerSec, 4);
    PutLe(header + 28, format->nAvgBytesPerSec, 4);
    PutLe(header + 32, format->nBlockAlign, 2);
    PutLe(header + 34, format->wBitsPerSample, 2);
  }
  std::memcpy(header + 36, "data", 4);
  PutLe(header + 40, static_cast<uint32_t>(data_length), 4);
}

}  // namespace

VoiceRecording::VoiceRecording() = default;

VoiceRecording::~VoiceRecording() {
  EndCapture();
  CloseWav();
}

bool VoiceRecording::Start(const FilePath& cache_folder) {
  const AudioParameters params(AudioParameters::kLinearPcm, AudioParameters::kLayoutMono,
                               kSampleRate, kBitsPerSample, kSamplesPerPacket);
  // WAVE_MAPPER selects the default input device.
  capture_ = std::make_unique<WaveInInput>(params, kBufferCount, WAVE_MAPPER);
  if (!capture_->Open()) return false;

  // The file is ready before the first buffer can come: the capture thread
  // is then its only user until Finish has stopped the capture.
  file_util::CreateDirectory(cache_folder);
  GUID guid;
  char16_t guid_text[39] = {};
  // A braced GUID is 38 characters plus the terminator. If either call fails, path_ stays empty
  // and no file is opened, but the capture below still starts.
  if (CoCreateGuid(&guid) == 0 && StringFromGUID2(guid, guid_text, 39) > 0)
    path_ = cache_folder.Append(guid_text).ToWString();
  std::string native;
  byte_count_ = 0;
  if (!path_.empty() && platform::NativePath((path_ + u".wav").c_str(), &native))
    wav_ = fopen(native.c_str(), "wb");
  if (wav_) {
    uint8_t header[kHeaderSize];
    // The placeholder makes the PCM data begin at offset 44; CloseWav overwrites these bytes
    // later.
    BuildHeader(nullptr, 0, header);
    fwrite(header, 1, sizeof(header), wav_);
  }
  // The capture starts even when no file opened; the return value reports only the file.
  capture_->Start(this);
  return wav_ != nullptr;
}

void VoiceRecording::OnData(WaveInInput* /*stream*/, const uint8_t* data, uint32_t size,
                            uint32_t /*size_again*/) {
  // Bytes are counted even when there is no file to write them to.
  byte_count_ += static_cast<int32_t>(size);
  if (wav_ && size) fwrite(data, 1, size, wav_);
}

bool VoiceRecording::Finish() {
  if (!capture_) return false;
  EndCapture();
  // Without an open file, Finish stops here and does not encode.
  if (!CloseWav()) return false;
  std::string amr;
  // path_ names the AMR, and the WAV beside it is that path plus ".wav"; WavToAmr returns 0 on
  // success.
  if (!platform::NativePath(path_.c_str(), &amr)) return false;
  return WavToAmr(amr + ".wav", amr) == 0;
}

void VoiceRecording::EndCapture() {
  if (!capture_) return;
  // The format is read before the capture is deleted, because CloseWav needs it. Without a
  // capture, format_ keeps its zeroed value.
  format_ = capture_->format();
  capture_->Stop();
  capture_->Close();
  capture_.reset();
}

bool VoiceRecording::CloseWav() {
  // wav_ is set to null after closing, so a second call, such as the destructor's after Finish,
  // returns false and does nothing.
  if (!wav_) return false;
  uint8_t header[kHeaderSize];
  BuildHeader(&format_, byte_count_, header);
  // Only the 44 header bytes at offset 0 are overwritten; the PCM data after them stays as
  // written.
  bool written = fseek(wav_, 0, SEEK_SET) == 0 && fwrite(header, 1, sizeof(header), wav_) == sizeof(header);
  written = fclose(wav_) == 0 && written;
  wav_ = nullptr;
  return written;
}
