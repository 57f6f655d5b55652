// MsgPump: the process-wide owner of instant messaging. It owns the pump
// thread (a libev loop over the broker connection, see MsgPumpThread), a
// hidden window "MQ_MessagePumpWindow" through which that thread hands
// deliveries to the UI thread, the chat store (told of every message
// before any other observer), and the observers the chat screens register.
//
// The ordering rules, all of them here:
//
// Receiving. The pump thread reads what the broker has sent (at most its
// prefetch window; while the queue's backlog drains it waits a moment for
// a whole one) and hands that batch to the UI thread, waiting while it is
// dealt with in three steps (DispatchDeliveries):
//  1. each delivery is read: one whose body is no message, receipt or
//     notice, whose sender is not the first word of its routing key (which
//     the broker lets only that user publish), or that the store refuses
//     for what it is (no conversation) is dropped, logged, and still
//     acknowledged: it would only come back the same;
//  2. the batch's messages and read receipts are stored in one transaction
//     on a database connection of the pump's own;
//  3. once that committed, the observers hear of them.
// Then, back on the pump thread, the "received" receipts the batch owes
// are published, and only after them is the batch acknowledged, all of it
// leaving in one push: on the one ordered channel the broker has a receipt
// before the acknowledgement, so a kill after the commit and before the
// acknowledgement went out leaves the message stored and coming again, to
// be confirmed then (perhaps a second time).
// A batch the database fails (any statement, or the commit) is not
// acknowledged: the connection is dropped and made again at once, and the
// batch comes again, to be stored once; a redelivered message that was
// stored before gets its receipt again (peers take a second one as the
// first). A stop lets the batch in hand finish, acknowledgement included.
//
// Sending. SendMessage stores the message as sending (3) at once, also
// when it had failed (4) and is sent again; the pump thread uploads its
// picture or voice clip and publishes it on the channel in confirm mode. A
// message that cannot be published at all (a refused picture type, an
// unreadable file, a failed upload or namecard call, no receiver) fails at
// once. Otherwise the broker's word settles it:
//  - its confirmation or its echo (the owner's binding brings it back),
//    whichever comes first, makes it sent (2), and ends its wait;
//  - its refusal or return makes it refused (6), also after its echo (which
//    may overtake a refusal by another queue) or after its wait was called
//    over, as long as the connection that published it lives. The refusal
//    is kept in the row, so no echo makes it sent however late it comes
//    (behind a backlog, after a restart);
//  - with no word within kSendTimeoutMs it fails (4); an echo or a
//    confirmation that comes later still makes it sent (the broker routed
//    it);
//  - a lost connection loses the confirmations it owed: it is made again
//    at once (then on the timer), and the echoes settle what waits;
//  - a stop first hears the broker out: for at most kStopWaitMs it reads
//    the answers still owed on the live connection and stores them, so a
//    refusal already on its way is kept in the row; only what is still
//    unanswered then fails (4). The broker answers no other connection, so
//    the echo of such a message, at the next start, makes it sent.
// Messages an earlier run left sending are made sent by their echo, and
// fail once the deliveries the queue held when consuming began have all
// been read without it (see MsgPumpThread).
//
// Tasks reach the pump thread through an in-process channel (a locked queue
// and a socketpair its loop watches). A task posted while no pump thread
// runs fails at once, and tasks still queued when the thread stops fail
// then, so nothing stays pending for good.
//
// Threads: construction, Start, Stop, observers and notifications on the UI
// thread; PostTask and the Post*Receipt calls on any thread; Publish* on the
// pump thread only. Whatever the pump thread hands the UI thread travels
// with its window message (sent, so the pump thread waits until it is dealt
// with).
#ifndef WUZO_MSG_MSG_PUMP_H_
#define WUZO_MSG_MSG_PUMP_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/observer_list.h"
#include "msg/chat_message.h"
#include "msg/msg_pump_task.h"
#include "platform/win_types.h"

class DictionaryValue;
class MsgManager;
class MsgPumpThread;
class SendMessageTask;
struct WuzoUser;

namespace base {
template <typename Type>
struct DefaultSingletonTraits;
}

namespace sql {
class Connection;
}

// Settings (profile table) of the broker connection. A non-zero
// "WUZO_MQ_TLS" connects with TLS, checking the broker's certificate
// against the CA bundle "WUZO_MQ_CA_FILE" (the system's by default): the
// log-in carries the token secret.
inline constexpr char16_t kMqTlsSetting[] = u"WUZO_MQ_TLS";
inline constexpr char16_t kMqCaFileSetting[] = u"WUZO_MQ_CA_FILE";
inline constexpr char kDefaultMqCaFile[] = "/etc/ssl/certs/ca-certificates.crt";

