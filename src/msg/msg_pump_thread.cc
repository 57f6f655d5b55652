#include "msg/msg_pump_thread.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "msg/msg_pump.h"
#include "platform/kernel/clock.h"
#include "platform/user/message.h"

MsgPumpThread::MsgPumpThread(MsgPump* owner, int task_fd, double reconnect_interval,
                             std::vector<std::u16string> leftovers)
    : owner_(owner),
      task_fd_(task_fd),
      reconnect_interval_(reconnect_interval),
      loop_(ev_loop_new(EVFLAG_AUTO)),
      leftovers_(std::move(leftovers)) {
  ev_async_init(&stop_watcher_, OnStop);
  stop_watcher_.data = this;
  ev_io_init(&task_watcher_, OnTaskReadable, task_fd_, EV_READ);
  task_watcher_.data = this;
  ev_timer_init(&reconnect_timer_, OnReconnectTimer, 0.0, reconnect_interval);
  reconnect_timer_.data = this;
  ev_init(&amqp_watcher_, OnAmqpReadable);
  amqp_watcher_.data = this;
  ev_init(&send_timer_, OnSendTimer);
  send_timer_.data = this;
  // Started before the thread runs, so that a stop requested at once is
  // not lost.
  ev_async_start(loop_, &stop_watcher_);
}

MsgPumpThread::~MsgPumpThread() {
  Join();
  ev_loop_destroy(loop_);
}

void MsgPumpThread::RequestStop() { ev_async_send(loop_, &stop_watcher_); }

void MsgPumpThread::ThreadMain() {
  started_ = GetTickCount();
  ev_io_start(loop_, &task_watcher_);
  ev_timer_start(loop_, &reconnect_timer_);
  CheckSendTimeouts();
  ev_run(loop_, 0);
  AwaitAnswers();
  ev_timer_stop(loop_, &reconnect_timer_);
  ev_timer_stop(loop_, &send_timer_);
  pending_sends_.clear();
  // Left sending; the pump's stop marks them failed.
  leftovers_.clear();
  ev_io_stop(loop_, &task_watcher_);
  ev_async_stop(loop_, &stop_watcher_);
  Disconnect();
}

void MsgPumpThread::OnStop(struct ev_loop* loop, ev_async*, int) { ev_break(loop, EVBREAK_ONE); }

void MsgPumpThread::OnTaskReadable(struct ev_loop*, ev_io* watcher, int) {
  auto* self = static_cast<MsgPumpThread*>(watcher->data);
  char wakeups[256];
  while (read(self->task_fd_, wakeups, sizeof(wakeups)) > 0) {
  }
  self->CheckSendTimeouts();
  self->owner_->RunQueuedTasks();
}

void MsgPumpThread::OnSendTimer(struct ev_loop*, ev_timer* watcher, int) {
  static_cast<MsgPumpThread*>(watcher->data)->CheckSendTimeouts();
}

void MsgPumpThread::ArmSendTimer(const std::u16string& message_id, uint64_t number) {
  // Sent again: only the broker's word on this attempt counts now.
  pending_sends_.erase(std::remove_if(pending_sends_.begin(), pending_sends_.end(),
                                      [&message_id](const PendingSend& pending) {
                                        return pending.message_id == message_id;
                                      }),
                       pending_sends_.end());
  pending_sends_.push_back(PendingSend{message_id, GetTickCount(), number});
  CheckSendTimeouts();
}

void MsgPumpThread::OnOwnEcho(const std::u16string& message_id) {
  if (message_id.empty()) return;
  leftovers_.erase(std::remove(leftovers_.begin(), leftovers_.end(), message_id),
                   leftovers_.end());
  for (auto it = pending_sends_.begin(); it != pending_sends_.end(); ++it) {
    if (it->message_id != message_id) continue;
    if (!it->echoed) owner_->AtStep(MsgPump::STEP_SEND_CONFIRMED);
    // A refusal by another queue may still follow on the live connection.
    if (it->number != 0)
      it->echoed = true;
    else
      pending_sends_.erase(it);
    return;
  }
}

