// For the registration pages' tests: the service's SMS with the
// verification code, put in the phone's inbox stand-in.
#ifndef WUZO_SHELL_VERIFY_CODE_SMS_TEST_UTIL_H_
#define WUZO_SHELL_VERIFY_CODE_SMS_TEST_UTIL_H_

#include <cstdint>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/phone/phone_sms.h"
#include "utils/device_services.h"

namespace shell_testing {

// Delivers the SMS `text` from the service's first sender, timed a minute
// from now so that it counts as arriving after the code was asked for.
inline bool DeliverCode(const std::u16string& text) {
  SYSTEMTIME system = {};
  GetSystemTime(&system);
  FILETIME now = {};
  SystemTimeToFileTime(&system, &now);
  uint64_t when = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  when += 60ull * 10000000ull;
  platform::SmsMessage sms;
  sms.sender_name = u"wuzo";
  sms.sender_address = utils::kVerifyCodeSenders[0];
  sms.subject = text;
  sms.delivery_time = FILETIME{static_cast<DWORD>(when), static_cast<DWORD>(when >> 32)};
  return platform::DeliverSms(sms);
}

}  // namespace shell_testing

#endif  // WUZO_SHELL_VERIFY_CODE_SMS_TEST_UTIL_H_
