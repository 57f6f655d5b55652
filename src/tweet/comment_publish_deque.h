// CommentPublishDeque: the process-wide queue that posts comment drafts to
// "comment/create.json", reporting with kMsgCommentPublish. A posted
// comment draft is removed from the in-memory list.
#ifndef WUZO_TWEET_COMMENT_PUBLISH_DEQUE_H_
#define WUZO_TWEET_COMMENT_PUBLISH_DEQUE_H_

#include "tweet/publish_deque.h"

namespace wuzo {

class CommentPublishDeque : public PublishDeque {
 public:
  CommentPublishDeque() : PublishDeque(kMsgCommentPublish) {}

  // The queue of the process, made on first use and deleted at exit.
  static CommentPublishDeque* GetInstance();

 protected:
  bool DoPost(int32_t draft_id) override;
  bool RemoveDraft(int32_t draft_id) override;
};

}  // namespace wuzo

#endif  // WUZO_TWEET_COMMENT_PUBLISH_DEQUE_H_
