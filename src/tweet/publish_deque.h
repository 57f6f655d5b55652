// PublishDeque: a queue of draft ids with its own publishing thread. The
// thread takes the ids in order, posts each one (DoPost), removes the posted
// draft and reports every step to the thread that created the queue, as the
// thread message `message` with wParam = draft id and lParam 0 (started),
// 1 (done) or 2 (failed). The first failed post ends the thread and leaves
// its id at the front. Before posting, "@name" mentions of cached contacts
// become "@name(uid)".
//
// Create a queue on a thread with a message loop: when that loop is
// destroyed the queue stops its thread. Add, IsEmpty and Stop may be called
// from any thread; Start and Stop from the creating thread.
#ifndef WUZO_TWEET_PUBLISH_DEQUE_H_
#define WUZO_TWEET_PUBLISH_DEQUE_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/lock.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "base/values.h"
#include "contact/contact.h"
#include "platform/win_types.h"
#include "tweet/mention_contacts.h"

namespace wuzo {

// Reports of the record queue and of the comment queue.
inline constexpr UINT kMsgRecordPublish = 0x8070;
inline constexpr UINT kMsgCommentPublish = 0x8072;

class PublishDeque : public base::Thread, public base::MessageLoop::DestructionObserver {
 public:
  // Report codes (lParam).
  enum Progress { kStarted = 0, kDone = 1, kFailed = 2 };
  // The most ids that may wait at once.
  static constexpr int kMaxQueued = 100;

  ~PublishDeque() override;

  bool IsEmpty();

  // Appends `draft_id` and wakes the publishing thread for it. False, with
  // nothing appended, when kMaxQueued ids already wait.
  bool Add(int32_t draft_id);

  // Ends a started publishing thread (after the post it is running, if any)
  // and joins it. Does nothing when the thread was never started.
  void Stop();

  // The contact cache mentions resolve against; null (the default) leaves
  // mentions as written. Not owned; must outlive the queue's posts.
  void SetMentionContacts(MentionContacts* contacts) { mention_contacts_ = contacts; }

  // The text with each "@" plus two to four CJK ideographs whose longest
  // leading name of at least two characters is a cached contact's display
  // name rewritten as "@name(uid)" followed by the rest of the match.
  // Contacts without a uid are first asked of the service; a name whose
  // contact still has none, or that no contact has, is left as written.
  std::u16string ExpandMentions(const std::u16string& text);

  // base::MessageLoop::DestructionObserver:
  void WillDestroyCurrentMessageLoop() override;

 protected:
  explicit PublishDeque(UINT message);

  // Posts draft `draft_id`. True when the service took it.
  virtual bool DoPost(int32_t draft_id) = 0;
  // Forgets a posted draft.
  virtual bool RemoveDraft(int32_t draft_id) = 0;

  // Posts `body` as compact JSON, signed, to the REST path `path`. True for
  // status 200.
  static bool PostBody(const std::u16string& path, const DictionaryValue& body);

  // base::Thread:
  void ThreadMain() override;

 private:
  bool Front(int32_t* draft_id);
  bool Pop(int32_t* draft_id);
  void Report(int32_t draft_id, Progress progress);
  // The first of the queue's contacts whose display name is `name`, or null.
  const ContactWithData* FindContact(const std::u16string& name) const;

  std::deque<int32_t> queue_;
  base::Lock queue_lock_;
  HANDLE semaphore_ = nullptr;
  std::atomic<bool> running_{true};
  const DWORD notify_thread_;
  const UINT message_;
  // The loop whose destruction stops the queue, until it goes.
  base::MessageLoop* loop_ = nullptr;
  MentionContacts* mention_contacts_ = nullptr;
  // Filled from the contact cache on the first expansion.
  std::vector<ContactWithData> contacts_;
  base::Lock post_lock_;
};

}  // namespace wuzo

#endif  // WUZO_TWEET_PUBLISH_DEQUE_H_
