/*
 * Runs the UI-thread side of the messaging pump. Construction opens the pump's own store
 * connection, creates the hidden window whose WndProc takes what the pump thread sends, and opens
 * a nonblocking socketpair as the task wake-up channel. Start builds a MsgPumpThread from the
 * store's leftover sending ids and opens the task queue. StopPumpThread closes the queue, asks the
 * thread to stop, serves its sent window messages until it ends, and then fails what is still
 * queued. Tasks are counted in pending_tasks_ from PostTask until they have run or failed, all
 * under task_lock_.
 */
#include "msg/msg_pump.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "base/logging.h"
#include "app/sql/connection.h"
#include "base/singleton.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "msg/broker_connection.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump_thread.h"
#include "platform/kernel/module.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

const char16_t kWndClass[] = u"MQ_MessagePumpWindow";

// A receipt on its way to the pump thread.
class ReceiptTask : public MsgPumpTask {
 public:
  // An empty `message_id` marks a read receipt, as PostReadReceipt builds it; a non-empty one is a
  // "received" receipt for that message.
  ReceiptTask(int64_t peer_id, std::u16string message_id)
      : peer_id_(peer_id), message_id_(std::move(message_id)) {}

  void Run(MsgPump* pump) override {
    if (message_id_.empty())
      pump->PublishReadReceipt(peer_id_);
    else
      pump->PublishReceiveReceipt(peer_id_, message_id_);
  }

 private:
  const int64_t peer_id_;
  const std::u16string message_id_;
};

// The pump's store: its receipts are published by the pump thread itself,
// right before the batch's acknowledgement, not as tasks.
class PumpStore : public MsgManager {
 public:
  explicit PumpStore(sql::Connection* db) : MsgManager(db) {}

 protected:
  void RequestReceiveReceipt(int64_t, const ChatMessage&) override {}
};

// A connection of the pump's own to wuzo.db. Each batch of deliveries is
// one transaction, acknowledged once committed: with a write-ahead log and
// a full sync every commit is on disk when it returns, with one sync and no
// journal file made and removed per batch.
std::unique_ptr<sql::Connection> OpenStoreDatabase() {
  std::unique_ptr<sql::Connection> db = Profile::GetInstance()->OpenMainDatabase();
  if (db && !(db->Execute("PRAGMA journal_mode=WAL") && db->Execute("PRAGMA synchronous=FULL")))
    LOG(WARNING) << "the chat store keeps its default journal";
  return db;
}

}  // namespace

MsgPump* MsgPump::GetInstance() { return base::Singleton<MsgPump>::get(); }

MsgPump::MsgPump()
    : store_db_(OpenStoreDatabase()), store_(std::make_unique<PumpStore>(store_db_.get())) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWndClass;
  RegisterClassW(&wc);
  message_hwnd_ = CreateWindowW(kWndClass, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, instance,
                                nullptr);
  DCHECK(message_hwnd_) << "message_hwnd_";
  // Nonblocking, so a write to a full channel in PostTask never blocks; on failure both ends are
  // -1, and Start then refuses to run.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, task_fds_) != 0) {
    LOG(ERROR) << "no task channel for the messaging pump: " << strerror(errno);
    task_fds_[0] = task_fds_[1] = -1;
  }
}

MsgPump::~MsgPump() {
  // The thread is stopped before the window is destroyed, since its hand-overs are window messages
  // served here.
  StopPumpThread();
  store_->MarkSendingFailed();
  DestroyWindow(message_hwnd_);
  for (int fd : task_fds_) {
    if (fd >= 0) close(fd);
  }
}

