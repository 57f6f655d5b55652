/*
 * Feeds PlaySoundW a valid header, a RIFF file of another form, a truncated file, a missing file
 * and a call without SND_FILENAME. Only the valid file and the stop must be recorded.
 */
#include "platform/phone/phone_sound.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "platform/kernel/program_folder.h"

namespace {

TEST(PhoneSoundTest, PlaysOnlyWaveFilesAndStops) {
  const std::string events = platform::DeviceFolder("sound") + "/events";
  std::filesystem::remove(events);
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  // The explicit length keeps the embedded NUL bytes; a plain literal would stop at the first one.
  folder.Write("a.wav", std::string("RIFF\0\0\0\0WAVEfmt ", 16));
  // Bytes 8 to 11 are "AVI " rather than "WAVE".
  folder.Write("b.wav", "RIFF....AVI LIST");
  folder.Write("c.wav", "RIFF");

  EXPECT_TRUE(PlaySoundW(folder.Wide("a.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_FALSE(PlaySoundW(folder.Wide("b.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_FALSE(PlaySoundW(folder.Wide("c.wav").c_str(), nullptr, SND_FILENAME));
  EXPECT_FALSE(PlaySoundW(folder.Wide("none.wav").c_str(), nullptr, SND_FILENAME));
  EXPECT_FALSE(PlaySoundW(folder.Wide("a.wav").c_str(), nullptr, SND_ASYNC));
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));

  std::ifstream in(events);
  std::vector<std::string> suffixes;
  // Each event starts with a tick count and a space; only the rest is compared, since the count
  // varies.
  for (std::string line; std::getline(in, line);) suffixes.push_back(line.substr(line.find(' ')));
  EXPECT_EQ(suffixes, (std::vector<std::string>{" play " + folder.Native("a.wav"), " stop"}));
}

}  // namespace
