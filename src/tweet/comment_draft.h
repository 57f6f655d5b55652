// CommentDraft: a comment on a feed post, kept in memory until the comment
// queue has sent it. A value record.
#ifndef WUZO_TWEET_COMMENT_DRAFT_H_
#define WUZO_TWEET_COMMENT_DRAFT_H_

#include <cstdint>
#include <string>

struct CommentDraft {
  int32_t id = 0;
  std::u16string text;
  // The post commented on.
  std::u16string statuses_id;
  // The comment answered; empty for none.
  std::u16string comment_id;
};

#endif  // WUZO_TWEET_COMMENT_DRAFT_H_
