// Small services over the phone's facilities: a vibration pulse, a one-shot
// message sound, the phone line's identity (the device id), and reading the
// SMS that carries a registration verification code.
//
// Vibrate, GetPhoneDeviceIdentity and ReadVerifyCodeFromSms block their
// caller (800 ms; the telephony calls; up to about a minute). Safe on any
// thread.
#ifndef WUZO_UTILS_DEVICE_SERVICES_H_
#define WUZO_UTILS_DEVICE_SERVICES_H_

#include <string>

#include "base/time.h"

namespace utils {

// The service's SMS sender numbers; only their messages are read.
extern const char16_t* const kVerifyCodeSenders[3];

// How often and how far apart ReadVerifyCodeFromSms looks at the inbox.
const int kVerifyCodePolls = 60;
const int kVerifyCodePollIntervalMs = 1000;

// Switches the vibrator (LED 1) on for 600 ms, then off and waits 200 ms.
bool Vibrate();

// Starts playing `path` + ".wav" (UTF-8 path without its extension) and
// returns at once. True whether or not the file could be played, as the
// callers expect of a fire-and-forget sound.
bool PlayWaveFile(const std::string& path);

// The modem's serial number of the "Cellular Line" device (the last one of
// that name), or "Unavailable" when it reports none. False when telephony
// fails or the phone has no such line.
bool GetPhoneDeviceIdentity(std::u16string* identity);

// Looks for a message from one of kVerifyCodeSenders delivered at or after
// `start_time` and sets `code` to the first match of `pattern` (POSIX
// extended syntax) in its text; empty when none turned up within
// kVerifyCodePolls polls of the inbox, kVerifyCodePollIntervalMs apart.
void ReadVerifyCodeFromSms(const base::Time& start_time, std::u16string* code,
                           const std::u16string& pattern);

}  // namespace utils

#endif  // WUZO_UTILS_DEVICE_SERVICES_H_
