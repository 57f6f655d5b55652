/*
 * Posts in-memory comment drafts one draft id at a time. The process's queue is a lazily made
 * singleton that resolves mentions against the contact cache. DoPost reads the draft by id and
 * sends it as a form body, and RemoveDraft erases it from the comment-draft list.
 */
#include "tweet/comment_publish_deque.h"

#include "base/logging.h"
#include "base/singleton.h"
#include "base/values.h"
#include "tweet/cached_mention_contacts.h"
#include "tweet/draft_manager.h"

namespace wuzo {

namespace {

// The process's queue resolves mentions against the contact cache.
struct CommentQueueTraits : base::DefaultSingletonTraits<CommentPublishDeque> {
  static CommentPublishDeque* New() {
    CommentPublishDeque* queue = new (std::nothrow) CommentPublishDeque();
    // The nothrow new gives null when allocation fails, so only a queue that really exists is
    // given its mention source.
    if (queue) queue->SetMentionContacts(CachedMentionContacts::GetInstance());
    return queue;
  }
};

}  // namespace

CommentPublishDeque* CommentPublishDeque::GetInstance() {
  return base::Singleton<CommentPublishDeque, CommentQueueTraits>::get();
}

bool CommentPublishDeque::DoPost(int32_t draft_id) {
  CommentDraft draft;
  // A draft that was already removed, or never added, fails the post before any request is sent.
  if (!DraftManager::GetCommentDraft(draft_id, &draft)) {
    LOG(ERROR) << "get draft fail";
    return false;
  }
  DictionaryValue body;
  body.SetWideString(u"statuses_id", draft.statuses_id);
  // The text goes through ExpandMentions before it is sent. comment_id is set only for a reply, so
  // a top-level comment leaves the field out.
  body.SetWideString(u"text", ExpandMentions(draft.text));
  body.SetInteger(u"source", 3);
  if (!draft.comment_id.empty()) body.SetWideString(u"comment_id", draft.comment_id);
  return PostBody(u"comment/create.json", body);
}

bool CommentPublishDeque::RemoveDraft(int32_t draft_id) {
  return DraftManager::RemoveCommentDraft(draft_id);
}

}  // namespace wuzo
