// The emoticon table: the program's one list of emoticons. Each row names
// the theme image that shows the emoticon, a Perl-syntax pattern that finds
// its text code, and the code itself (a short word in square brackets, so a
// message stays readable as plain text). The chat screen inserts a row's
// text when its emoticon button is tapped; the emoticon parser of the styled
// text walks the rows in table order and the first row whose pattern matches
// wins.
//
// Constant data, readable from any thread.
#ifndef WUZO_TWEET_EMOTICON_TABLE_H_
#define WUZO_TWEET_EMOTICON_TABLE_H_

#include <cstdint>

struct EmoticonEntry {
  // A theme image name; also the id and icon of the chat screen's button.
  const char16_t* image_name;
  // Matches the text code; the brackets are escaped.
  const char16_t* pattern;
  // The text code.
  const char16_t* text;
};

extern const EmoticonEntry EmoticonTable[];
// The number of rows of EmoticonTable.
extern const int32_t EmoticonTableCount;

#endif  // WUZO_TWEET_EMOTICON_TABLE_H_
