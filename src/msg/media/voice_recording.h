// VoiceRecording: one voice clip of the chat screen, from the microphone
// into a WAV file in the data directory's "cache" folder and then into the
// AMR file that is sent. The WAV (1 channel, 8000 Hz, 16 bits, what the
// AMR encoder takes) is written
// as the capture's buffers arrive, behind a placeholder header that Finish
// rewrites with the final lengths.
//
// Threads: Start on the UI thread; OnData on the capture's callback thread,
// the only one touching the file while the capture runs; Finish on the
// recording's finish thread. Finish stops and closes the capture before it
// touches the file, so no buffer can arrive while the header is rewritten
// or after the file is closed. The object is deleted on the UI thread after
// the finish thread was joined.
#ifndef WUZO_MSG_MEDIA_VOICE_RECORDING_H_
#define WUZO_MSG_MEDIA_VOICE_RECORDING_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/file_path.h"
#include "msg/media/wave_in_input.h"

class VoiceRecording : public AudioInputSink {
 public:
  // Format of the recording: linear PCM, 1 channel, 8000 Hz, 16 bits, 400
  // samples (800 bytes) per buffer, 3 buffers.
  static constexpr int32_t kSampleRate = 8000;
  static constexpr int32_t kBitsPerSample = 16;
  static constexpr int32_t kSamplesPerPacket = 400;
  static constexpr int32_t kBufferCount = 3;
  static constexpr int kHeaderSize = 44;

  VoiceRecording();
  // Stops a capture that still runs and closes the file (no AMR is made).
  ~VoiceRecording() override;
  VoiceRecording(const VoiceRecording&) = delete;
  VoiceRecording& operator=(const VoiceRecording&) = delete;

  // Opens the default microphone; when it opens, makes the clip's path in
  // `cache_folder` (created when missing) from a new GUID, creates the WAV
  // with its placeholder header and starts the capture. False when the
  // microphone does not open (nothing else is done) or the file cannot be
  // created (the capture runs, but nothing is kept).
  bool Start(const FilePath& cache_folder);
  // Stops and closes the capture, writes the final header, closes the WAV
  // and encodes it into the AMR at path(); the WAV stays. Nothing without a
  // capture. Returns whether the AMR was made.
  bool Finish();

  // The clip's platform path without extension ("{GUID}" in the cache
  // folder): the AMR; the WAV is this + ".wav". Empty until Start made it.
  const std::u16string& path() const { return path_; }
  // PCM bytes received from the capture.
  int32_t byte_count() const { return byte_count_; }

  // AudioInputSink (capture thread):
  void OnData(WaveInInput* stream, const uint8_t* data, uint32_t size,
              uint32_t size_again) override;
  void OnClose(WaveInInput* /*stream*/) override {}
  void OnError(WaveInInput* /*stream*/, int32_t /*code*/) override {}

 private:
  // Ends the capture (stop, close, delete) and keeps its format.
  void EndCapture();
  // Rewrites the header with the final lengths and closes the file.
  bool CloseWav();

  std::unique_ptr<WaveInInput> capture_;
  WAVEFORMATEX format_{};
  std::u16string path_;
  FILE* wav_ = nullptr;
  int32_t byte_count_ = 0;
};

#endif  // WUZO_MSG_MEDIA_VOICE_RECORDING_H_
