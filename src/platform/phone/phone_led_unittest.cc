/*
 * Checks that three valid state changes of LED 1 leave three event lines in order, and that three
 * rejected calls add no line.
 */
#include "platform/phone/phone_led.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/program_folder.h"

namespace {

TEST(PhoneLedTest, RecordsEachStateChange) {
  const std::string events = platform::DeviceFolder("led") + "/events";
  // Removed first so that only this test's lines are read.
  std::filesystem::remove(events);
  NLED_SETTINGS_INFO info = {};
  info.LedNum = 1;
  for (INT state : {1, 0, 2}) {
    info.OffOnBlink = state;
    EXPECT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &info));
  }
  info.OffOnBlink = 3;
  EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &info));
  info.OffOnBlink = 1;
  EXPECT_FALSE(NLedSetDevice(1, &info));
  EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, nullptr));

  std::ifstream in(events);
  std::vector<std::string> suffixes;
  // Each line is compared from its first space on; the text before that space is not checked.
  for (std::string line; std::getline(in, line);) suffixes.push_back(line.substr(line.find(' ')));
  EXPECT_EQ(suffixes, (std::vector<std::string>{" led 1 on", " led 1 off", " led 1 blink"}));
}

}  // namespace
