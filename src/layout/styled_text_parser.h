// StyledTextParser turns plain text into the runs of a StyledText with an
// ordered set of element parsers (text patterns). At each position the
// parsers are tried in order and the first that recognises the text there
// makes a run; text no parser takes becomes plain text runs. A new parser
// knows line feeds only; sets add links, emoticons and mentions.
//
// A set owns its element parsers. Parsing does not change the set, so one
// set may parse for any number of texts on the thread that uses it.
#ifndef WUZO_LAYOUT_STYLED_TEXT_PARSER_H_
#define WUZO_LAYOUT_STYLED_TEXT_PARSER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

class StyleRun;
class StyledText;

class ElementParser {
 public:
  virtual ~ElementParser() = default;
  // True when `text` starts with this parser's pattern; then `*consumed`
  // (at least 1) is the length taken and `*run` the run that shows it.
  virtual bool TryParse(std::u16string_view text, int* consumed,
                        std::unique_ptr<StyleRun>* run) = 0;
};

class StyledTextParser {
 public:
  // A set with the line-break parser.
  StyledTextParser();
  ~StyledTextParser();
  StyledTextParser(const StyledTextParser&) = delete;
  StyledTextParser& operator=(const StyledTextParser&) = delete;

  // Appends `parser`, tried after those already in the set.
  void AddElementParser(std::unique_ptr<ElementParser> parser);

  // Replaces `out`'s runs (and its remembered size) by the runs of `text`.
  // Always true.
  bool Parse(const std::u16string& text, StyledText* out);

 private:
  std::vector<std::unique_ptr<ElementParser>> parsers_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_STYLED_TEXT_PARSER_H_
