/*
 * Parse scans the text one code unit at a time, asking each element parser in order whether a run
 * starts there; recognised runs are added with the plain text between them as TextRuns, and a
 * position no parser takes is skipped.
 */
#include "layout/styled_text_parser.h"

#include <algorithm>

#include "layout/style_run.h"
#include "layout/styled_text.h"
#include "layout/text_patterns.h"

namespace layout {

StyledTextParser::StyledTextParser() { parsers_.push_back(std::make_unique<LineBreakParser>()); }

StyledTextParser::~StyledTextParser() = default;

void StyledTextParser::AddElementParser(std::unique_ptr<ElementParser> parser) {
  parsers_.push_back(std::move(parser));
}

bool StyledTextParser::Parse(const std::u16string& text, StyledText* out) {
  out->Clear();
  const size_t n = text.size();
  size_t pos = 0;
  size_t plain_start = 0;
  while (pos < n) {
    std::u16string_view rest(text.data() + pos, n - pos);
    int consumed = 0;
    std::unique_ptr<StyleRun> run;
    for (const auto& parser : parsers_) {
      // Only a claim with a positive length and a run stops the search; otherwise both are reset
      // so the next parser starts clean.
      if (parser->TryParse(rest, &consumed, &run) && consumed > 0 && run) break;
      consumed = 0;
      run.reset();
    }
    if (!run) {
      ++pos;
      continue;
    }
    if (plain_start < pos)
      out->AddRun(std::make_unique<TextRun>(text.substr(plain_start, pos - plain_start)));
    out->AddRun(std::move(run));
    // Clamped so a claimed length past the text's end cannot carry pos beyond n.
    pos += std::min<size_t>(consumed, n - pos);
    plain_start = pos;
  }
  if (plain_start < n) out->AddRun(std::make_unique<TextRun>(text.substr(plain_start)));
  return true;
}

}  // namespace layout
