/*
 * Implements the phone services with the platform's LED, sound, telephony and SMS calls. The
 * identity path initializes telephony, finds the cellular line, opens it and reads its general
 * info. It closes the line if it was opened and always shuts telephony down. Telephony records
 * vary in size, so ReadRecord and NeededSize read a record again at the size a first read
 * reported. The verify-code reader polls the inbox and scans it newest first through SenderNumber,
 * IsServiceSender and a POSIX regular expression.
 */
#include "utils/device_services.h"

#include <regex.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/utf_string_conversions.h"
#include "platform/phone/phone_led.h"
#include "platform/phone/phone_line.h"
#include "platform/phone/phone_sms.h"
#include "platform/phone/phone_sound.h"
#include "platform/kernel/wait.h"

namespace utils {

const char16_t* const kVerifyCodeSenders[3] = {u"1065902010006", u"1069009010006",
                                               u"10657120610006"};

namespace {

const DWORD kTapiVersion = 0x20000;
const DWORD kTapiLowVersion = 0x10003;
const DWORD kExtensionVersion = 0x10000;
const DWORD kDevCapsProbeSize = 292;
const char16_t kCellularLine[] = u"Cellular Line";

// OffOnBlink 1 switches LED 1 on and 0 switches it off, as Vibrate uses it.
void SetLed(INT state) {
  NLED_SETTINGS_INFO settings = {};
  settings.LedNum = 1;
  settings.OffOnBlink = state;
  NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
}

// Makes `buffer` a record of `size` bytes (at least its fixed part) that
// says so, and lets `read` fill it; returns the telephony result.
template <typename Record, typename Read>
LONG ReadRecord(std::vector<char>* buffer, DWORD size, Read read) {
  // Never smaller than the fixed part, so the record's own fields fit even when the reported size
  // is smaller; the buffer starts zeroed.
  buffer->assign(std::max<size_t>(size, sizeof(Record)), 0);
  Record* record = reinterpret_cast<Record*>(buffer->data());
  record->dwTotalSize = static_cast<DWORD>(buffer->size());
  return read(record);
}

template <typename Record>
DWORD NeededSize(const std::vector<char>& buffer) {
  return reinterpret_cast<const Record*>(buffer.data())->dwNeededSize;
}

std::u16string TextAt(const std::vector<char>& record, DWORD size, DWORD offset) {
  // An empty field, or one that reaches past the buffer, gives empty text. An odd last byte is
  // dropped by the division, and the text ends at its first NUL.
  if (size < sizeof(char16_t) || offset + size > record.size()) return std::u16string();
  std::u16string text(size / sizeof(char16_t), u'\0');
  std::memcpy(&text[0], record.data() + offset, text.size() * sizeof(char16_t));
  return text.substr(0, text.find(u'\0'));
}

// The device number of the last "Cellular Line"; false when there is none.
bool FindCellularLine(HLINEAPP app, DWORD devices, DWORD* device) {
  bool found = false;
  // A later match overwrites an earlier one, so the last cellular line wins.
  for (DWORD i = 0; i < devices; ++i) {
    DWORD api = 0;
    LINEEXTENSIONID extension;
    if (lineNegotiateAPIVersion(app, i, kTapiLowVersion, kTapiVersion, &api, &extension) != 0) {
      continue;
    }
    std::vector<char> caps;
    auto read = [&](LINEDEVCAPS* record) { return lineGetDevCaps(app, i, api, 0, record); };
    LONG result = ReadRecord<LINEDEVCAPS>(&caps, kDevCapsProbeSize, read);
    // A read that succeeded but needed more is read again at the needed size. An example is a line
    // name of 300 units (600 bytes), beyond the probe buffer.
    if (result == 0 && NeededSize<LINEDEVCAPS>(caps) > caps.size()) {
      result = ReadRecord<LINEDEVCAPS>(&caps, NeededSize<LINEDEVCAPS>(caps), read);
    }
    if (result != 0) continue;
    const LINEDEVCAPS* record = reinterpret_cast<const LINEDEVCAPS*>(caps.data());
    if (TextAt(caps, record->dwLineNameSize, record->dwLineNameOffset) == kCellularLine) {
      *device = i;
      found = true;
    }
  }
  return found;
}

bool ReadSerialNumber(HLINEAPP app, DWORD device, HLINE line, std::u16string* identity) {
  std::vector<char> info;
  auto read = [line](LINEGENERALINFO* record) { return lineGetGeneralInfo(line, record); };
  // This first read sizes only the fixed part; STRUCTURETOOSMALL is accepted because the record
  // still reports the size it needs.
  LONG result = ReadRecord<LINEGENERALINFO>(&info, sizeof(LINEGENERALINFO), read);
  if (result != 0 && result != LINEERR_STRUCTURETOOSMALL) return false;
  DWORD ext = 0;
  // Both the extension negotiation and the full-size read must succeed before the serial number is
  // taken.
  if (lineNegotiateExtVersion(app, device, kTapiVersion, kExtensionVersion, kExtensionVersion,
                              &ext) != 0 ||
      ReadRecord<LINEGENERALINFO>(&info, NeededSize<LINEGENERALINFO>(info), read) != 0) {
    return false;
  }
  const LINEGENERALINFO* record = reinterpret_cast<const LINEGENERALINFO*>(info.data());
  *identity = TextAt(info, record->dwSerialNumberSize, record->dwSerialNumberOffset);
  if (identity->empty()) *identity = u"Unavailable";
  return true;
}

// The sender's number: the part in angle brackets after a display name
// ("Name <number>"), else the whole address.
std::u16string SenderNumber(const std::u16string& address) {
  // Example: "wuzo <123>" has its space at 4, so the number starts at 6 and runs size - 1 - 6 = 3
  // units, dropping the closing bracket. A space followed by at most one character gives empty
  // text.
  size_t space = address.find(u' ');
  if (space == std::u16string::npos) return address;
  if (space + 2 >= address.size()) return std::u16string();
  return address.substr(space + 2, address.size() - 1 - (space + 2));
}

bool IsServiceSender(const std::u16string& number) {
  for (const char16_t* sender : kVerifyCodeSenders) {
    if (number == sender) return true;
  }
  return false;
}

// The first match of `pattern` in `text`; false without one. Reports to
// standard error as the phone build's diagnostics did.
bool FindPattern(const std::string& text, const std::string& pattern, std::string* match) {
  regex_t regex;
  int status = regcomp(&regex, pattern.c_str(), REG_EXTENDED);
  if (status != 0) {
    char message[256];
    regerror(status, &regex, message, sizeof(message));
    std::fprintf(stderr, "error compiling: %s\n", message);
    return false;
  }
  std::vector<regmatch_t> registers(regex.re_nsub + 1);
  status = regexec(&regex, text.c_str(), registers.size(), registers.data(), 0);
  bool found = false;
  if (status == REG_NOMATCH) {
    std::fprintf(stderr, "no match\n");
  } else if (status != 0) {
    std::fprintf(stderr, "internal error\n");
  } else {
    for (const regmatch_t& r : registers) {
      if (r.rm_so >= 0) std::fprintf(stderr, "start: %d, end: %d\n", r.rm_so, r.rm_eo);
    }
    match->assign(text, registers[0].rm_so, registers[0].rm_eo - registers[0].rm_so);
    found = true;
  }
  regfree(&regex);
  return found;
}

// One look at the inbox, newest first, stopping at the first message older
// than `start`. True when a code was found.
bool ScanInbox(const std::vector<platform::SmsMessage>& inbox, const base::Time& start,
               const std::string& pattern, std::u16string* code) {
  for (const platform::SmsMessage& message : inbox) {
    // The inbox is taken newest first, so the first message older than start ends the scan.
    if (base::Time::FromFileTime(message.delivery_time) < start) return false;
    if (!IsServiceSender(SenderNumber(message.sender_address))) continue;
    std::string match;
    // A service message without a match ends the scan; older service messages are not tried.
    if (!FindPattern(WideToUTF8(message.subject), pattern, &match)) return false;
    *code = UTF8ToWide(match);
    return true;
  }
  return false;
}

}  // namespace

bool Vibrate() {
  SetLed(1);
  Sleep(600);
  SetLed(0);
  Sleep(200);
  return true;
}

bool PlayWaveFile(const std::string& path) {
  const std::u16string file = UTF8ToWide(path + ".wav");
  // Asynchronous with no default sound, so a missing or unplayable file just plays nothing; the
  // result is not checked.
  PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
  return true;
}

bool GetPhoneDeviceIdentity(std::u16string* identity) {
  HLINEAPP app = nullptr;
  DWORD devices = 0;
  DWORD api = kTapiVersion;
  LINEINITIALIZEEXPARAMS params = {};
  params.dwTotalSize = sizeof(params);
  params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
  if (lineInitializeEx(&app, nullptr, nullptr, u"wuzo", &devices, &api, &params) != 0) {
    return false;
  }
  DWORD device = 0;
  HLINE line = nullptr;
  // The line is opened only when a cellular line was found.
  bool ok = FindCellularLine(app, devices, &device) &&
            lineOpen(app, device, &line, kTapiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                     LINEMEDIAMODE_DATAMODEM, nullptr) == 0;
  if (ok) {
    ok = ReadSerialNumber(app, device, line, identity);
    lineClose(line);
  }
  lineShutdown(app);
  return ok;
}

void ReadVerifyCodeFromSms(const base::Time& start_time, std::u16string* code,
                           const std::u16string& pattern) {
  // Cleared first, so every early return leaves it empty.
  code->clear();
  const std::string narrow_pattern = WideToUTF8(pattern);
  std::vector<platform::SmsMessage> inbox;
  for (int poll = 0; poll < kVerifyCodePolls; ++poll) {
    // A failed inbox read ends the polling at once.
    if (!platform::ReadSmsInbox(&inbox)) return;
    if (ScanInbox(inbox, start_time, narrow_pattern, code)) return;
    code->clear();
    // Every failed poll waits, the last one included, so finding no code takes kVerifyCodePolls
    // times the interval: 60 × 1000 ms.
    Sleep(kVerifyCodePollIntervalMs);
  }
}

}  // namespace utils
