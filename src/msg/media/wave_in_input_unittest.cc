#include "msg/media/wave_in_input.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/wait.h"
#include "testing/program_folder_test.h"
#include "testing/test_time.h"

namespace {

const DWORD kWaitMs = static_cast<DWORD>(wuzo_testing::StretchedMs(60000));

// Keeps what the stream hands over; signals `ready` once `wanted` buffers
// have come.
class RecordingSink : public AudioInputSink {
 public:
  RecordingSink() : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~RecordingSink() override { CloseHandle(ready_); }

  void OnData(WaveInInput*, const uint8_t* data, uint32_t size, uint32_t size_again) override {
    std::lock_guard<std::mutex> hold(lock_);
    EXPECT_EQ(size, size_again);
    if (size) {
      data_.append(reinterpret_cast<const char*>(data), size);
      ++buffers_;
    }
    if (buffers_ >= wanted_) SetEvent(ready_);
  }
  void OnClose(WaveInInput*) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++closes_;
  }
  void OnError(WaveInInput*, int32_t) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++errors_;
  }

  // Waits until `count` filled buffers have come in all.
  bool WaitForBuffers(int count) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      wanted_ = count;
      if (buffers_ >= wanted_) return true;
      ResetEvent(ready_);
    }
    return WaitForSingleObject(ready_, kWaitMs) == WAIT_OBJECT_0;
  }
  std::string data() {
    std::lock_guard<std::mutex> hold(lock_);
    return data_;
  }
  int buffers() {
    std::lock_guard<std::mutex> hold(lock_);
    return buffers_;
  }
  int errors() {
    std::lock_guard<std::mutex> hold(lock_);
    return errors_;
  }
  int closes() {
    std::lock_guard<std::mutex> hold(lock_);
    return closes_;
  }

 private:
  HANDLE ready_;
  std::mutex lock_;
  std::string data_;
  int buffers_ = 0;
  int wanted_ = 1 << 30;
  int errors_ = 0;
  int closes_ = 0;
};

// The chat screen's recording: two channels, 8000 Hz, 16 bits, 400 samples
// a packet.
AudioParameters ChatRecording(int32_t layout = AudioParameters::kLayoutStereo) {
  return AudioParameters(AudioParameters::kLinearPcm, layout, 8000, 16, 400);
}

std::string Le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

class WaveInInputTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    platform::UseVirtualClock(1000, FILETIME{});
    mic_ = platform::DeviceFolder("mic");
  }
  void TearDown() override { platform::UseRealClock(); }

  void WriteMicFile(const std::string& name, const std::string& bytes) {
    std::ofstream(mic_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string mic_;
};

TEST(AudioParametersTest, ChannelLayoutsGiveTheirChannelCounts) {
  const int32_t expected[] = {0, 0, 1, 2, 3, 3, 4, 4, 4, 5, 6, 5, 6, 7, 8, 8, 2};
  for (int32_t layout = 0; layout < 17; ++layout)
    EXPECT_EQ(expected[layout], ChannelsForLayout(layout)) << layout;
  EXPECT_EQ(0, ChannelsForLayout(-1));
  EXPECT_EQ(0, ChannelsForLayout(17));
}

TEST_F(WaveInInputTest, OpensOnlyWithTwoToTenBuffers) {
  struct Case {
    int32_t buffers;
    bool opens;
  } cases[] = {{1, false}, {2, true}, {3, true}, {10, true}, {11, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffers);
    WaveInInput stream(ChatRecording(), c.buffers, WAVE_MAPPER);
    EXPECT_EQ(c.opens, stream.Open());
    EXPECT_EQ(c.opens ? WaveInInput::kStateReady : WaveInInput::kStateEmpty, stream.state());
    // A second Open is ignored in every state but empty.
    EXPECT_FALSE(stream.Open());
    stream.Close();
    EXPECT_EQ(c.opens ? WaveInInput::kStateClosed : WaveInInput::kStateEmpty, stream.state());
  }
}

TEST_F(WaveInInputTest, FormatCapsChannelsAtTwo) {
  struct Case {
    int32_t layout;
    WORD channels;
    uint32_t buffer_size;
  } cases[] = {{2, 1, 800}, {3, 2, 1600}, {10, 2, 1600}, {16, 2, 1600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    WaveInInput stream(ChatRecording(c.layout), 3, WAVE_MAPPER);
    EXPECT_EQ(c.channels, stream.format().nChannels);
    EXPECT_EQ(c.channels * 2, stream.format().nBlockAlign);
    EXPECT_EQ(c.channels * 16000u, stream.format().nAvgBytesPerSec);
    EXPECT_EQ(c.buffer_size, stream.buffer_size());
  }
  // Without a packet size a buffer holds 100 ms.
  WaveInInput stream(AudioParameters(0, 3, 8000, 16, 0), 3, WAVE_MAPPER);
  EXPECT_EQ(3200u, stream.buffer_size());
}

TEST_F(WaveInInputTest, RecordsTheToneThroughTheStateMachine) {
  WriteMicFile("tone", "1000\n");
  RecordingSink sink;
  WaveInInput stream(ChatRecording(), 3, WAVE_MAPPER);
  // Calls out of turn are ignored.
  stream.Stop();
  stream.Start(&sink);
  EXPECT_EQ(WaveInInput::kStateEmpty, stream.state());
  ASSERT_TRUE(stream.Open());
  stream.Stop();
  EXPECT_EQ(WaveInInput::kStateReady, stream.state());

  stream.Start(&sink);
  EXPECT_EQ(WaveInInput::kStateRecording, stream.state());
  // Ten buffers from a ring of three: every buffer goes round again.
  ASSERT_TRUE(sink.WaitForBuffers(10));
  stream.Stop();
  EXPECT_EQ(WaveInInput::kStateReady, stream.state());
  EXPECT_EQ(0, sink.errors());
  const std::string data = sink.data();
  ASSERT_GE(data.size(), 10 * 1600u);
  EXPECT_EQ(0u, data.size() % 1600);
  // Both channels carry the tone: 8 samples a period at 8000 Hz.
  for (size_t frame = 0; frame < 64; ++frame) {
    int16_t left = static_cast<int16_t>(uint8_t(data[4 * frame]) | uint8_t(data[4 * frame + 1]) << 8);
    int16_t right =
        static_cast<int16_t>(uint8_t(data[4 * frame + 2]) | uint8_t(data[4 * frame + 3]) << 8);
    EXPECT_EQ(left, right);
    EXPECT_NEAR(8000 * std::sin(2 * 3.14159265358979 * 1000 * frame / 8000), left, 1) << frame;
  }

  // Ready again: it records once more.
  stream.Start(&sink);
  ASSERT_TRUE(sink.WaitForBuffers(sink.buffers() + 2));
  stream.Stop();
  stream.Close();
  EXPECT_EQ(WaveInInput::kStateClosed, stream.state());
  EXPECT_EQ(1, sink.closes());
  // Closed is final.
  EXPECT_FALSE(stream.Open());
}

TEST_F(WaveInInputTest, RecordsTheMicrophoneFile) {
  std::string pcm;
  for (int i = 0; i < 4000; ++i) pcm += Le(static_cast<uint16_t>(i * 7), 2);
  WriteMicFile("input.wav", "RIFF" + Le(36 + pcm.size(), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) +
                                Le(2, 2) + Le(8000, 4) + Le(32000, 4) + Le(4, 2) + Le(16, 2) +
                                "data" + Le(pcm.size(), 4) + pcm);
  RecordingSink sink;
  WaveInInput stream(ChatRecording(), 3, WAVE_MAPPER);
  ASSERT_TRUE(stream.Open());
  stream.Start(&sink);
  // The file holds 5 buffers; after it, silence.
  ASSERT_TRUE(sink.WaitForBuffers(7));
  stream.Stop();
  stream.Close();
  const std::string data = sink.data();
  EXPECT_EQ(pcm, data.substr(0, pcm.size()));
  EXPECT_EQ(std::string(2 * 1600, '\0'), data.substr(pcm.size(), 2 * 1600));

  // A file of another format keeps the device from opening.
  WaveInInput mono(ChatRecording(2), 3, WAVE_MAPPER);
  EXPECT_FALSE(mono.Open());
  EXPECT_EQ(WaveInInput::kStateEmpty, mono.state());
}

TEST_F(WaveInInputTest, StopTimesOutWhileNoBufferCompletes) {
  RecordingSink sink;
  WaveInInput stream(ChatRecording(), 3, WAVE_MAPPER);
  ASSERT_TRUE(stream.Open());
  // Stalled from the start: a buffer the microphone had already taken before
  // a later stall would still complete and end the stop early.
  WriteMicFile("stalled", "");
  stream.Start(&sink);
  const ULONGLONG before = platform::VirtualNowMs();
  stream.Stop();
  EXPECT_GE(platform::VirtualNowMs() - before, WaveInInput::kStopTimeoutMs);
  EXPECT_EQ(1, sink.errors());
  EXPECT_EQ(WaveInInput::kStateStopping, stream.state());
  // Another Stop is ignored while stopping.
  stream.Stop();
  EXPECT_EQ(1, sink.errors());

  // The microphone comes back: the buffer being filled ends the stop, and
  // the rest of the ring drains, so the device can close.
  const int recorded = sink.buffers();
  std::remove((mic_ + "/stalled").c_str());
  ASSERT_TRUE(sink.WaitForBuffers(recorded + 3));
  stream.Close();
  EXPECT_EQ(WaveInInput::kStateClosed, stream.state());
}

TEST_F(WaveInInputTest, AStreamWhoseStopTimedOutStillClosesAndHearsNothingAfterwards) {
  RecordingSink sink;
  {
    WaveInInput stream(ChatRecording(), 3, WAVE_MAPPER);
    ASSERT_TRUE(stream.Open());
    WriteMicFile("stalled", "");
    stream.Start(&sink);
    stream.Stop();
    ASSERT_EQ(WaveInInput::kStateStopping, stream.state());
    // The microphone never comes back: the device still holds the ring.
    stream.Close();
    EXPECT_EQ(WaveInInput::kStateClosed, stream.state());
  }
  const int buffers = sink.buffers();
  std::remove((mic_ + "/stalled").c_str());
  Sleep(500);
  EXPECT_EQ(buffers, sink.buffers());
  EXPECT_EQ(1, sink.closes());
}

}  // namespace
