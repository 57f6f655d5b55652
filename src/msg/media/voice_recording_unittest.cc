// Voice clips recorded from the stand-in microphone into the cache folder:
// the WAV's header is rewritten with the final lengths only after the
// capture has stopped (so no buffer races the header or the closing), and
// the AMR is made beside it. Run under ThreadSanitizer too.
#include "msg/media/voice_recording.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/file_path.h"
#include "gtest/gtest.h"
#include "msg/media/amr_wav.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/wait.h"
#include "platform/storage/file_name_mapping.h"
#include "testing/program_folder_test.h"

namespace {

uint32_t Le(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class VoiceRecordingTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    platform::UseVirtualClock(1000, FILETIME{});
  }
  void TearDown() override { platform::UseRealClock(); }

  static FilePath Cache() {
    return FilePath(platform::PlatformPath(platform::ProgramFolder() + "/cache"));
  }
  static std::string Native(const std::u16string& path) {
    std::string native;
    EXPECT_TRUE(platform::NativePath(path.c_str(), &native));
    return native;
  }
};

TEST_F(VoiceRecordingTest, AFinishedClipHasItsFinalHeaderAndAnAmrBesideIt) {
  for (DWORD hold_ms : {0u, 700u, 2500u}) {
    SCOPED_TRACE(hold_ms);
    VoiceRecording recording;
    ASSERT_TRUE(recording.Start(Cache()));
    const std::u16string path = recording.path();
    // A braced GUID in the cache folder.
    EXPECT_EQ(Cache().Append(u"{").ToWString().size() + 37, path.size());
    Sleep(hold_ms);
    EXPECT_TRUE(recording.Finish());

    const std::string wav = ReadAll(Native(path) + ".wav");
    ASSERT_GE(wav.size(), 44u);
    const uint32_t data = static_cast<uint32_t>(wav.size() - 44);
    EXPECT_EQ(static_cast<uint32_t>(recording.byte_count()), data);
    EXPECT_EQ("RIFF", wav.substr(0, 4));
    EXPECT_EQ(data + 36, Le(wav, 4, 4));
    EXPECT_EQ("WAVEfmt ", wav.substr(8, 8));
    EXPECT_EQ(16u, Le(wav, 16, 4));
    EXPECT_EQ(1u, Le(wav, 20, 2));      // PCM
    EXPECT_EQ(1u, Le(wav, 22, 2));      // channels: the one the encoder takes
    EXPECT_EQ(8000u, Le(wav, 24, 4));   // sample rate
    EXPECT_EQ(16000u, Le(wav, 28, 4));  // bytes a second
    EXPECT_EQ(2u, Le(wav, 32, 2));      // block
    EXPECT_EQ(16u, Le(wav, 34, 2));     // bits
    EXPECT_EQ("data", wav.substr(36, 4));
    EXPECT_EQ(data, Le(wav, 40, 4));
    // Whole buffers of 800 bytes, as long as the hold (and the buffer that
    // was being filled when it ended).
    EXPECT_EQ(0u, data % 800);
    EXPECT_GE(data, hold_ms * 16);
    EXPECT_LE(data, hold_ms * 16 + 2 * 800);
    EXPECT_EQ(static_cast<int32_t>(data / 16), GetWavDurationMs(Native(path) + ".wav"));
    EXPECT_EQ("#!AMR\n", ReadAll(Native(path)).substr(0, 6));
  }
}

TEST_F(VoiceRecordingTest, AStalledMicrophoneGivesAnEmptyClip) {
  std::ofstream(platform::DeviceFolder("mic") + "/stalled") << "";
  VoiceRecording recording;
  ASSERT_TRUE(recording.Start(Cache()));
  Sleep(1500);
  recording.Finish();
  EXPECT_EQ(0, recording.byte_count());
  EXPECT_EQ(0, GetWavDurationMs(Native(recording.path()) + ".wav"));
}

TEST_F(VoiceRecordingTest, ARecordingDroppedMidwayStopsTheCaptureAndKeepsAReadableWav) {
  std::u16string path;
  {
    VoiceRecording recording;
    ASSERT_TRUE(recording.Start(Cache()));
    path = recording.path();
    Sleep(1000);
  }
  EXPECT_GE(GetWavDurationMs(Native(path) + ".wav"), 1000);
  EXPECT_FALSE(std::filesystem::exists(Native(path)));
}

TEST_F(VoiceRecordingTest, FinishWithoutAStartDoesNothing) {
  VoiceRecording recording;
  EXPECT_FALSE(recording.Finish());
  EXPECT_TRUE(recording.path().empty());
  EXPECT_FALSE(std::filesystem::exists(platform::ProgramFolder() + "/cache"));
}

}  // namespace
