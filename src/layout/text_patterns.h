// The text patterns of styled text: line feeds, anchors, emoticon codes and
// mentions of known users, and the feed's pattern set that uses all four.
//
// The emoticon rows and the question whether a user is known belong to the
// feed and its user cache; they reach these parsers through EmoticonCatalog
// and KnownUsers. Until the program installs its own, a small built-in
// catalog and a user list that knows nobody answer.
#ifndef WUZO_LAYOUT_TEXT_PATTERNS_H_
#define WUZO_LAYOUT_TEXT_PATTERNS_H_

#include <memory>
#include <string>
#include <vector>

#include "layout/styled_text_parser.h"

namespace layout {

class WideRegex;

// Rows of emoticons, tried in order: a theme image and the Perl-syntax
// pattern of its text code.
class EmoticonCatalog {
 public:
  virtual ~EmoticonCatalog() = default;
  virtual int GetCount() const = 0;
  virtual std::u16string GetImageName(int row) const = 0;
  virtual std::u16string GetPattern(int row) const = 0;
};

// Whether a known user has `name` as real name.
class KnownUsers {
 public:
  virtual ~KnownUsers() = default;
  virtual bool HasUserNamed(const std::u16string& name) = 0;
};

// The process-wide catalog and user list (not owned; null restores the
// built-in ones). Set them before the first parser that uses them is made
// or asks; UI thread.
void SetEmoticonCatalog(const EmoticonCatalog* catalog);
const EmoticonCatalog* GetEmoticonCatalog();
void SetKnownUsers(KnownUsers* users);
KnownUsers* GetKnownUsers();

// A line feed: a line break run.
class LineBreakParser : public ElementParser {
 public:
  bool TryParse(std::u16string_view text, int* consumed, std::unique_ptr<StyleRun>* run) override;
};

// An anchor written exactly "<a" ... href="target" ... >shown</a>
// (otherwise case-insensitive): a link run.
class LinkParser : public ElementParser {
 public:
  bool TryParse(std::u16string_view text, int* consumed, std::unique_ptr<StyleRun>* run) override;
};

// The first catalog row whose pattern matches here: an emoticon run.
class EmoticonParser : public ElementParser {
 public:
  // `catalog` (not owned) must outlive the parser.
  explicit EmoticonParser(const EmoticonCatalog* catalog = GetEmoticonCatalog());
  ~EmoticonParser() override;
  bool TryParse(std::u16string_view text, int* consumed, std::unique_ptr<StyleRun>* run) override;

 private:
  const EmoticonCatalog* catalog_;
  // One per row, compiled at the first parse.
  std::vector<std::unique_ptr<WideRegex>> rows_;
};

// "[@k]" for the k-th of the parser's names, or "@" followed by the
// shortest of 2, 3 or 4 characters that a known user has as name.
class MentionParser : public ElementParser {
 public:
  // `users` (not owned) null means the process-wide user list when asked.
  explicit MentionParser(KnownUsers* users = nullptr) : users_(users) {}
  void AddName(const std::u16string& name) { names_.push_back(name); }
  bool TryParse(std::u16string_view text, int* consumed, std::unique_ptr<StyleRun>* run) override;

 private:
  KnownUsers* users_;
  std::vector<std::u16string> names_;
};

// The feed's set: line feeds, links, emoticons, mentions, in this order.
// Made at the first call, with the catalog installed then; UI thread.
StyledTextParser* FeedPatternSet();
// The feed set's mention parser.
MentionParser* FeedMentionParser();
// The chat's set: the feed's without mentions. Made at the first call and
// kept for the life of the process; UI thread.
StyledTextParser* ChatPatternSet();

}  // namespace layout

#endif  // WUZO_LAYOUT_TEXT_PATTERNS_H_