bool MsgPump::Start() {
  if (LoginService::GetInstance()->login_state() == LoginService::LOGOUT) return false;
  if (task_fds_[0] < 0) return false;
  // Leftovers are read only after any earlier thread has ended, so they cannot include sends of
  // the thread just stopped.
  StopPumpThread();
  // Nothing of this run is sending yet: these were left by an earlier one.
  std::vector<std::u16string> leftovers;
  store_->GetSendingIds(&leftovers);
  thread_ = std::make_unique<MsgPumpThread>(this, task_fds_[0], reconnect_interval_,
                                            std::move(leftovers));
  {
    // Opened after the thread object exists; if its Start fails, StopPumpThread closes the queue
    // again and fails anything posted in between.
    std::lock_guard<std::mutex> hold(task_lock_);
    accepting_tasks_ = true;
  }
  if (thread_->Start()) return true;
  StopPumpThread();
  return false;
}

bool MsgPump::Stop() {
  StopPumpThread();
  store_->MarkSendingFailed();
  return true;
}

bool MsgPump::IsRunning() const { return thread_ != nullptr; }

void MsgPump::StopPumpThread() {
  if (!thread_) return;
  {
    std::lock_guard<std::mutex> hold(task_lock_);
    accepting_tasks_ = false;
  }
  thread_->RequestStop();
  // The pump thread may be waiting for this thread to take a delivery:
  // serve what it sends until it ends.
  HANDLE handle = thread_->thread_handle();
  // WAIT_OBJECT_0 + 1 means a sent message is waiting; PeekMessageW delivers pending sent messages
  // to WndProc even with PM_NOREMOVE. The loop ends when the thread handle is signalled or the
  // wait fails; a null handle skips it.
  while (handle && MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_SENDMESSAGE, 0) ==
                       WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  thread_.reset();
  // Only tasks queued before accepting_tasks_ was cleared can remain here; each is failed and
  // uncounted.
  FailQueuedTasks();
}

void MsgPump::AddObserver(MsgPumpObserver* observer) { observers_.AddObserver(observer); }

void MsgPump::RemoveObserver(MsgPumpObserver* observer) { observers_.RemoveObserver(observer); }

bool MsgPump::HasNoPendingTasks() const {
  std::lock_guard<std::mutex> hold(task_lock_);
  // Zero only after every posted task has run or failed, since TaskDone follows Run or Fail.
  return pending_tasks_ == 0;
}

bool MsgPump::PostTask(std::unique_ptr<MsgPumpTask> task) {
  {
    // Queued only while a thread runs; otherwise `task` stays here and fails.
    std::lock_guard<std::mutex> hold(task_lock_);
    // When not accepting, `task` is left unmoved, so the check below sees it non-null and fails it
    // outside the lock; pending_tasks_ is not raised for it.
    if (accepting_tasks_) {
      task_queue_.push_back(std::move(task));
      ++pending_tasks_;
    }
  }
  if (task) {
    task->Fail(this);
    return false;
  }
  // A full channel already holds a wake-up, so a failed write loses none.
  char wakeup = 't';
  ssize_t ignored = write(task_fds_[1], &wakeup, 1);
  (void)ignored;
  return true;
}

// Each task is taken under the lock but run outside it, so a task may call PostTask without
// locking task_lock_ twice.
void MsgPump::RunQueuedTasks() {
  for (;;) {
    std::unique_ptr<MsgPumpTask> task;
    {
      std::lock_guard<std::mutex> hold(task_lock_);
      if (task_queue_.empty()) return;
      task = std::move(task_queue_.front());
      task_queue_.pop_front();
    }
    task->Run(this);
    TaskDone();
  }
}

void MsgPump::FailQueuedTasks() {
  std::deque<std::unique_ptr<MsgPumpTask>> left;
  {
    std::lock_guard<std::mutex> hold(task_lock_);
    // Swapped out under the lock, then failed unlocked, as in RunQueuedTasks.
    left.swap(task_queue_);
  }
  for (auto& task : left) {
    task->Fail(this);
    TaskDone();
  }
}

void MsgPump::TaskDone() {
  std::lock_guard<std::mutex> hold(task_lock_);
  --pending_tasks_;
}

bool MsgPump::PostReceiveReceipt(int64_t sender_id, const ChatMessage& message) {
  return PostTask(std::make_unique<ReceiptTask>(sender_id, message.id));
}