// Sent by the pump thread to the hidden window.
// wParam: the std::vector<MsgPumpDelivery> of a batch; lParam: the MsgPump.
const UINT kMsgPumpDelivery = 0x8001;
// wParam: the ChatMessage of an own message that failed on the pump
// thread; lParam: the MsgPump.
const UINT kMsgPumpMessage = 0x8002;
// wParam: the MsgPumpSettled; lParam: the MsgPump.
const UINT kMsgPumpSendSettled = 0x8003;
// wParam: the NUL-terminated wide message id; lParam: the MsgPump.
const UINT kMsgPumpSendTimeout = 0x8004;

// One delivery as the pump thread hands it over.
struct MsgPumpDelivery {
  // The routing key it was published with.
  std::string routing_key;
  // The UTF-8 JSON body.
  std::string body;
  // The broker gave it before to a connection that did not acknowledge it.
  bool redelivered = false;
  // Set by the UI thread: true when the delivery was stored or dropped as
  // invalid (it may be acknowledged); false when it should come again.
  bool done = false;
  // Set by the UI thread: the body was dropped (not a message, receipt or
  // notice, or not from its publisher).
  bool dropped = false;
  // Set by the UI thread: the "received" receipt storing it owes, to
  // `receipt_peer` (0: none) for `receipt_id`.
  int64_t receipt_peer = 0;
  std::u16string receipt_id;
};

// The broker settled one of the owner's messages.
struct MsgPumpSettled {
  std::u16string message_id;
  // CHAT_STATE_SENT, CHAT_STATE_REFUSED or CHAT_STATE_FAILED (see
  // MsgManager::SettleSending).
  int32_t state;
};

class MsgPump {
 public:
  static constexpr char kExchange[] = "wuzo_im";
  // Largest body taken; a larger delivery is read past and dropped.
  static constexpr size_t kMaxBodySize = 1024 * 1024;
  // How long a published message waits for its echo.
  static constexpr DWORD kSendTimeoutMs = 20000;
  // How long a stop waits at most for the broker's answers to what the
  // pump published: a moment, well within a send's own wait.
  static constexpr DWORD kStopWaitMs = 3000;
  static_assert(kStopWaitMs < kSendTimeoutMs, "a stop waits less than a send");

  static MsgPump* GetInstance();

  MsgPump(const MsgPump&) = delete;
  MsgPump& operator=(const MsgPump&) = delete;

  // Starts a new pump thread (stopping a running one first). False, and
  // nothing started, while logged out.
  bool Start();
  // Stops the pump thread, serving its hand-overs meanwhile: the thread
  // first stores the broker's answers to what it published, waiting for
  // those still owed at most kStopWaitMs (not at all when none is owed).
  // Then marks every message still waiting as failed. Always true. The
  // answers are stored as the logged-in owner's: a stop after a logout
  // keeps none of them.
  // REQUIRES: not inside a notification of this pump (the pump thread is
  // waiting for that very notification to end).
  bool Stop();
  bool IsRunning() const;

  void AddObserver(MsgPumpObserver* observer);
  void RemoveObserver(MsgPumpObserver* observer);

  // True when no posted task is waiting or running.
  bool HasNoPendingTasks() const;
  // Hands `task` to the pump thread. Without a running thread the task
  // fails at once and false is returned.
  bool PostTask(std::unique_ptr<MsgPumpTask> task);
  // A "received" receipt for `message` to `sender_id`.
  bool PostReceiveReceipt(int64_t sender_id, const ChatMessage& message);
  // A "read" receipt to `peer_id`.
  bool PostReadReceipt(int64_t peer_id);

  // A new message id: a fresh GUID written as
  // "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X" (36 characters, the
  // third group in lower case).
  static void NewMessageId(std::u16string* id);
  // UI thread: stores the owner's message (`type` a ChatFileType;
  // `file_path` the picture, or the recorded AMR clip with its ".wav"
  // beside it) as sending, tells the observers, and hands it to the pump
  // thread. A failed message sent again under its id is sending once more.
  // True when the pump thread took it; false when no pump thread runs, and
  // it is then stored failed at once.
  bool SendMessage(const std::u16string& receivers, const std::u16string& text, int32_t type,
                   const std::u16string& file_path, const std::u16string& message_id);
  // Pump thread: uploads the message's media (an uploaded AMR clip is
  // deleted), makes the namecard call, publishes the body under
  // "<owner uid>.<receivers>" and starts the echo's time. False when it
  // could not publish; see the class comment for what is reported.
  bool PublishMessage(const std::u16string& receivers, const std::u16string& text, int32_t type,
                      const std::u16string& file_path, const std::u16string& message_id);

