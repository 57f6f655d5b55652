// DraftManager: the feed's drafts. Post drafts and their pictures live in the
// draft and draft_image tables of wuzo.db; comment drafts live only in memory,
// in one process-wide list guarded by the drafts lock.
//
// No state of its own. The table operations run on the calling thread (a
// publishing thread) against the shared main-database connection; the
// comment-draft operations may be called from any thread.
#ifndef WUZO_TWEET_DRAFT_MANAGER_H_
#define WUZO_TWEET_DRAFT_MANAGER_H_

#include <cstdint>

#include "tweet/comment_draft.h"
#include "tweet/draft.h"

class DraftManager {
 public:
  // Reads draft `draft_id` and its pictures in table order into `out`. With
  // `upload_bytes`, each picture without a URL gets the stored bytes as a
  // JPEG upload buffer and nothing is decoded; without, each stored picture
  // is decoded into its bitmap. False, with `out` unchanged, when `out` is
  // null or there is no such draft.
  static bool GetDraft(int32_t draft_id, bool upload_bytes, Draft* out);

  // Deletes the draft's row and its pictures' rows. True when both
  // deletions ran.
  static bool DeleteDraft(int32_t draft_id);

  // Records each picture's server id and URL, in order. Stops at the first
  // failure and returns false.
  static bool UpdateDraftImages(const Draft& draft);

  // Appends a copy of `draft` to the comment drafts.
  static void AddCommentDraft(const CommentDraft& draft);

  // Copies the first comment draft with `id` into `out`; false when none.
  static bool GetCommentDraft(int32_t id, CommentDraft* out);

  // Erases the first comment draft with `id`; false when none.
  static bool RemoveCommentDraft(int32_t id);
};

#endif  // WUZO_TWEET_DRAFT_MANAGER_H_
