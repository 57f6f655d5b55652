// CommandLine: a process command line split into the program, switches with
// optional values and loose values.
//
// Items are split at spaces and tabs only; there is no quoting or escaping.
// Switches start with "--", "-" or "/" (tried in that order), "=" separates
// the value, and a lone "--" makes every later item a loose value. Switch
// names are compared as lower-case ASCII; a later value replaces an earlier.
// At most 100 items are taken from a line; the rest is dropped.
//
// The process-wide instance is made by Init() at start-up, before other
// threads use it.
#ifndef WUZO_BASE_COMMAND_LINE_H_
#define WUZO_BASE_COMMAND_LINE_H_

#include <map>
#include <string>
#include <vector>

class CommandLine {
 public:
  CommandLine() = default;
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // (Re)creates the process-wide instance from the platform's command line.
  static void Init();
  // The process-wide instance; null before Init().
  static const CommandLine* ForCurrentProcess();

  // Replaces this object's contents with the parse of `command_line`.
  void ParseFromString(const std::u16string& command_line);

  // True when `item` is a switch; its lower-case name and its value (empty
  // without "=") are stored in the out-parameters.
  static bool IsSwitch(const std::u16string& item, std::string* switch_name,
                       std::u16string* switch_value);

  // The value of switch `switch_name` (any case); empty when absent.
  std::u16string GetSwitchValue(const std::string& switch_name) const;
  // As GetSwitchValue, as ASCII text.
  std::string GetSwitchValueASCII(const std::string& switch_name) const;

  const std::u16string& command_line_string() const { return command_line_string_; }
  const std::u16string& program() const { return program_; }
  const std::map<std::string, std::u16string>& switches() const { return switches_; }
  const std::vector<std::u16string>& loose_values() const { return loose_values_; }

 private:
  std::u16string command_line_string_;
  std::u16string program_;
  std::map<std::string, std::u16string> switches_;
  std::vector<std::u16string> loose_values_;
};

#endif  // WUZO_BASE_COMMAND_LINE_H_
