// WaveInInput: records PCM sound from the phone's microphone (the waveIn
// device) into a ring of 2 to 10 buffers and hands every filled buffer to
// an AudioInputSink. States: empty -> ready (Open) -> recording (Start) ->
// stopping (Stop, until the next filled buffer) -> stopped -> ready (after
// the reset) ... -> closed (Close). Calls made in any other state are
// ignored.
//
// Threads: Open, Start, Stop and Close on the user's thread; the sink's
// OnData and OnClose come on the device's callback thread. The stream must
// be closed before it is destroyed.
#ifndef WUZO_MSG_MEDIA_WAVE_IN_INPUT_H_
#define WUZO_MSG_MEDIA_WAVE_IN_INPUT_H_

#include <atomic>
#include <cstdint>
#include <vector>

#include "msg/media/audio_parameters.h"
#include "platform/phone/wave_in.h"

class WaveInInput;

// What a recording stream reports to its user.
class AudioInputSink {
 public:
  virtual ~AudioInputSink() = default;
  // A filled buffer: `size` bytes at `data` (valid only during the call).
  virtual void OnData(WaveInInput* stream, const uint8_t* data, uint32_t size,
                      uint32_t size_again) = 0;
  virtual void OnClose(WaveInInput* stream) = 0;
  // A device error code, or the platform's last error for a stop that
  // timed out.
  virtual void OnError(WaveInInput* stream, int32_t code) = 0;
};

class WaveInInput {
 public:
  enum State {
    kStateEmpty = 0,
    kStateReady = 1,
    kStateRecording = 2,
    kStateStopping = 3,
    kStateStopped = 4,
    kStateClosed = 5,
  };
  // How long Stop waits for the last buffer.
  static constexpr DWORD kStopTimeoutMs = 3000;

  WaveInInput(const AudioParameters& params, int32_t buffer_count, UINT device_id);
  ~WaveInInput();

  WaveInInput(const WaveInInput&) = delete;
  WaveInInput& operator=(const WaveInInput&) = delete;

  // From empty only, with 2 to 10 buffers: opens the device and prepares
  // the buffers. False when refused or the device does not open.
  bool Open();
  // From ready: queues every buffer and starts recording into `sink`
  // (which must outlive the recording). An error reaches the sink and
  // leaves the stream ready.
  void Start(AudioInputSink* sink);
  // From recording: waits up to kStopTimeoutMs for the buffer being filled,
  // then resets the device. A time-out reaches the sink and leaves the
  // stream stopping.
  void Stop();
  // With an open device: closes it and frees the buffers; a device still
  // recording (or whose stop timed out) is reset first.
  void Close();

  State state() const { return state_.load(); }
  uint32_t buffer_size() const { return buffer_size_; }
  const WAVEFORMATEX& format() const { return format_; }

 private:
  static void CALLBACK WaveCallback(HWAVEIN device, UINT message, DWORD_PTR instance,
                                    DWORD_PTR param1, DWORD_PTR param2);
  void SetupBuffers();
  void FreeBuffers();
  void QueueBuffer(WAVEHDR* header);
  void OnBufferFilled(WAVEHDR* header);

  // Read by the callback thread while the user's thread changes it.
  std::atomic<State> state_{kStateEmpty};
  AudioInputSink* sink_ = nullptr;
  const int32_t buffer_count_;
  uint32_t buffer_size_ = 0;
  const UINT device_id_;
  WAVEFORMATEX format_{};
  HWAVEIN wavein_ = nullptr;
  // Each block: a WAVEHDR with the buffer right after it. The headers'
  // dwUser links them in a ring.
  std::vector<uint8_t*> blocks_;
  HANDLE stopped_event_ = nullptr;
};

#endif  // WUZO_MSG_MEDIA_WAVE_IN_INPUT_H_
