/*
 * Runs a producer/consumer queue of draft ids. Add pushes an id under queue_lock_ and releases one
 * semaphore count. ThreadMain waits on that count, peeks the front id, posts it through DoPost,
 * then removes the draft and pops the id, reporting each step as a thread message to the creating
 * thread. Stop clears running_ and releases the semaphore once more, so a waiting thread wakes and
 * returns before the join. ExpandMentions finds "@name" runs with PCRE2 over the UTF-16 text and
 * splices in uids from the contact cache.
 */
#include "tweet/publish_deque.h"

// The width must be defined before pcre2.h is included, so the unsuffixed pcre2 names map to the
// 16-bit library that matches char16_t text.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <utility>

#include "base/json/json_writer.h"
#include "base/logging.h"
#include "base/message_pump_win.h"
#include "base/string_printf.h"
#include "client/profile.h"
#include "http/oauth_http.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"
#include "platform/user/message.h"

namespace wuzo {

namespace {

// "@" and two to four CJK ideographs from U+4E00 to U+9F8D.
const char16_t kMentionPattern[] = u"@[\u4E00-\u9F8D]{2,4}";

// The start and length of every mention in `text`, in order.
std::vector<std::pair<size_t, size_t>> FindMentions(const std::u16string& text) {
  // Compiled once, on the first call; a static local's initialisation is thread-safe. A failed
  // compile leaves null, and then no mentions are found.
  static pcre2_code* const code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kMentionPattern), PCRE2_ZERO_TERMINATED,
                         PCRE2_UTF, &error, &offset, nullptr);
  }();
  std::vector<std::pair<size_t, size_t>> mentions;
  if (!code) return mentions;
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  PCRE2_SIZE start = 0;
  // Offsets are UTF-16 code units, and each search resumes at the end of the last match, so
  // matches never overlap. For "嗨 @张三, @欧阳小明!" the result is (2,3) and (7,5). A match is at least
  // three units long, so start always advances.
  while (start < text.size() &&
         pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0,
                     match, nullptr) > 0) {
    PCRE2_SIZE* range = pcre2_get_ovector_pointer(match);
    mentions.emplace_back(range[0], range[1] - range[0]);
    start = range[1];
  }
  pcre2_match_data_free(match);
  return mentions;
}

}  // namespace

// The semaphore starts at zero with a ceiling of kMaxQueued, so its count tracks the ids waiting.
// Reports go to the thread that runs this constructor.
PublishDeque::PublishDeque(UINT message)
    : semaphore_(CreateSemaphoreW(nullptr, 0, kMaxQueued, nullptr)),
      notify_thread_(GetCurrentThreadId()),
      message_(message) {
  // Without a current loop, the failure is only logged and nothing stops the thread when a loop
  // ends.
  loop_ = base::MessageLoop::current();
  LOG_IF(ERROR, !loop_) << "Check failed: MessageLoop::current(). ";
  if (loop_) loop_->AddDestructionObserver(this);
}

// Stop runs first because the thread may still be waiting on the semaphore that is closed last.
PublishDeque::~PublishDeque() {
  Stop();
  if (loop_) loop_->RemoveDestructionObserver(this);
  CloseHandle(semaphore_);
}

bool PublishDeque::IsEmpty() {
  base::AutoLock hold(queue_lock_);
  return queue_.empty();
}

// Pushing and releasing under one lock lets a refused release undo exactly this id. For example,
// with 100 ids queued and no thread taking them, the count is at its ceiling, the 101st release
// fails, and the id is popped again.
bool PublishDeque::Add(int32_t draft_id) {
  base::AutoLock hold(queue_lock_);
  queue_.push_back(draft_id);
  if (ReleaseSemaphore(semaphore_, 1, nullptr)) return true;
  queue_.pop_back();
  return false;
}

bool PublishDeque::Front(int32_t* draft_id) {
  base::AutoLock hold(queue_lock_);
  if (queue_.empty()) return false;
  *draft_id = queue_.front();
  return true;
}

bool PublishDeque::Pop(int32_t* draft_id) {
  base::AutoLock hold(queue_lock_);
  if (queue_.empty()) return false;
  *draft_id = queue_.front();
  queue_.pop_front();
  return true;
}

void PublishDeque::Stop() {
  // The handle is null when the thread was never started or has already been joined.
  HANDLE thread = thread_handle();
  if (!thread) return;
  // Cleared before the release, so the woken thread returns instead of taking an id.
  running_ = false;
  // A full count wakes the thread just as well as one more release would.
  if (!ReleaseSemaphore(semaphore_, 1, nullptr) && GetLastError() != ERROR_TOO_MANY_POSTS)
    LOG(FATAL) << "Check failed: ReleaseSemaphore(semaphore_, 1, NULL). ";
  // On a UI loop, the pump is told to stop watching the thread's handle before the thread is
  // joined.
  base::MessageLoop* loop = base::MessageLoop::current();
  if (loop && loop->type() == base::MessageLoop::TYPE_UI)
    static_cast<base::MessageLoopForUI*>(loop)->pump_ui()->StopWatchingObject(thread);
  Join();
}

// Called while the loop is being torn down. Clearing loop_ first keeps the destructor from
// touching the dying loop.
void PublishDeque::WillDestroyCurrentMessageLoop() {
  loop_->RemoveDestructionObserver(this);
  loop_ = nullptr;
  Stop();
}