void MsgPumpThread::ReleaseHeld(MsgPump::Held held) {
  if (held == MsgPump::HELD_ANSWER) {
    std::vector<Answer> answers;
    answers.swap(held_answers_);
    for (const Answer& answer : answers) TakeAnswer(answer);
  } else {
    std::vector<MsgPumpDelivery> echoes;
    std::vector<uint64_t> tags;
    echoes.swap(held_echoes_);
    tags.swap(held_echo_tags_);
    for (const MsgPumpDelivery& echo : echoes) OnOwnEcho(OwnEchoId(echo));
    if (!HandOver(&echoes, &tags)) {
      ConnectionLost();
      return;
    }
  }
  CheckSendTimeouts();
}

bool MsgPumpThread::AnswersMayWait(DWORD now) const {
  if (!connection_) return false;
  const bool overdue =
      std::any_of(pending_sends_.begin(), pending_sends_.end(), [now](const PendingSend& pending) {
        return pending.WaitsForTime() && now - pending.start >= MsgPump::kSendTimeoutMs;
      });
  return overdue && connection_->HasInput(0);
}

bool MsgPumpThread::AnswersOwed() const {
  return connection_ && std::any_of(pending_sends_.begin(), pending_sends_.end(),
                                    [](const PendingSend& pending) { return pending.number != 0; });
}

void MsgPumpThread::AwaitAnswers() {
  // The broker answers only the connection that published: a refusal not
  // read before it closes is lost for good, and the message's echo, which
  // the owner's own queue took, would make it sent at the next start.
  if (!AnswersOwed()) return;
  const DWORD start = GetTickCount();
  owner_->AtStep(MsgPump::STEP_STOP_AWAITS_ANSWERS);
  for (;;) {
    // Tasks no longer run, so what a test holds is offered again here.
    if (!held_answers_.empty() && !owner_->Holds(MsgPump::HELD_ANSWER)) {
      std::vector<Answer> answers;
      answers.swap(held_answers_);
      for (const Answer& answer : answers) TakeAnswer(answer);
    }
    if (!AnswersOwed()) return;
    const DWORD waited = GetTickCount() - start;
    if (waited >= MsgPump::kStopWaitMs) return;
    // Deliveries ahead of the answers are read and handed over as ever.
    const DWORD look = std::min<DWORD>(MsgPump::kStopWaitMs - waited, kStopPollMs);
    if (connection_->HasInput(static_cast<int>(look))) ReadDeliveries();
  }
}

void MsgPumpThread::CheckSendTimeouts() {
  ev_timer_stop(loop_, &send_timer_);
  const DWORD now = GetTickCount();
  // The thread may have been away (a picture's upload, a namecard call)
  // while the broker answered: what already came is read before a wait is
  // called over, so that only the broker's own delay counts. Reading ends
  // with this check again.
  if (!reading_answers_ && AnswersMayWait(now)) {
    reading_answers_ = true;
    ReadDeliveries();
    reading_answers_ = false;
    return;
  }
  DWORD next_due = MsgPump::kSendTimeoutMs;
  bool clock_waits = false;
  for (size_t i = 0; i < pending_sends_.size();) {
    PendingSend& pending = pending_sends_[i];
    // An echoed one is sent; a timed-out one failed. Either waits only for
    // the broker's answer, which may still refuse it.
    if (!pending.WaitsForTime()) {
      ++i;
      continue;
    }
    // Unsigned differences survive the tick count's wrap-around.
    const DWORD waited = now - pending.start;
    if (waited < MsgPump::kSendTimeoutMs) {
      next_due = std::min<DWORD>(next_due, MsgPump::kSendTimeoutMs - waited);
      clock_waits = true;
      ++i;
      continue;
    }
    pending.timed_out = true;
    const std::u16string message_id = pending.message_id;
    // Without a connection to answer it, only its echo can still come.
    if (pending.number == 0)
      pending_sends_.erase(pending_sends_.begin() + i);
    else
      ++i;
    owner_->OnSendTimeout(message_id);
  }
  // Without a consuming connection the leftovers' echoes cannot come.
  const bool leftovers_wait = !leftovers_.empty() && backlog_ < 0;
  if (leftovers_wait) {
    const DWORD waited = now - started_;
    if (waited >= MsgPump::kSendTimeoutMs)
      FailLeftovers();
    else
      next_due = std::min<DWORD>(next_due, MsgPump::kSendTimeoutMs - waited);
  }
  if (clock_waits || (!leftovers_.empty() && backlog_ < 0)) {
    ev_timer_set(&send_timer_, next_due / 1000.0, 0.0);
    ev_timer_start(loop_, &send_timer_);
  }
}

