#include "tweet/comment_publish_deque.h"

#include "base/logging.h"
#include "base/singleton.h"
#include "base/values.h"
#include "tweet/draft_manager.h"

namespace wuzo {

CommentPublishDeque* CommentPublishDeque::GetInstance() {
  return base::Singleton<CommentPublishDeque>::get();
}

bool CommentPublishDeque::DoPost(int32_t draft_id) {
  CommentDraft draft;
  if (!DraftManager::GetCommentDraft(draft_id, &draft)) {
    LOG(ERROR) << "get draft fail";
    return false;
  }
  DictionaryValue body;
  body.SetWideString(u"statuses_id", draft.statuses_id);
  body.SetWideString(u"text", ExpandMentions(draft.text));
  body.SetInteger(u"source", 3);
  if (!draft.comment_id.empty()) body.SetWideString(u"comment_id", draft.comment_id);
  return PostBody(u"comment/create.json", body);
}

bool CommentPublishDeque::RemoveDraft(int32_t draft_id) {
  return DraftManager::RemoveCommentDraft(draft_id);
}

}  // namespace wuzo
