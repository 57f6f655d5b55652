/*
 * Records from a waveIn device into a ring of WAVEHDR blocks. Open opens the device with
 * WaveCallback as its callback and prepares the blocks, and Start queues every block and starts
 * the device. Each WIM_DATA message then hands a filled block to OnBufferFilled, which gives it to
 * the sink and requeues it while recording. Stop switches to stopping and waits on stopped_event_,
 * which the callback thread sets at the next filled block, then resets the device. The atomic
 * state_ is what the callback thread reads to decide whether a block goes round again.
 */
#include "msg/media/wave_in_input.h"

#include <algorithm>

#include "base/logging.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/wait.h"

WaveInInput::WaveInInput(const AudioParameters& params, int32_t buffer_count, UINT device_id)
    : buffer_count_(buffer_count), device_id_(device_id) {
  format_.wFormatTag = WAVE_FORMAT_PCM;
  // More than two channels are capped at two, and the block align and byte rate below follow the
  // capped count.
  format_.nChannels = static_cast<WORD>(std::min(params.channels, 2));
  format_.nSamplesPerSec = params.sample_rate;
  format_.wBitsPerSample = static_cast<WORD>(params.bits_per_sample);
  format_.nBlockAlign = static_cast<WORD>(format_.nChannels * format_.wBitsPerSample / 8);
  format_.nAvgBytesPerSec = format_.nBlockAlign * format_.nSamplesPerSec;
  format_.cbSize = 0;
  // For example, 400 samples a packet in 16-bit stereo is 400 * 4 = 1600 bytes.
  buffer_size_ = params.samples_per_packet * format_.nBlockAlign;
  // Without a packet size, 100 ms of sound per buffer.
  if (buffer_size_ == 0) buffer_size_ = format_.nAvgBytesPerSec / 10;
  // Auto-reset event: one SetEvent releases one Stop wait and then clears itself.
  stopped_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

WaveInInput::~WaveInInput() {
  DCHECK(nullptr == wavein_) << "NULL == wavein_";
  if (stopped_event_ && !CloseHandle(stopped_event_)) DCHECK(false) << "false";
}

bool WaveInInput::Open() {
  // Open works once, from empty only, so a closed stream cannot be reopened.
  if (state_ != kStateEmpty || buffer_count_ < 2 || buffer_count_ > 10) return false;
  MMRESULT result = waveInOpen(&wavein_, device_id_, &format_,
                               reinterpret_cast<DWORD_PTR>(&WaveInInput::WaveCallback),
                               reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
  if (result != MMSYSERR_NOERROR) {
    wavein_ = nullptr;
    return false;
  }
  SetupBuffers();
  state_ = kStateReady;
  return true;
}

void WaveInInput::SetupBuffers() {
  WAVEHDR* previous = nullptr;
  for (int32_t i = 0; i < buffer_count_; ++i) {
    // The header and its buffer share one allocation, so delete[] of the block frees both.
    uint8_t* block = new uint8_t[sizeof(WAVEHDR) + buffer_size_];
    auto* header = reinterpret_cast<WAVEHDR*>(block);
    *header = WAVEHDR{};
    header->lpData = reinterpret_cast<LPSTR>(block + sizeof(WAVEHDR));
    header->dwBufferLength = buffer_size_;
    // Each header links to the one made before it; the first one gets its link after the loop.
    header->dwUser = reinterpret_cast<DWORD_PTR>(previous);
    header->dwFlags = WHDR_DONE;
    waveInPrepareHeader(wavein_, header, sizeof(WAVEHDR));
    blocks_.push_back(block);
    previous = header;
  }
  // Close the ring: the first points to the last.
  reinterpret_cast<WAVEHDR*>(blocks_.front())->dwUser = reinterpret_cast<DWORD_PTR>(previous);
}

void WaveInInput::FreeBuffers() {
  for (uint8_t* block : blocks_) delete[] block;
  blocks_.clear();
}

void WaveInInput::Start(AudioInputSink* sink) {
  if (state_ != kStateReady) return;
  sink_ = sink;
  // The state is set before the blocks are queued, so a block that completes at once is already
  // requeued by the callback.
  state_ = kStateRecording;
  WAVEHDR* header = reinterpret_cast<WAVEHDR*>(blocks_.front());
  for (int32_t i = 0; i < buffer_count_; ++i) {
    QueueBuffer(header);
    header = reinterpret_cast<WAVEHDR*>(header->dwUser);
  }
  MMRESULT result = waveInStart(wavein_);
  if (result != MMSYSERR_NOERROR) {
    sink_->OnError(this, static_cast<int32_t>(result));
    state_ = kStateReady;
  }
}

void WaveInInput::Stop() {
  if (state_ != kStateRecording) return;
  state_ = kStateStopping;
  // On a time-out the state stays stopping: the next filled block still sets the event, and no
  // block is requeued, so the ring drains.
  if (WaitForSingleObject(stopped_event_, kStopTimeoutMs) != WAIT_OBJECT_0) {
    sink_->OnError(this, static_cast<int32_t>(GetLastError()));
    return;
  }
  // Set to stopped before the reset, so the blocks the reset hands back neither get requeued nor
  // set the event.
  state_ = kStateStopped;
  MMRESULT result = waveInReset(wavein_);
  if (result != MMSYSERR_NOERROR) {
    // A failed reset puts the stream back to recording, so Stop can be called again.
    state_ = kStateRecording;
    sink_->OnError(this, static_cast<int32_t>(result));
    return;
  }
  state_ = kStateReady;
}

void WaveInInput::Close() {
  if (!wavein_) return;
  // A stop that timed out leaves the device holding our buffers, and a
  // device with buffers refuses to close; it is reset first so that it can
  // never fill a buffer of a stream that is gone.
  const State state = state_.load();
  if (state == kStateRecording || state == kStateStopping) {
    state_ = kStateStopped;
    // Its result is not checked; if the device still holds buffers, waveInClose below fails and
    // reports it.
    waveInReset(wavein_);
  }
  MMRESULT result = waveInClose(wavein_);
  if (result != MMSYSERR_NOERROR) {
    if (sink_) sink_->OnError(this, static_cast<int32_t>(result));
    // The device stays open and the buffers stay allocated with it.
    return;
  }
  state_ = kStateClosed;
  wavein_ = nullptr;
  // The device is gone with its queue, so the buffers need no unpreparing.
  FreeBuffers();
}

void WaveInInput::QueueBuffer(WAVEHDR* header) {
  MMRESULT result = waveInAddBuffer(wavein_, header, sizeof(WAVEHDR));
  if (result != MMSYSERR_NOERROR && sink_) sink_->OnError(this, static_cast<int32_t>(result));
}

void WaveInInput::OnBufferFilled(WAVEHDR* header) {
  // Runs on the device's callback thread; `lpData` is handed over only for the duration of OnData,
  // since the block may be queued again right after.
  if (sink_) {
    sink_->OnData(this, reinterpret_cast<const uint8_t*>(header->lpData), header->dwBytesRecorded,
                  header->dwBytesRecorded);
  }
  // The state is loaded once, so the choice holds even if the user's thread changes it during the
  // switch.
  switch (state_.load()) {
    case kStateStopping:
      SetEvent(stopped_event_);
      break;
    case kStateStopped:
      break;
    default:
      QueueBuffer(header);
      break;
  }
}

// static
void CALLBACK WaveInInput::WaveCallback(HWAVEIN, UINT message, DWORD_PTR instance,
                                        DWORD_PTR param1, DWORD_PTR) {
  // The instance value is the `this` given to waveInOpen, so the stream must outlive every message
  // the device sends.
  auto* self = reinterpret_cast<WaveInInput*>(instance);
  if (message == WIM_DATA) {
    self->OnBufferFilled(reinterpret_cast<WAVEHDR*>(param1));
  } else if (message == WIM_CLOSE && self->sink_) {
    self->sink_->OnClose(self);
  }
}