void MsgPumpThread::SettlePublished(uint64_t number, bool multiple, int32_t state) {
  std::vector<PendingSend> settled;
  for (auto it = pending_sends_.begin(); it != pending_sends_.end();) {
    if (it->number != 0 && (it->number == number || (multiple && it->number < number))) {
      settled.push_back(*it);
      it = pending_sends_.erase(it);
    } else {
      ++it;
    }
  }
  if (!settled.empty()) retried_at_once_ = false;
  for (const PendingSend& pending : settled) {
    if (state == CHAT_STATE_SENT) {
      // Its echo made it sent already.
      if (pending.echoed) continue;
      owner_->AtStep(MsgPump::STEP_SEND_CONFIRMED);
    }
    owner_->Settle(pending.message_id, state);
  }
}

void MsgPumpThread::TakeAnswer(const Answer& answer) {
  const BrokerConnection::Incoming& incoming = answer.incoming;
  if (answer.result == BrokerConnection::READ_CONFIRMED)
    SettlePublished(incoming.tag, incoming.multiple, CHAT_STATE_SENT);
  else if (answer.result == BrokerConnection::READ_REFUSED)
    SettlePublished(incoming.tag, incoming.multiple, CHAT_STATE_REFUSED);
  else
    OnReturned(incoming);
}

void MsgPumpThread::OnReturned(const BrokerConnection::Incoming& returned) {
  std::u16string id;
  MsgPump::ExtractMessageId(returned.body, &id);
  for (auto it = pending_sends_.begin(); it != pending_sends_.end(); ++it) {
    if (!id.empty() && it->message_id == id) {
      LOG(WARNING) << "no queue took a message under " << returned.routing_key;
      pending_sends_.erase(it);
      owner_->Settle(id, CHAT_STATE_REFUSED);
      return;
    }
  }
}

void MsgPumpThread::CountBacklog() {
  if (backlog_ > 0 && --backlog_ == 0) FailLeftovers();
}

void MsgPumpThread::FailLeftovers() {
  std::vector<std::u16string> failed;
  failed.swap(leftovers_);
  for (const std::u16string& id : failed) owner_->Settle(id, CHAT_STATE_FAILED);
}

void MsgPumpThread::OnReconnectTimer(struct ev_loop*, ev_timer* watcher, int) {
  static_cast<MsgPumpThread*>(watcher->data)->Reconnect();
}

void MsgPumpThread::OnAmqpReadable(struct ev_loop*, ev_io* watcher, int) {
  static_cast<MsgPumpThread*>(watcher->data)->ReadDeliveries();
}