  // Pump thread: publishes `body` to the exchange under `routing_key`;
  // false when not connected or the library reports an error.
  bool MqPublish(const std::string& routing_key, const std::string& body);
  // Pump thread: the two receipts; false without publishing for peer 0 or,
  // for the first, an empty message id.
  bool PublishReceiveReceipt(int64_t peer_id, const std::u16string& message_id);
  bool PublishReadReceipt(int64_t peer_id);

  // UI thread: parses a batch of deliveries, checks each sender against its
  // routing key, stores their messages and read receipts in one transaction
  // of the store's own and, once it committed, tells the observers; sets
  // `done` on each delivery unless what it brings could not be stored.
  void DispatchDeliveries(std::vector<MsgPumpDelivery>* batch);
  // DispatchDeliveries of one delivery; false when it was dropped or could
  // not be stored.
  bool DispatchDelivery(MsgPumpDelivery* delivery);

  // Body parsers and writers (pure; any thread).
  // A message object into `message`; false when it is not one. `users`,
  // when given, gets the users the body introduces (name and avatar URL):
  // a peer's message its sender, the owner's own message its receivers.
  // A stated time outside 1970-9999 counts as none: the message is taken
  // as sent when it arrived.
  static bool ParseMessage(const DictionaryValue& data, ChatMessage* message,
                           std::vector<WuzoUser>* users = nullptr);
  // UI thread: the users a body introduces, as peers name themselves: each
  // is kept in the user cache when the cache does not know the uid, has
  // another avatar URL or no avatar image, and then the download of the
  // avatar is queued; a user the cache knows with this very avatar only
  // takes the body's name, unless the body names nobody. `named_by_owner`:
  // the users are the receivers of an owner's message, named as a cache of
  // the owner's knew them when it was sent (empty when it did not), so
  // they only fill in what this cache lacks and never replace a name or
  // avatar it knows.
  static void RefreshUsers(const std::vector<WuzoUser>& users, bool named_by_owner);
  // ParseMessage and the refresh of its users, then the picture or voice
  // clip fetched into the cache, all at once on this thread (avatars too);
  // a message object that states no time, or one outside 1970-9999, keeps
  // both times 0.
  static bool ParseMessageAndDownload(const DictionaryValue& data, ChatMessage* message);
  // UI thread: queues the download of the message's picture or voice clip
  // unless its local file (for a clip, the ".wav") exists.
  static void QueueMediaDownload(const ChatMessage& message);
  // A receipt object into `receipt`; false when it is not one. A time
  // outside 1970-9999 leaves its timestamp null.
  static bool ParseReceipt(const DictionaryValue& data, RogerReceipt* receipt);
  // data."id" of an "sms" or "group_sms" body; `id` unchanged otherwise.
  static void ExtractMessageId(const std::string& body, std::u16string* id);
  // The body of a chat message from the owner; empty when the message has
  // no receiver.
  static std::string BuildMessageBody(const ChatMessage& message);
  // The body of a receipt from the owner to `peer_id`: "received" for
  // `message_id`, or "read" when it is empty.
  static std::string BuildReceiptBody(int64_t peer_id, const std::u16string& message_id);

  // Points of the pump's work at which a test may act (end the process).
  enum Step {
    // UI thread: a delivery arrived, before anything is done with it.
    STEP_DELIVERY_ARRIVED,
    // UI thread: a delivery's message is committed (with its batch), before
    // the observers hear of it and before it is acknowledged.
    STEP_DELIVERY_STORED,
    // UI thread: the store refused a delivery's message.
    STEP_DELIVERY_REFUSED,
    // Pump thread: the receipt a delivery owes is published (held with the
    // batch's other writes until its acknowledgement), before the delivery
    // is acknowledged.
    STEP_RECEIPT_PUBLISHED,
    // Pump thread: a batch's deliveries (those that were dealt with) are
    // acknowledged.
    STEP_BATCH_ACKNOWLEDGED,
    // Pump thread: an own message is about to be published.
    STEP_MESSAGE_PUBLISHING,
    // Pump thread: the broker confirmed an own message or brought it back
    // (its echo, whichever came first), before the store hears of it.
    STEP_SEND_CONFIRMED,
    // Pump thread: a stop found publishes the broker has not answered yet,
    // and its wait for their answers has begun.
    STEP_STOP_AWAITS_ANSWERS,
  };

