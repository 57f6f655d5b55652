/*
 * Emulates audio capture. waveInOpen checks the PCM format, picks a sound source (the data chunk
 * of mic/input.wav, or a sine tone) and starts one thread per device. That thread fills queued
 * buffers and returns them through the caller's callback. The API calls and the thread share the
 * queue and the recording, reset and closing flags under the device's mutex, and the calls wake
 * the thread through an auto-reset event. Buffers go through prepare, add and start, then reset
 * before unprepare and close. Each filled buffer is held back for its own playing time, and none
 * are filled while mic/stalled exists.
 */
#include "platform/phone/wave_in.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

// Owned through the handle: waveInOpen creates it, and the thread reads it until waveInClose has
// joined the thread and deleted it. file_position and tone_frame advance only in Fill, on the
// device thread under lock.
struct WaveInDevice {
  WAVEFORMATEX format{};
  LPWAVEINPROC callback = nullptr;
  DWORD_PTR instance = 0;
  // Sound source: the PCM bytes of input.wav, or a tone.
  bool from_file = false;
  std::string file_data;
  size_t file_position = 0;
  double tone_hz = 1000.0;
  uint64_t tone_frame = 0;
  // While a file exists at this path, buffers stay queued and unfilled.
  std::string stall_path;

  HANDLE thread = nullptr;
  // Wakes the device's thread: a new buffer, start, reset or close.
  HANDLE wake = nullptr;
  // Set by the device's thread once a reset has returned the buffers.
  HANDLE reset_done = nullptr;

  // Guards queue and the three flags below; it is never held while the callback runs.
  std::mutex lock;
  // Buffers in the order added; the front one is filled next.
  std::deque<WAVEHDR*> queue;
  bool recording = false;
  bool reset_requested = false;
  bool closing = false;
};

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads count bytes starting at at as a little-endian number; the caller keeps at + count within
// bytes.
uint32_t Le(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | uint8_t(bytes[at + i]);
  return value;
}

// The format and the data of a RIFF WAVE file; false when it is not one.
bool ParseWav(const std::string& bytes, WAVEFORMATEX* format, std::string* data) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return false;
  bool have_format = false, have_data = false;
  size_t at = 12;
  // Chunks follow the 12-byte header, each an 8-byte tag and length and then its data, padded to
  // an even length: a 15-byte chunk is followed 16 bytes later. Fewer than 8 trailing bytes are
  // ignored.
  while (at + 8 <= bytes.size()) {
    const std::string tag = bytes.substr(at, 4);
    const size_t length = Le(bytes, at + 4, 4);
    const size_t start = at + 8;
    // A chunk claiming more bytes than remain rejects the whole file.
    if (length > bytes.size() - start) return false;
    // Only tag, channels, rate and bits are read, and a later fmt or data chunk replaces an
    // earlier one.
    if (tag == "fmt " && length >= 16) {
      format->wFormatTag = static_cast<WORD>(Le(bytes, start, 2));
      format->nChannels = static_cast<WORD>(Le(bytes, start + 2, 2));
      format->nSamplesPerSec = Le(bytes, start + 4, 4);
      format->wBitsPerSample = static_cast<WORD>(Le(bytes, start + 14, 2));
      have_format = true;
    } else if (tag == "data") {
      *data = bytes.substr(start, length);
      have_data = true;
    }
    at = start + length + (length & 1);
  }
  return have_format && have_data;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Block align and byte rate must agree with the other fields: 16-bit stereo at 8000 Hz needs 4 and
// 32000.
bool ValidFormat(const WAVEFORMATEX* format) {
  return format && format->wFormatTag == WAVE_FORMAT_PCM &&
         (format->nChannels == 1 || format->nChannels == 2) &&
         (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) &&
         format->nSamplesPerSec >= 1000 && format->nSamplesPerSec <= 48000 &&
         format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8 &&
         format->nAvgBytesPerSec == format->nSamplesPerSec * format->nBlockAlign;
}

