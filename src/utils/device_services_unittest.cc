#include "utils/device_services.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/storage/file_test_support.h"
#include "platform/phone/phone_sms.h"
#include "platform/kernel/program_folder.h"
#include "utils/sound_player.h"

namespace utils {
namespace {

// Each test owns one device file of the stand-in phone, read as lines.
std::vector<std::string> DeviceLines(const std::string& sub, const std::string& file) {
  std::ifstream in(platform::DeviceFolder(sub) + "/" + file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ResetDeviceFile(const std::string& sub, const std::string& file) {
  // Removed so each test reads only the events it caused.
  std::filesystem::remove(platform::DeviceFolder(sub) + "/" + file);
}

class VirtualClockTest : public testing::Test {
 protected:
  // The tick count starts at 1000, the first time stamp the LED log expects.
  void SetUp() override { platform::UseVirtualClock(1000, start_); }
  void TearDown() override { platform::UseRealClock(); }

  // 1 January 2026, 00:00 UTC.
  const FILETIME start_ = platform::UInt64ToFileTime((1767225600ULL + 11644473600ULL) * 10000000ULL);
};

typedef VirtualClockTest VibrateTest;

TEST_F(VibrateTest, SwitchesLedOneOnFor600MsThenWaits200Ms) {
  ResetDeviceFile("led", "events");
  EXPECT_TRUE(Vibrate());
  // On at 1000 and off 600 ms later; the last 200 ms wait then brings the tick count to 1800.
  EXPECT_EQ(DeviceLines("led", "events"),
            (std::vector<std::string>{"1000 led 1 on", "1600 led 1 off"}));
  EXPECT_EQ(GetTickCount(), 1800u);
}

TEST(SoundTest, PlaysWaveFilesAndStops) {
  ResetDeviceFile("sound", "events");
  platform::ScopedTestFolder folder;
  ASSERT_TRUE(folder.valid());
  // The length argument keeps the embedded NULs of this 16-byte header.
  std::string wav("RIFF\x24\0\0\0WAVEfmt ", 16);
  folder.Write("breeding.wav", wav + std::string(28, '\0'));
  folder.Write("noise.wav", "not a wave file at all");

  const std::string base = folder.Native("breeding");
  EXPECT_TRUE(PlayWaveFile(base));
  EXPECT_TRUE(PlayWaveFile(folder.Native("noise")));
  EXPECT_TRUE(PlayWaveFile(folder.Native("missing")));
  SoundPlayer player;
  EXPECT_TRUE(player.Play(base));
  EXPECT_TRUE(player.Stop());

  std::vector<std::string> lines = DeviceLines("sound", "events");
  // Only the valid file's two plays and the stop are logged; the unplayable and missing files
  // leave no line, though PlayWaveFile returned true for them.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(" play " + base + ".wav"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" play " + base + ".wav"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" stop"), std::string::npos) << lines[2];
}

TEST(PhoneIdentityTest, SerialOfTheCellularLine) {
  // Each line of this file is a device name, optionally a tab and its serial number.
  const std::string devices = platform::DeviceFolder("line") + "/devices";
  // The cases show the last cellular line winning and an empty or absent serial read as
  // Unavailable. No cellular line, or no device at all, fails.
  struct Case {
    const char* devices;  // null: no file
    bool ok;
    std::u16string identity;
  } cases[] = {
      {"Modem\t111\nCellular Line\t222\nCellular Line\t333\n", true, u"333"},
      {"Cellular Line\t\n", true, u"Unavailable"},
      {"Cellular Line\n", true, u"Unavailable"},
      {"Modem\t111\nIrDA\t222\n", false, u""},
      {"", false, u""},
  };
  for (const Case& c : cases) {
    // Rewritten for each case, so the cases do not depend on each other.
    std::ofstream(devices) << c.devices;
    std::u16string identity;
    EXPECT_EQ(GetPhoneDeviceIdentity(&identity), c.ok) << c.devices;
    if (c.ok) {
      EXPECT_EQ(identity, c.identity) << c.devices;
    }
  }

  // A line name longer than the first capabilities buffer is read again.
  std::ofstream(devices) << std::string(300, 'L') << "\t1\nCellular Line\t8\n";
  // The 300-unit name is longer than the probe buffer, so the capabilities are read a second time.
  std::u16string identity;
  EXPECT_TRUE(GetPhoneDeviceIdentity(&identity));
  EXPECT_EQ(identity, u"8");

  // Without a list the phone makes up one serial number and keeps it.
  std::filesystem::remove(devices);
  std::u16string first, second;
  ASSERT_TRUE(GetPhoneDeviceIdentity(&first));
  ASSERT_TRUE(GetPhoneDeviceIdentity(&second));
  EXPECT_EQ(first.size(), 15u);
  EXPECT_EQ(first.find_first_not_of(u"0123456789"), std::u16string::npos);
  EXPECT_EQ(first, second);
}

typedef VirtualClockTest VerifyCodeTest;

TEST_F(VerifyCodeTest, ReadsTheCodeFromTheServiceSms) {
  // Any of the senders is accepted; the second stands for all of them.
  const std::u16string service = kVerifyCodeSenders[1];
  struct Message {
    int seconds_after_start;
    std::u16string address;
    std::u16string text;
  };
  // The cases cover the first six-digit match and a sender with a display name. They also cover
  // other senders skipped and the newest service message winning. A service message without a code
  // ends the scan before an older one with a code, and so does a message older than start.
  struct Case {
    const char* what;
    std::vector<Message> inbox;  // in delivery order
    std::u16string code;
  } cases[] = {
      {"a code", {{5, service, u"您的验证码是123456，请勿告诉他人"}}, u"123456"},
      {"the first six of seven digits", {{5, service, u"code 1234567"}}, u"123456"},
      {"a named sender", {{5, u"wuzo <" + service + u">", u"654321"}}, u"654321"},
      {"other senders are skipped",
       {{3, service, u"111111"}, {4, u"10086", u"222222"}, {6, u"Mum <13800000000>", u"333333"}},
       u"111111"},
      {"the newest service message counts", {{3, service, u"111111"}, {4, service, u"222222"}},
       u"222222"},
      {"a service message without a code ends the scan",
       {{3, service, u"111111"}, {4, service, u"no code here"}},
       u""},
      {"older messages end the scan", {{-5, service, u"999999"}}, u""},
      {"an empty inbox", {}, u""},
  };
  for (const Case& c : cases) {
    ResetDeviceFile("sms", "inbox");
    for (const Message& m : c.inbox) {
      platform::SmsMessage sms;
      sms.sender_name = u"name";
      sms.sender_address = m.address;
      sms.subject = m.text;
      // Delivery time is start plus the seconds, in 100-ns units.
      sms.delivery_time = platform::UInt64ToFileTime(platform::FileTimeToUInt64(start_) +
                                                     m.seconds_after_start * 10000000LL);
      ASSERT_TRUE(platform::DeliverSms(sms));
    }
    // Elapsed ticks are 0 when the code is found at the first poll, and the full 60 polls of
    // waiting otherwise.
    const DWORD before = GetTickCount();
    // Starting non-empty shows that the code is cleared when nothing is found.
    std::u16string code = u"stale";
    ReadVerifyCodeFromSms(base::Time::FromFileTime(start_), &code, u"[0-9]{6}");
    EXPECT_EQ(code, c.code) << c.what;
    // Found at the first poll, or after every poll waited its interval.
    EXPECT_EQ(GetTickCount() - before,
              c.code.empty() ? static_cast<DWORD>(kVerifyCodePolls * kVerifyCodePollIntervalMs) : 0u)
        << c.what;
  }

  ResetDeviceFile("sms", "inbox");
  std::u16string code = u"stale";
  // An unbalanced bracket fails to compile on every poll, so the code stays empty.
  ReadVerifyCodeFromSms(base::Time::FromFileTime(start_), &code, u"[0-9");
  EXPECT_EQ(code, u"");
}

}  // namespace
}  // namespace utils
