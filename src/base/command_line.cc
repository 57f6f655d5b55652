/*
 * Splits a trimmed command line at spaces and tabs, takes the first item as the program, and sorts
 * the rest through IsSwitch into a switch map or a loose list. Init builds the process-wide
 * instance that ForCurrentProcess returns, so Init must run first. Switch names are lower-cased
 * both when they are stored and when they are looked up.
 */
#include "base/command_line.h"

#include "base/logging.h"
#include "base/string_util.h"
#include "platform/kernel/command_line_source.h"

namespace {

const char16_t* const kSwitchPrefixes[] = {u"--", u"-", u"/"};
const char16_t kSwitchTerminator[] = u"--";
const char16_t kSwitchValueSeparator = u'=';
// The program counts as one item, so a line of 121 items keeps the program and 99 others.
const size_t kMaxItems = 100;

CommandLine* g_current_process_commandline = nullptr;

std::u16string Trim(const std::u16string& text) {
  std::u16string trimmed;
  TrimWhitespace(text, TRIM_ALL, &trimmed);
  return trimmed;
}

std::string ToLowerASCII(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Quotes get no special meaning, so "a b" becomes the two items "a and b".
std::vector<std::u16string> SplitItems(const std::u16string& line) {
  std::vector<std::u16string> items;
  size_t pos = 0;
  while (items.size() < kMaxItems) {
    pos = line.find_first_not_of(u" \t", pos);
    if (pos == std::u16string::npos) break;
    size_t end = line.find_first_of(u" \t", pos);
    if (end == std::u16string::npos) end = line.size();
    items.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return items;
}

}  // namespace

void CommandLine::Init() {
  // The old instance is freed, so a pointer from an earlier ForCurrentProcess call must not be
  // used after a second Init.
  delete g_current_process_commandline;
  g_current_process_commandline = new CommandLine;
  g_current_process_commandline->ParseFromString(GetCommandLineW());
}

const CommandLine* CommandLine::ForCurrentProcess() {
  DCHECK(g_current_process_commandline);
  return g_current_process_commandline;
}

void CommandLine::ParseFromString(const std::u16string& command_line) {
  command_line_string_ = Trim(command_line);
  program_.clear();
  switches_.clear();
  loose_values_.clear();
  // Past this check the trimmed text is non-empty, so SplitItems returns at least one item and
  // items[0] exists.
  if (command_line_string_.empty()) return;

  std::vector<std::u16string> items = SplitItems(command_line_string_);
  program_ = Trim(items[0]);
  bool parse_switches = true;
  for (size_t i = 1; i < items.size(); ++i) {
    std::u16string item = Trim(items[i]);
    std::string name;
    std::u16string value;
    if (!parse_switches) {
      loose_values_.push_back(item);
    } else if (item == kSwitchTerminator) {
      parse_switches = false;
    } else if (IsSwitch(item, &name, &value)) {
      switches_[name] = value;
    } else {
      loose_values_.push_back(item);
    }
  }
}

bool CommandLine::IsSwitch(const std::u16string& item, std::string* switch_name,
                           std::u16string* switch_value) {
  for (const char16_t* prefix : kSwitchPrefixes) {
    std::u16string p(prefix);
    // Prefixes are tried in order, so "--lang" matches "--" and yields "lang" rather than "-lang".
    if (item.find(p) != 0) continue;
    // Only the first '=' separates name from value, so "/x=1=2" gives name "x" and value "1=2".
    size_t separator = item.find(kSwitchValueSeparator, p.size());
    std::u16string name;
    if (separator == std::u16string::npos) {
      name = item.substr(p.size());
      switch_value->clear();
    } else {
      name = item.substr(p.size(), separator - p.size());
      *switch_value = item.substr(separator + 1);
    }
    *switch_name = ToLowerASCII(WideToASCII(name));
    return true;
  }
  return false;
}

std::u16string CommandLine::GetSwitchValue(const std::string& switch_name) const {
  auto it = switches_.find(ToLowerASCII(switch_name));
  return it == switches_.end() ? std::u16string() : it->second;
}

std::string CommandLine::GetSwitchValueASCII(const std::string& switch_name) const {
  return WideToASCII(GetSwitchValue(switch_name));
}
