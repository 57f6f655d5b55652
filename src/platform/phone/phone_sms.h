// The phone's SMS inbox, as the verification-code reader sees it: the
// received messages with sender name, text, delivery time and sender
// address, newest first.
//
// The stand-in keeps the inbox in device/sms/inbox, one message per line:
// delivery time (FILETIME as a decimal count), sender name, sender address
// and text, separated by tabs, with "\\", "\t" and "\n" escaped. The phone's
// network (and tests) deliver messages with DeliverSms. Thread-safe; the
// file may be written by another process.
#ifndef WUZO_PLATFORM_PHONE_SMS_H_
#define WUZO_PLATFORM_PHONE_SMS_H_

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

struct SmsMessage {
  std::u16string sender_name;
  std::u16string subject;  // an SMS's text is its subject
  FILETIME delivery_time = {};
  std::u16string sender_address;
};

// The inbox, newest delivery first (messages delivered at the same time
// keep their delivery order, later first). An inbox nothing was delivered
// to is empty. False when the inbox cannot be opened.
bool ReadSmsInbox(std::vector<SmsMessage>* messages);

// Adds a received message to the inbox.
bool DeliverSms(const SmsMessage& message);

}  // namespace platform

#endif  // WUZO_PLATFORM_PHONE_SMS_H_