bool MsgPump::PostReadReceipt(int64_t peer_id) {
  return PostTask(std::make_unique<ReceiptTask>(peer_id, std::u16string()));
}

bool MsgPump::MqPublish(const std::string& routing_key, const std::string& body) {
  BrokerConnection* connection = thread_ ? thread_->connection() : nullptr;
  // A Publish result of 0 counts as failure; no thread or no connection also gives false.
  return connection && connection->Publish(kExchange, routing_key, body) != 0;
}

void MsgPump::SetReconnectIntervalForTesting(double seconds) { reconnect_interval_ = seconds; }

int MsgPump::broker_socket_for_testing() {
  BrokerConnection* connection = thread_ ? thread_->connection() : nullptr;
  return connection ? connection->fd() : -1;
}

void MsgPump::SetStepHookForTesting(std::function<void(Step)> hook) {
  step_hook_.Set(std::move(hook));
}

void MsgPump::SetHoldHookForTesting(std::function<bool(Held)> hook) {
  hold_hook_.Set(std::move(hook));
}

// The release goes through the task queue so that it runs on the pump thread; with no thread
// running, PostTask fails it and returns false.
bool MsgPump::ReleaseHeldForTesting(Held held) {
  class ReleaseTask : public MsgPumpTask {
   public:
    explicit ReleaseTask(Held held) : held_(held) {}
    void Run(MsgPump* pump) override { pump->thread_->ReleaseHeld(held_); }

   private:
    const Held held_;
  };
  return PostTask(std::make_unique<ReleaseTask>(held));
}

// static
LRESULT CALLBACK MsgPump::WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kMsgPumpDelivery: {
      // Every case casts wparam and lparam back to what the pump thread passed; that thread waits
      // for this call, so the data it points to lives until the case returns.
      auto* batch = reinterpret_cast<std::vector<MsgPumpDelivery>*>(wparam);
      reinterpret_cast<MsgPump*>(lparam)->DispatchDeliveries(batch);
      return 0;
    }
    case kMsgPumpMessage: {
      MsgPump* pump = reinterpret_cast<MsgPump*>(lparam);
      pump->NotifyOnMessage(*reinterpret_cast<const ChatMessage*>(wparam));
      return 0;
    }
    case kMsgPumpSendSettled: {
      MsgPump* pump = reinterpret_cast<MsgPump*>(lparam);
      auto* settled = reinterpret_cast<const MsgPumpSettled*>(wparam);
      ChatMessage stored;
      // A message already settled (its echo came first) stays as it is.
      if (pump->store_->SettleSending(settled->message_id, settled->state, &stored))
        FOR_EACH_OBSERVER(MsgPumpObserver, pump->observers_, OnMessage(stored));
      return 0;
    }
    case kMsgPumpSendTimeout: {
      MsgPump* pump = reinterpret_cast<MsgPump*>(lparam);
      const char16_t* id = reinterpret_cast<const char16_t*>(wparam);
      // The row is marked failed before the observers hear of the timeout.
      pump->store_->MarkMessageFailed(id);
      pump->NotifyOnSendTimeout(id);
      return 0;
    }
  }
  // Any other message goes to the default window procedure.
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void MsgPump::NotifyOnMessage(const ChatMessage& message) {
  // The store is told first, so an observer reading it already finds the message.
  store_->OnMessage(message);
  FOR_EACH_OBSERVER(MsgPumpObserver, observers_, OnMessage(message));
}

void MsgPump::NotifyOnReceipt(const RogerReceipt& receipt) {
  store_->OnReceipt(receipt);
  FOR_EACH_OBSERVER(MsgPumpObserver, observers_, OnReceipt(receipt));
}

void MsgPump::NotifyOnAboutMe(int32_t count) {
  // Only observers hear the count; the store keeps none of it.
  FOR_EACH_OBSERVER(MsgPumpObserver, observers_, OnAboutMe(count));
}

void MsgPump::NotifyOnSendTimeout(const std::u16string& message_id) {
  FOR_EACH_OBSERVER(MsgPumpObserver, observers_, OnSendTimeout(message_id));
}