void MsgPumpThread::Reconnect() {
  if (connection_) return;
  Profile* profile = Profile::GetInstance();
  LoginService* login = LoginService::GetInstance();
  std::shared_ptr<const OAuthToken> token = login->GetOAuthToken();
  std::string ca_file;
  if (profile->GetBool(kMqTlsSetting)) {
    ca_file = WideToUTF8(profile->GetString(kMqCaFileSetting));
    if (ca_file.empty()) ca_file = kDefaultMqCaFile;
  }
  connection_ = BrokerConnection::Open(WideToUTF8(profile->GetMqHost()), profile->GetMqPort(),
                                       WideToUTF8(Profile::GetMqVirtualHost()), token->token,
                                       token->secret, ca_file);
  if (!connection_) return;
  std::string binding_key = "#." + Int64ToString(login->user_id()) + ".#";
  uint32_t waiting = 0;
  if (!connection_->DeclareBindConsume(WideToUTF8(login->queue_name()), MsgPump::kExchange,
                                       binding_key, &waiting)) {
    // A connection that does not consume would keep the timer from ever
    // trying again; drop it instead.
    LOG(ERROR) << "Failed to declare queue.";
    connection_.reset();
    return;
  }
  backlog_ = waiting;
  if (backlog_ == 0) FailLeftovers();
  CheckSendTimeouts();
  ev_io_set(&amqp_watcher_, connection_->fd(), EV_READ);
  ev_io_start(loop_, &amqp_watcher_);
  // Deliveries that came with the replies are already buffered.
  if (connection_->HasBufferedData()) ReadDeliveries();
}

void MsgPumpThread::ReadDeliveries() {
  // What is read is handed over together, up to a batch: one commit, then
  // its receipts and one acknowledgement.
  std::vector<MsgPumpDelivery> batch;
  std::vector<uint64_t> tags;
  std::chrono::steady_clock::time_point fill_until;
  for (;;) {
    BrokerConnection::Incoming incoming;
    const BrokerConnection::ReadResult result =
        connection_->Read(MsgPump::kMaxBodySize, &incoming);
    switch (result) {
      case BrokerConnection::READ_FAILED:
        // What was read and not acknowledged comes again.
        ConnectionLost();
        return;
      case BrokerConnection::READ_NOTHING:
        break;
      case BrokerConnection::READ_CONFIRMED:
      case BrokerConnection::READ_REFUSED:
      case BrokerConnection::READ_RETURNED: {
        // The store keeps a refusal whether the echo is stored before it or
        // after it.
        Answer answer{result, std::move(incoming)};
        if (owner_->Holds(MsgPump::HELD_ANSWER))
          held_answers_.push_back(std::move(answer));
        else
          TakeAnswer(answer);
        break;
      }
      case BrokerConnection::READ_OVERSIZE:
        LOG(WARNING) << "dropped a delivery larger than " << MsgPump::kMaxBodySize << " bytes";
        if (!HandOver(&batch, &tags) || !connection_->Ack(incoming.tag)) {
          ConnectionLost();
          return;
        }
        CountBacklog();
        break;
      case BrokerConnection::READ_DELIVERY: {
        MsgPumpDelivery delivery;
        delivery.routing_key = std::move(incoming.routing_key);
        delivery.body = std::move(incoming.body);
        delivery.redelivered = incoming.redelivered;
        const std::u16string echo_id = OwnEchoId(delivery);
        if (!echo_id.empty() && owner_->Holds(MsgPump::HELD_ECHO)) {
          held_echoes_.push_back(std::move(delivery));
          held_echo_tags_.push_back(incoming.tag);
          break;
        }
        OnOwnEcho(echo_id);
        if (batch.empty())
          fill_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBatchFillMs);
        batch.push_back(std::move(delivery));
        tags.push_back(incoming.tag);
        break;
      }
    }
    if (batch.size() < BrokerConnection::kPrefetch &&
        (connection_->HasBufferedData() || BatchFills(batch.size(), fill_until))) {
      continue;
    }
    if (!HandOver(&batch, &tags)) {
      ConnectionLost();
      return;
    }
    // The socket would not wake the loop for what the library holds.
    if (!connection_->HasBufferedData()) break;
    // A whole batch came, and the next has begun: the loop runs its tasks
    // and a stop before it comes back for that one. Only what already came
    // is read before sends are failed, and that at once.
    if (!reading_answers_) {
      ev_feed_event(loop_, &amqp_watcher_, EV_READ);
      break;
    }
  }
  // Handing deliveries over takes time too: a long backlog must not hold
  // the time-outs back.
  CheckSendTimeouts();
}

