/*
 * Keeps the SMS inbox as a tab-separated text file. DeliverSms escapes each text field and appends
 * one line in a single write. ReadSmsInbox splits each line back into four fields, unescapes them
 * and orders the result newest first. Escape and Unescape must stay inverse, since a raw tab or
 * newline inside a field would break the one-line, four-field layout.
 */
#include "platform/phone/phone_sms.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/kernel/clock.h"
#include "platform/phone/phone_record.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/program_folder.h"

namespace platform {

namespace {

std::string InboxPath() {
  return DeviceFolder("sms") + "/inbox";
}

std::string Escape(const std::u16string& text) {
  std::string utf8;
  // Escaping works on UTF-8 bytes. Multibyte sequences never contain these ASCII bytes, so only
  // real backslashes, tabs and newlines change.
  Utf16ToUtf8(text.data(), text.size(), &utf8);
  std::string escaped;
  for (char c : utf8) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::u16string Unescape(const std::string& field) {
  std::string utf8;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      char next = field[++i];
      // Any other escaped character stands for itself, so an escaped backslash yields one
      // backslash. A lone backslash at the end of a field is kept as it is.
      utf8 += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      utf8 += field[i];
    }
  }
  return Utf8ToUtf16(utf8);
}

}  // namespace

bool ReadSmsInbox(std::vector<SmsMessage>* messages) {
  messages->clear();
  std::ifstream in(InboxPath());
  // A missing file is an empty inbox; any other failure to open is an error.
  if (!in.is_open()) return errno == ENOENT;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      size_t tab = line.find('\t', start);
      // A length of npos takes the rest of the line for the last field.
      fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // Lines without exactly four fields are skipped; escaped tabs cannot add fields.
    if (fields.size() != 4) continue;
    SmsMessage message;
    message.delivery_time = UInt64ToFileTime(std::strtoull(fields[0].c_str(), nullptr, 10));
    message.sender_name = Unescape(fields[1]);
    message.sender_address = Unescape(fields[2]);
    message.subject = Unescape(fields[3]);
    messages->push_back(message);
  }
  if (in.bad()) return false;
  // Reversing first puts later-appended lines ahead, and the stable sort keeps that order among
  // equal times. Two messages at time 300 therefore come out in reverse delivery order.
  std::reverse(messages->begin(), messages->end());
  std::stable_sort(messages->begin(), messages->end(),
                   [](const SmsMessage& a, const SmsMessage& b) {
                     return FileTimeToUInt64(a.delivery_time) > FileTimeToUInt64(b.delivery_time);
                   });
  return true;
}

bool DeliverSms(const SmsMessage& message) {
  const std::string record = std::to_string(FileTimeToUInt64(message.delivery_time)) + "\t" +
                             Escape(message.sender_name) + "\t" +
                             Escape(message.sender_address) + "\t" + Escape(message.subject) +
                             "\n";
  return AppendToDeviceFile("sms", "inbox", record);
}

}  // namespace platform