  // What the pump thread may hold back for a test, so that the test, not
  // the broker, orders the words on an own message.
  enum Held {
    // The echo of an owner's message (its delivery, not acknowledged).
    HELD_ECHO,
    // The broker's confirmation, refusal or return of a publish.
    HELD_ANSWER,
  };
  // For tests: called on the pump thread for each echo and answer as it is
  // read; true holds it back until ReleaseHeldForTesting. What is held when
  // the connection goes goes with it (the broker sends the echo again; the
  // answers are lost). While a stop waits for answers, when tasks no longer
  // run, it is called again with HELD_ANSWER as long as answers are held:
  // false takes them all, as if they came then. Any thread may set it, also
  // while the pump runs.
  void SetHoldHookForTesting(std::function<bool(Held)> hook);
  // For tests, any thread: the pump thread takes what it holds of `held`,
  // in the order it came. False without a pump thread.
  bool ReleaseHeldForTesting(Held held);

  // For tests: how long the thread waits between connection attempts.
  void SetReconnectIntervalForTesting(double seconds);
  // For tests: called at every Step, on the thread named there. Any thread
  // may set it, also while the pump runs; a call under way finishes with
  // the hook it began with.
  void SetStepHookForTesting(std::function<void(Step)> hook);
  // For tests: the connection the pump stores on.
  sql::Connection* store_database_for_testing() { return store_db_.get(); }
  // For tests, on the pump thread: the broker connection's socket, or -1.
  int broker_socket_for_testing();

 private:
  friend struct base::DefaultSingletonTraits<MsgPump>;
  friend class MsgPumpThread;
  friend class SendMessageTask;

  MsgPump();
  ~MsgPump();

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  void StopPumpThread();
  // Pump thread: runs the queued tasks.
  void RunQueuedTasks();
  // Fails every queued task (the thread is gone).
  void FailQueuedTasks();
  void TaskDone();

  // Pump thread: the `outgoing` message failed; the UI thread stores it and
  // tells the observers (kMsgPumpMessage). Returns false.
  bool ReportOutgoingFailed(ChatMessage* outgoing);
  // Pump thread: no confirmation of `message_id` came in time.
  void OnSendTimeout(const std::u16string& message_id);
  // Pump thread: the broker settled `message_id` (`state` sent or failed);
  // the UI thread stores it and tells the observers.
  void Settle(const std::u16string& message_id, int32_t state);
  void AtStep(Step step) {
    if (auto hook = step_hook_.Get()) (*hook)(step);
  }
  bool Holds(Held held) {
    auto hook = hold_hook_.Get();
    return hook && (*hook)(held);
  }
  // UI thread: a message that never reached the pump thread failed.
  void FailUnsent(ChatMessage message);

  void NotifyOnMessage(const ChatMessage& message);
  void NotifyOnReceipt(const RogerReceipt& receipt);
  void NotifyOnAboutMe(int32_t count);
  void NotifyOnSendTimeout(const std::u16string& message_id);

  HWND message_hwnd_ = nullptr;
  // The store's connection (see the class comment); before the store, which
  // uses it.
  std::unique_ptr<sql::Connection> store_db_;
  std::unique_ptr<MsgManager> store_;
  ObserverList<MsgPumpObserver> observers_;
  std::unique_ptr<MsgPumpThread> thread_;
  double reconnect_interval_ = 30.0;
  // A test's hook, which the pump thread reads while a test's thread may
  // set it. Unset, as outside tests, a read is one atomic load.
  template <typename Signature>
  class TestHook {
   public:
    void Set(std::function<Signature> hook) {
      std::shared_ptr<const std::function<Signature>> held;
      if (hook) held = std::make_shared<const std::function<Signature>>(std::move(hook));
      std::lock_guard<std::mutex> guard(lock_);
      hook_.swap(held);
      set_.store(hook_ != nullptr, std::memory_order_release);
      // The hook replaced goes here, outside the lock, or with the last
      // call still under way.
    }
    std::shared_ptr<const std::function<Signature>> Get() const {
      if (!set_.load(std::memory_order_acquire)) return nullptr;
      std::lock_guard<std::mutex> guard(lock_);
      return hook_;
    }

   private:
    mutable std::mutex lock_;
    std::shared_ptr<const std::function<Signature>> hook_;
    std::atomic<bool> set_{false};
  };
  TestHook<void(Step)> step_hook_;
  TestHook<bool(Held)> hold_hook_;

  // The task channel. The pump thread's loop watches task_fds_[0]; a byte
  // written to task_fds_[1] wakes it.
  int task_fds_[2] = {-1, -1};
  mutable std::mutex task_lock_;
  std::deque<std::unique_ptr<MsgPumpTask>> task_queue_;
  // Tasks posted and not finished (queued or running).
  int pending_tasks_ = 0;
  bool accepting_tasks_ = false;
};

#endif  // WUZO_MSG_MSG_PUMP_H_
