/*
 * Splits a command line into arguments in a single pass that tracks whether a word has started and
 * whether a quote is open. Joins arguments back into one line by quoting each.
 */
#include "shell/program_arguments.h"

namespace shell {

std::vector<std::u16string> SplitProgramArguments(const std::u16string& command_line) {
  std::vector<std::u16string> arguments;
  std::u16string word;
  bool in_word = false;
  bool quoted = false;
  for (char16_t c : command_line) {
    if (c == u'"') {
      quoted = !quoted;
      // Marking the word as started lets a bare pair of quotes yield an empty argument.
      in_word = true;
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (in_word)
        arguments.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word)
    arguments.push_back(word);
  return arguments;
}

std::u16string QuoteProgramArguments(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments)
    line += u"\"" + argument + u"\" ";
  return line;
}

}  // namespace shell