bool MsgPumpThread::BatchFills(size_t in_hand, std::chrono::steady_clock::time_point until) {
  // Only what already came is read before sends are failed.
  if (in_hand == 0 || reading_answers_) return false;
  // Every batch costs a commit with its sync, a trip to the user interface
  // and a push of its receipts. While the queue is known to hold more than
  // the batch in hand, the broker is sending the rest: it is worth a moment.
  int wait_ms = 0;
  if (backlog_ > static_cast<int64_t>(in_hand)) {
    const auto left = until - std::chrono::steady_clock::now();
    wait_ms = static_cast<int>(
        std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
  }
  return connection_->HasInput(wait_ms);
}

bool MsgPumpThread::HandOver(std::vector<MsgPumpDelivery>* batch, std::vector<uint64_t>* tags) {
  if (batch->empty()) return true;
  SendMessageW(owner_->message_hwnd_, kMsgPumpDelivery, reinterpret_cast<WPARAM>(batch),
               reinterpret_cast<LPARAM>(owner_));
  // On the one ordered stream, the broker has the receipts before the
  // acknowledgement: a delivery acknowledged is a delivery confirmed.
  connection_->HoldWrites();
  bool all_done = true;
  for (const MsgPumpDelivery& delivery : *batch) {
    if (!delivery.done) {
      all_done = false;
    } else if (delivery.receipt_peer != 0) {
      owner_->PublishReceiveReceipt(delivery.receipt_peer, delivery.receipt_id);
      owner_->AtStep(MsgPump::STEP_RECEIPT_PUBLISHED);
    }
  }
  bool acked = true;
  // One acknowledgement for the batch, unless it would take in an earlier
  // delivery a test holds back.
  if (all_done && held_echo_tags_.empty()) {
    acked = connection_->Ack(tags->back(), true);
  } else {
    // Unacknowledged, a delivery comes again with the next connection; the
    // broker gives it to nobody else meanwhile, so that one is made at once.
    for (size_t i = 0; i < batch->size() && acked; ++i)
      if ((*batch)[i].done) acked = connection_->Ack((*tags)[i]);
  }
  connection_->SendHeldWrites();
  if (acked) owner_->AtStep(MsgPump::STEP_BATCH_ACKNOWLEDGED);
  if (all_done) {
    retried_at_once_ = false;
    for (size_t i = 0; i < batch->size(); ++i) CountBacklog();
  }
  batch->clear();
  tags->clear();
  return all_done && acked;
}

// static
std::u16string MsgPumpThread::OwnEchoId(const MsgPumpDelivery& delivery) {
  // Only the owner can publish under a key that starts with the owner's
  // uid, so nobody else can end the wait of a message still on its way.
  const std::string own = Int64ToString(LoginService::GetInstance()->user_id()) + ".";
  std::u16string id;
  if (delivery.routing_key.compare(0, own.size(), own) == 0)
    MsgPump::ExtractMessageId(delivery.body, &id);
  return id;
}

void MsgPumpThread::ConnectionLost() {
  Disconnect();
  // The broker is most likely still there, holding the confirmations and
  // echoes of what waits: connect again at once, then on the timer. Only
  // once until a connection has done some work, so that one that fails
  // right away is not made again and again.
  if (retried_at_once_) return;
  retried_at_once_ = true;
  ev_timer_stop(loop_, &reconnect_timer_);
  ev_timer_set(&reconnect_timer_, 0.0, reconnect_interval_);
  ev_timer_start(loop_, &reconnect_timer_);
}

void MsgPumpThread::Disconnect() {
  ev_io_stop(loop_, &amqp_watcher_);
  connection_.reset();
  held_echoes_.clear();
  held_echo_tags_.clear();
  held_answers_.clear();
  // Answers of that connection will never come: what was echoed is sent
  // and what timed out failed; what waits for one now waits for its echo or
  // its time.
  pending_sends_.erase(std::remove_if(pending_sends_.begin(), pending_sends_.end(),
                                      [](const PendingSend& pending) {
                                        return !pending.WaitsForTime();
                                      }),
                       pending_sends_.end());
  for (PendingSend& pending : pending_sends_) pending.number = 0;
  backlog_ = -1;
  CheckSendTimeouts();
}
