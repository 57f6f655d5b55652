// The arguments of a program started with one command-line text, split the
// way the phone's runtime splits it for a program's entry: words separated
// by blanks, where a double-quoted stretch (which may hold blanks) belongs
// to its word and the quotes themselves are dropped.
#ifndef WUZO_SHELL_PROGRAM_ARGUMENTS_H_
#define WUZO_SHELL_PROGRAM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace shell {

std::vector<std::u16string> SplitProgramArguments(const std::u16string& command_line);

// Each argument in double quotes followed by one space: the form in which
// the update page starts the update mode.
std::u16string QuoteProgramArguments(const std::vector<std::u16string>& arguments);

}  // namespace shell

#endif  // WUZO_SHELL_PROGRAM_ARGUMENTS_H_
