#include "platform/phone/wave_in.h"

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/wait.h"

namespace {

// Derives the block size and byte rate the way a caller would. For example, 2 channels at 16 bits
// give nBlockAlign 4, and at 8000 Hz nAvgBytesPerSec 32000. Refused formats are built the same
// way, so only the field under test differs.
WAVEFORMATEX Pcm(WORD tag, WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX format{};
  format.wFormatTag = tag;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = bits;
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  return format;
}

// Counts the callbacks; `data_event` is set on every WIM_DATA.
struct Calls {
  std::vector<UINT> messages;
  // Auto-reset and created unset, so each wait succeeds once for each WIM_DATA not yet waited for.
  HANDLE data_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~Calls() { CloseHandle(data_event); }
};

void CALLBACK Record(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  // The instance value is the Calls pointer given to waveInOpen.
  auto* calls = reinterpret_cast<Calls*>(instance);
  calls->messages.push_back(message);
  if (message == WIM_DATA) SetEvent(calls->data_event);
}

class WaveInTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(platform::DeviceFolder("mic"));
    platform::DeviceFolder("mic");
  }
};

TEST_F(WaveInTest, OpenChecksDeviceCallbackAndFormat) {
  struct Case {
    const char* name;
    UINT device;
    WAVEFORMATEX format;
    DWORD flags;
    MMRESULT result;
  } cases[] = {
      {"stereo 16-bit", WAVE_MAPPER, Pcm(1, 2, 8000, 16), CALLBACK_FUNCTION, MMSYSERR_NOERROR},
      {"mono 8-bit on device 0", 0, Pcm(1, 1, 8000, 8), CALLBACK_FUNCTION, MMSYSERR_NOERROR},
      {"second device", 1, Pcm(1, 2, 8000, 16), CALLBACK_FUNCTION, MMSYSERR_BADDEVICEID},
      {"no callback mode", WAVE_MAPPER, Pcm(1, 2, 8000, 16), 0, MMSYSERR_INVALFLAG},
      {"not PCM", WAVE_MAPPER, Pcm(3, 2, 8000, 32), CALLBACK_FUNCTION, WAVERR_BADFORMAT},
      {"six channels", WAVE_MAPPER, Pcm(1, 6, 8000, 16), CALLBACK_FUNCTION, WAVERR_BADFORMAT},
      {"24-bit", WAVE_MAPPER, Pcm(1, 1, 8000, 24), CALLBACK_FUNCTION, WAVERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    HWAVEIN device = nullptr;
    EXPECT_EQ(c.result, waveInOpen(&device, c.device, &c.format,
                                   reinterpret_cast<DWORD_PTR>(&Record),
                                   reinterpret_cast<DWORD_PTR>(&calls), c.flags));
    // A failed open must leave the handle null, and a successful one must set it.
    EXPECT_EQ(c.result == MMSYSERR_NOERROR, device != nullptr);
    if (device) {
      EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(device));
      // With no buffers queued and no start, the device sends only its first and last messages.
      EXPECT_EQ((std::vector<UINT>{WIM_OPEN, WIM_CLOSE}), calls.messages);
    }
  }
}

TEST_F(WaveInTest, BuffersMustBePreparedAndAreReturnedByReset) {
  Calls calls;
  WAVEFORMATEX format = Pcm(1, 1, 8000, 16);
  HWAVEIN device = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR,
            waveInOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Record),
                       reinterpret_cast<DWORD_PTR>(&calls), CALLBACK_FUNCTION));
  // 160 bytes is 80 mono 16-bit samples, that is 10 ms at 8000 Hz.
  std::vector<char> memory(160);
  WAVEHDR header{};
  header.lpData = memory.data();
  header.dwBufferLength = static_cast<DWORD>(memory.size());
  EXPECT_EQ(WAVERR_UNPREPARED, waveInAddBuffer(device, &header, sizeof(header)));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInPrepareHeader(device, &header, sizeof(header)));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInAddBuffer(device, &header, sizeof(header)));
  EXPECT_EQ(WAVERR_STILLPLAYING, waveInUnprepareHeader(device, &header, sizeof(header)));
  // Not started: the buffer waits until the reset hands it back.
  ASSERT_EQ(MMSYSERR_NOERROR, waveInReset(device));
  // The zero timeout checks that the WIM_DATA was already sent when waveInReset returned.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(calls.data_event, 0));
  // The buffer comes back done and still prepared, with the in-queue flag cleared and nothing
  // recorded.
  EXPECT_EQ(WHDR_DONE | WHDR_PREPARED, header.dwFlags);
  EXPECT_EQ(0u, header.dwBytesRecorded);

  // Started: it comes back filled.
  ASSERT_EQ(MMSYSERR_NOERROR, waveInAddBuffer(device, &header, sizeof(header)));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(device));
  // The 10000 ms timeout only bounds the wait if the device never fills the buffer.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(calls.data_event, 10000));
  EXPECT_EQ(160u, header.dwBytesRecorded);
  EXPECT_EQ(MMSYSERR_NOERROR, waveInUnprepareHeader(device, &header, sizeof(header)));
  EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(device));
  // There are two WIM_DATA messages: one from the reset and one from the filled buffer.
  EXPECT_EQ((std::vector<UINT>{WIM_OPEN, WIM_DATA, WIM_DATA, WIM_CLOSE}), calls.messages);
  EXPECT_EQ(MMSYSERR_INVALHANDLE, waveInStart(nullptr));
}

}  // namespace
