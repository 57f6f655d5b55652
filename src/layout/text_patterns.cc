/*
 * Keeps the process-wide emoticon catalog and user list, each falling back to a built-in object,
 * and implements the element parsers and the shared feed and chat parser sets. Each TryParse looks
 * only at the start of `text`: on a match it sets `*consumed` and a new run and returns true,
 * otherwise it returns false and leaves both untouched. The feed set holds link, emoticon and
 * mention parsers in that order, and the chat set holds link and emoticon ones. Each set takes the
 * catalog installed when it is built.
 */
#include "layout/text_patterns.h"

#include "layout/style_run.h"
#include "layout/wide_regex.h"

namespace layout {

namespace {

// A few of the feed's emoticons, so that chat text shows faces before the
// feed installs its whole table.
class BuiltInEmoticons : public EmoticonCatalog {
 public:
  // Must equal the number of kRows entries, since both getters index kRows directly.
  int GetCount() const override { return 3; }
  std::u16string GetImageName(int row) const override { return kRows[row].image_name; }
  std::u16string GetPattern(int row) const override { return kRows[row].pattern; }

 private:
  struct Row {
    const char16_t* image_name;
    const char16_t* pattern;
  };
  // Each pattern escapes its square brackets, so a code matches only with its literal brackets
  // around it.
  static constexpr Row kRows[] = {{u"emo_im_smile", u"\\[微笑\\]"},
                                  {u"emo_im_big_smile", u"\\[大笑\\]"},
                                  {u"emo_im_cry", u"\\[泪奔\\]"}};
};

// Fallback user list: while it is installed, no "@name" mention ever matches.
class NobodyKnown : public KnownUsers {
 public:
  bool HasUserNamed(const std::u16string& /*name*/) override { return false; }
};

BuiltInEmoticons g_built_in_emoticons;
NobodyKnown g_nobody_known;
// Never null, because both setters replace null with the built-in object.
const EmoticonCatalog* g_emoticons = &g_built_in_emoticons;
KnownUsers* g_users = &g_nobody_known;

}  // namespace

void SetEmoticonCatalog(const EmoticonCatalog* catalog) {
  g_emoticons = catalog ? catalog : &g_built_in_emoticons;
}

const EmoticonCatalog* GetEmoticonCatalog() { return g_emoticons; }

void SetKnownUsers(KnownUsers* users) { g_users = users ? users : &g_nobody_known; }

KnownUsers* GetKnownUsers() { return g_users; }

bool LineBreakParser::TryParse(std::u16string_view text, int* consumed,
                               std::unique_ptr<StyleRun>* run) {
  if (text.empty() || text[0] != u'\n') return false;
  *consumed = 1;
  *run = std::make_unique<LineBreakRun>();
  return true;
}

bool LinkParser::TryParse(std::u16string_view text, int* consumed,
                          std::unique_ptr<StyleRun>* run) {
  // This cheap prefix test requires a lowercase "<a" before the regex runs.
  if (text.size() < 2 || text[0] != u'<' || text[1] != u'a') return false;
  // Compiled once and shared by every LinkParser. The lazy groups stop at the first closing quote
  // and the first "</a>". For `<a href="x">hi</a>` the match is 18 characters long, group 0 is "x"
  // and group 1 is "hi".
  static const WideRegex anchor(u"^<a\\b[^>]*href=\"(.*?)\"[^>]*>(.*?)</a>", true);
  int length = 0;
  std::vector<std::u16string> groups;
  if (!anchor.MatchAtStart(text, &length, &groups) || length <= 0 || groups.size() < 2)
    return false;
  *consumed = length;
  *run = std::make_unique<LinkRun>(groups[1], groups[0]);
  return true;
}

EmoticonParser::EmoticonParser(const EmoticonCatalog* catalog) : catalog_(catalog) {}

EmoticonParser::~EmoticonParser() = default;

bool EmoticonParser::TryParse(std::u16string_view text, int* consumed,
                              std::unique_ptr<StyleRun>* run) {
  // Patterns are compiled on the first parse, each anchored with "^". Once rows_ holds any, rows
  // added to the catalog later are never tried.
  if (rows_.empty()) {
    for (int i = 0; i < catalog_->GetCount(); ++i)
      rows_.push_back(std::make_unique<WideRegex>(u"^" + catalog_->GetPattern(i), true));
  }
  // The first matching row wins, in catalog order, and the row index also picks the image name.
  for (size_t i = 0; i < rows_.size(); ++i) {
    int length = 0;
    if (rows_[i]->MatchAtStart(text, &length, nullptr) && length > 0) {
      *consumed = length;
      *run = std::make_unique<EmoticonRun>(catalog_->GetImageName(static_cast<int>(i)));
      return true;
    }
  }
  return false;
}

bool MentionParser::TryParse(std::u16string_view text, int* consumed,
                             std::unique_ptr<StyleRun>* run) {
  // Bracket form: one to ten digits between "[@" and "]" index the names, and "[@]" is rejected.
  // For "[@1]" with names {"a", "b"}, close is 3 and index is 1, so four characters are consumed
  // and the run shows "@b".
  if (!names_.empty() && text.substr(0, 2) == u"[@") {
    size_t close = text.find(u']', 2);
    if (close == std::u16string_view::npos || close == 2 || close > 12) return false;
    size_t index = 0;
    for (size_t i = 2; i < close; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return false;
      index = index * 10 + (text[i] - u'0');
    }
    if (index >= names_.size()) return false;
    *consumed = static_cast<int>(close + 1);
    *run = std::make_unique<MentionRun>(u"@" + names_[index]);
    return true;
  }
  if (text.empty() || text[0] != u'@') return false;
  // The list is looked up on each parse, so a user list installed later applies.
  KnownUsers* users = users_ ? users_ : GetKnownUsers();
  // Only names that the text holds in full are asked about.
  for (size_t m = 2; m <= 4 && m < text.size(); ++m) {
    // For "@Li Wei" the name "Li" is asked about first; if that user is known, three characters
    // are consumed.
    std::u16string name(text.substr(1, m));
    if (users->HasUserNamed(name)) {
      *consumed = static_cast<int>(m + 1);
      *run = std::make_unique<MentionRun>(u"@" + name);
      return true;
    }
  }
  return false;
}

namespace {

struct FeedSet {
  FeedSet() {
    // The raw pointer is taken before ownership moves into the parser.
    auto mention_parser = std::make_unique<MentionParser>();
    mention = mention_parser.get();
    parser.AddElementParser(std::make_unique<LinkParser>());
    // Its default argument reads the catalog that is installed when the set is built.
    parser.AddElementParser(std::make_unique<EmoticonParser>());
    parser.AddElementParser(std::move(mention_parser));
  }
  StyledTextParser parser;
  MentionParser* mention;
};

FeedSet* GetFeedSet() {
  // Built on the first call from either feed accessor.
  static FeedSet set;
  return &set;
}

}  // namespace

StyledTextParser* FeedPatternSet() { return &GetFeedSet()->parser; }

MentionParser* FeedMentionParser() { return GetFeedSet()->mention; }

StyledTextParser* ChatPatternSet() {
  static StyledTextParser* set = [] {
    // Allocated and never deleted, so no destructor runs for it at exit.
    auto* parser = new StyledTextParser;
    parser->AddElementParser(std::make_unique<LinkParser>());
    parser->AddElementParser(std::make_unique<EmoticonParser>());
    return parser;
  }();
  return set;
}

}  // namespace layout