// Posted, not sent, so the publishing thread never waits for the creating thread to handle it.
void PublishDeque::Report(int32_t draft_id, Progress progress) {
  PostThreadMessageW(notify_thread_, message_, static_cast<WPARAM>(draft_id),
                     static_cast<LPARAM>(progress));
}

void PublishDeque::ThreadMain() {
  for (;;) {
    // Each count is one added id or Stop's wake-up. Stop clears running_ before waking it, so
    // seeing running_ false here means the thread should end.
    if (WaitForSingleObject(semaphore_, INFINITE) != WAIT_OBJECT_0 || !running_) return;
    int32_t draft_id = 0;
    // Front, not Pop, so a failed post leaves its id at the front. Counts and ids are added
    // together, so an id is always there when a count is taken.
    if (!Front(&draft_id)) LOG(FATAL) << "Check failed: Front(&draft_id). ";
    Report(draft_id, kStarted);
    // The thread ends on the first failure. Later ids stay queued, with their counts, until the
    // thread is started again.
    if (!DoPost(draft_id)) {
      Report(draft_id, kFailed);
      return;
    }
    {
      // A failed RemoveDraft is only logged: the id is still popped and reported done.
      base::AutoLock hold(post_lock_);
      if (!RemoveDraft(draft_id)) {
        LOG_WIN32_ERROR(ERROR, GetLastError())
            << "wuzo::PublishDeque::ThreadMain" << "RemoveDraft Failed";
      }
      Pop(&draft_id);
    }
    Report(draft_id, kDone);
  }
}

bool PublishDeque::PostBody(const std::u16string& path, const DictionaryValue& body) {
  std::string json;
  // false asks for compact output, without indentation.
  JSONWriter::Write(&body, false, &json);
  OAuthHttp http(Profile::GetInstance()->BuildRestUrl(path), nullptr);
  std::string response;
  int status = 0;
  // Only 200 counts as success; any other status, including other 2xx codes, fails.
  if (http.PostSigned(json, &response, &status) && status == 200) return true;
  LOG_WIN32_ERROR(INFO, GetLastError()) << "dopost with status_code " << status;
  return false;
}

const ContactWithData* PublishDeque::FindContact(const std::u16string& name) const {
  // When two contacts share a display name, the one earlier in cache order wins.
  for (const ContactWithData& contact : contacts_)
    if (contact.GetDisplayName() == name) return &contact;
  return nullptr;
}

std::u16string PublishDeque::ExpandMentions(const std::u16string& text) {
  std::vector<std::pair<size_t, size_t>> mentions = FindMentions(text);
  // The cache is read only when the text has a mention. An empty cache is read again on every
  // later call that has one.
  if (!mentions.empty() && contacts_.empty() && mention_contacts_)
    mention_contacts_->GetAllContacts(&contacts_);

  // The contact each mention names: its longest leading name that a contact
  // has, trying every contact for one length before the next shorter one.
  auto named = [&](size_t start, size_t length, size_t* name_length) -> const ContactWithData* {
    // The name is tried from the whole match minus "@" down to two characters. For "@张三丰来了" the
    // match is "@张三丰来", so "张三丰来" is tried, then "张三丰" is found with uid 43 before "张三" is tried.
    for (size_t n = length - 1; n >= 2; --n) {
      if (const ContactWithData* contact = FindContact(text.substr(start + 1, n))) {
        *name_length = n;
        return contact;
      }
    }
    return nullptr;
  };

  std::vector<ContactWithData> without_uid;
  for (const auto& mention : mentions) {
    size_t name_length = 0;
    const ContactWithData* contact = named(mention.first, mention.second, &name_length);
    // A contact with uid zero or below counts as having none. A contact mentioned twice is sent
    // twice.
    if (contact && contact->uid_ <= 0) without_uid.push_back(*contact);
  }
  // The service records the uids in the store; the cache's fresh copies
  // replace ours, so the old copies without uid are not found first.
  if (!without_uid.empty() && mention_contacts_ &&
      mention_contacts_->GetContactUIDFromWEB(without_uid)) {
    mention_contacts_->GetAllContacts(&contacts_);
  }

  std::u16string expanded;
  size_t copied = 0;
  // Mentions are looked up again because refilling contacts_ invalidates the earlier pointers, and
  // only the fresh copies carry the service's uids.
  for (const auto& mention : mentions) {
    // Copies the plain text between the previous mention and this one.
    expanded.append(text, copied, mention.first - copied);
    copied = mention.first + mention.second;
    size_t name_length = 0;
    const ContactWithData* contact = named(mention.first, mention.second, &name_length);
    if (!contact || contact->uid_ <= 0) {
      expanded.append(text, mention.first, mention.second);
      continue;
    }
    // "@" plus the name, then "(uid)", then the rest of the match. For "@张三你好" with uid 42 this
    // gives "@张三" + "(42)" + "你好".
    expanded.append(text, mention.first, 1 + name_length);
    expanded += WideStringPrintf(u"(%I64d)", contact->uid_);
    expanded.append(text, mention.first + 1 + name_length, mention.second - 1 - name_length);
  }
  // With no mentions, copied is still 0, so the whole text is returned unchanged.
  expanded.append(text, copied, std::u16string::npos);
  // The text itself is the owner's private writing and stays out of the log.
  LOG(INFO) << "content: " << expanded.size() << " characters";
  return expanded;
}

}  // namespace wuzo