// Sets up the sound source; WAVERR_BADFORMAT when input.wav does not match.
MMRESULT OpenSource(WaveInDevice* device) {
  const std::string folder = platform::DeviceFolder("mic");
  device->stall_path = folder + "/stalled";
  const std::string input = folder + "/input.wav";
  // A present file must match the opened format in tag, channels, rate and bits; the tone is then
  // not used.
  if (FileExists(input)) {
    std::ifstream in(input, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WAVEFORMATEX file_format{};
    if (!ParseWav(bytes, &file_format, &device->file_data) ||
        file_format.wFormatTag != device->format.wFormatTag ||
        file_format.nChannels != device->format.nChannels ||
        file_format.nSamplesPerSec != device->format.nSamplesPerSec ||
        file_format.wBitsPerSample != device->format.wBitsPerSample) {
      return WAVERR_BADFORMAT;
    }
    device->from_file = true;
    return MMSYSERR_NOERROR;
  }
  std::ifstream tone(folder + "/tone");
  double hz = 0;
  // The tone file's frequency is used only when it is positive and below half the sample rate;
  // otherwise 1000 Hz stays.
  if (tone >> hz && hz > 0 && hz < device->format.nSamplesPerSec / 2.0) device->tone_hz = hz;
  return MMSYSERR_NOERROR;
}

void Fill(WaveInDevice* device, WAVEHDR* header) {
  const WAVEFORMATEX& format = device->format;
  // Only whole frames are recorded: a 1001-byte buffer with 4-byte frames records 1000.
  const DWORD length = header->dwBufferLength - header->dwBufferLength % format.nBlockAlign;
  uint8_t* out = reinterpret_cast<uint8_t*>(header->lpData);
  if (device->from_file) {
    size_t take = std::min<size_t>(length, device->file_data.size() - device->file_position);
    memcpy(out, device->file_data.data() + device->file_position, take);
    device->file_position += take;
    // Once the file's data runs out, the rest is silence: 0x80 for unsigned 8-bit samples, 0 for
    // 16-bit.
    memset(out + take, format.wBitsPerSample == 8 ? 0x80 : 0, length - take);
  } else {
    // tone_frame carries over between buffers, so the sine continues without a phase jump; every
    // channel gets the same sample.
    for (DWORD at = 0; at < length; at += format.nBlockAlign, ++device->tone_frame) {
      const double value =
          std::sin(2 * kPi * device->tone_hz * device->tone_frame / format.nSamplesPerSec);
      for (int channel = 0; channel < format.nChannels; ++channel) {
        if (format.wBitsPerSample == 8) {
          out[at + channel] = static_cast<uint8_t>(128 + 60 * value);
        } else {
          const int16_t sample = static_cast<int16_t>(8000 * value);
          // 16-bit samples are written low byte first.
          out[at + 2 * channel] = static_cast<uint8_t>(sample & 0xFF);
          out[at + 2 * channel + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
        }
      }
    }
  }
  header->dwBytesRecorded = length;
}

void Deliver(WaveInDevice* device, WAVEHDR* header) {
  // The flags change before the callback, so the callback may add the buffer again straight away.
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  // The device pointer itself is the handle passed to the callback.
  device->callback(device, WIM_DATA, device->instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

DWORD WINAPI DeviceMain(LPVOID parameter) {
  auto* device = static_cast<WaveInDevice*>(parameter);
  // WIM_OPEN is sent from this thread and may arrive before waveInOpen has returned the handle.
  device->callback(device, WIM_OPEN, device->instance, 0, 0);
  for (;;) {
    std::deque<WAVEHDR*> returned;
    DWORD wait_ms = INFINITE;
    bool closing = false, reset = false;
    {
      std::lock_guard<std::mutex> hold(device->lock);
      // Close and reset take every queued buffer and stop recording; a reset requested while
      // closing also signals reset_done.
      if (device->closing || device->reset_requested) {
        closing = device->closing;
        reset = device->reset_requested;
        device->reset_requested = false;
        device->recording = false;
        returned.swap(device->queue);
      } else if (device->recording && !device->queue.empty()) {
        // One buffer's worth of sound takes its own length of time.
        wait_ms = static_cast<DWORD>(uint64_t(device->queue.front()->dwBufferLength) * 1000 /
                                     device->format.nAvgBytesPerSec);
      }
    }
    if (closing || reset) {
      // Returned buffers were never filled, so their dwBytesRecorded is still the 0 set by
      // waveInAddBuffer.
      for (WAVEHDR* header : returned) Deliver(device, header);
      if (reset) SetEvent(device->reset_done);
      if (closing) break;
      continue;
    }
    // Any wake restarts the loop and its wait; only a timeout fills a buffer.
    if (WaitForSingleObject(device->wake, wait_ms) == WAIT_OBJECT_0) continue;
    WAVEHDR* filled = nullptr;
    {
      std::lock_guard<std::mutex> hold(device->lock);
      // The state is checked again, since it may have changed during the wait.
      if (device->recording && !device->queue.empty() && !device->closing &&
          !device->reset_requested && !FileExists(device->stall_path)) {
        filled = device->queue.front();
        device->queue.pop_front();
        Fill(device, filled);
      }
    }
    // Delivered outside the lock, so a callback that calls waveInAddBuffer can take the mutex.
    if (filled) Deliver(device, filled);
  }
  device->callback(device, WIM_CLOSE, device->instance, 0, 0);
  return 0;
}

void Wake(WaveInDevice* device) { SetEvent(device->wake); }

}  // namespace

MMRESULT waveInOpen(LPHWAVEIN out, UINT device_id, LPCWAVEFORMATEX format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
  if (!out) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  if (device_id != 0 && device_id != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  // The flag bits compared against CALLBACK_FUNCTION must select a function callback, and a
  // callback must be given.
  if ((flags & 0x00070000u) != CALLBACK_FUNCTION || !callback) return MMSYSERR_INVALFLAG;
  if (!ValidFormat(format)) return WAVERR_BADFORMAT;
  auto* device = new WaveInDevice;
  device->format = *format;
  device->callback = reinterpret_cast<LPWAVEINPROC>(callback);
  device->instance = instance;
  // The source is chosen before the events and thread exist, so a bad format leaves only the
  // device to delete.
  MMRESULT result = OpenSource(device);
  if (result != MMSYSERR_NOERROR) {
    delete device;
    return result;
  }
  device->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  device->reset_done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  device->thread = CreateThread(nullptr, 0, DeviceMain, device, 0, nullptr);
  if (!device->wake || !device->reset_done || !device->thread) {
    if (device->wake) CloseHandle(device->wake);
    if (device->reset_done) CloseHandle(device->reset_done);
    delete device;
    return MMSYSERR_NOMEM;
  }
  *out = device;
  return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN device) {
  if (!device) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> hold(device->lock);
    // Recording with queued buffers must be reset first. Otherwise the thread returns any queued
    // buffers, sends WIM_CLOSE and exits before the device is freed.
    if (device->recording && !device->queue.empty()) return WAVERR_STILLPLAYING;
    device->closing = true;
  }
  Wake(device);
  // This and waveInReset wait on the device thread, so neither may be called from the callback,
  // which runs on that thread.
  WaitForSingleObject(device->thread, INFINITE);
  CloseHandle(device->thread);
  CloseHandle(device->wake);
  CloseHandle(device->reset_done);
  delete device;
  return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN device, LPWAVEHDR header, UINT size) {
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN device, LPWAVEHDR header, UINT size) {
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> hold(device->lock);
  // A queued buffer may still be written by the thread.
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN device, LPWAVEHDR header, UINT size) {
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR) || header->dwBufferLength == 0)
    return MMSYSERR_INVALPARAM;
  {
    std::lock_guard<std::mutex> hold(device->lock);
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return MMSYSERR_INVALPARAM;
    // WHDR_DONE stays cleared until the thread returns the buffer.
    header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    header->dwBytesRecorded = 0;
    device->queue.push_back(header);
  }
  Wake(device);
  return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN device) {
  if (!device) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> hold(device->lock);
    // Buffers added before start wait in the queue; starting again only sets the flag again.
    device->recording = true;
  }
  Wake(device);
  return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN device) {
  if (!device) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> hold(device->lock);
    device->reset_requested = true;
  }
  Wake(device);
  // Blocks until the thread has returned every queued buffer; recording stays stopped until the
  // next waveInStart.
  WaitForSingleObject(device->reset_done, INFINITE);
  return MMSYSERR_NOERROR;
}
