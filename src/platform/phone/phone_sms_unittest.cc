/*
 * Checks that a missing inbox reads as empty, and that delivered messages come back newest first.
 * Tabs, newlines and backslashes in every text field must be restored.
 */
#include "platform/phone/phone_sms.h"

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/program_folder.h"

namespace platform {
namespace {

SmsMessage Sms(ULONGLONG time, const std::u16string& address, const std::u16string& text) {
  SmsMessage message;
  // The sender name mixes non-ASCII text with a tab and a literal backslash followed by n, which
  // must not turn into a newline.
  message.sender_name = u"名字\t\\n";
  message.sender_address = address;
  message.subject = text;
  message.delivery_time = UInt64ToFileTime(time);
  return message;
}

TEST(PhoneSmsTest, InboxNewestFirstWithTextsKept) {
  // Removing the file starts from an empty inbox, whatever earlier runs left.
  std::filesystem::remove(DeviceFolder("sms") + "/inbox");
  std::vector<SmsMessage> inbox;
  ASSERT_TRUE(ReadSmsInbox(&inbox));
  EXPECT_TRUE(inbox.empty());

  ASSERT_TRUE(DeliverSms(Sms(200, u"10086", u"line one\nline two\ttab \\ back")));
  ASSERT_TRUE(DeliverSms(Sms(100, u"Mum <13800000000>", u"older")));
  // Two messages share time 300, so the later delivery must come first.
  ASSERT_TRUE(DeliverSms(Sms(300, u"1", u"first at 300")));
  ASSERT_TRUE(DeliverSms(Sms(300, u"2", u"second at 300")));
  ASSERT_TRUE(ReadSmsInbox(&inbox));
  ASSERT_EQ(inbox.size(), 4u);
  EXPECT_EQ(inbox[0].subject, u"second at 300");
  EXPECT_EQ(inbox[1].subject, u"first at 300");
  EXPECT_EQ(inbox[2].subject, u"line one\nline two\ttab \\ back");
  EXPECT_EQ(inbox[2].sender_address, u"10086");
  EXPECT_EQ(inbox[2].sender_name, u"名字\t\\n");
  EXPECT_EQ(FileTimeToUInt64(inbox[2].delivery_time), 200u);
  EXPECT_EQ(inbox[3].sender_address, u"Mum <13800000000>");
}

}  // namespace
}  // namespace platform
