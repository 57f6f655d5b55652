// MsgPumpThread: the messaging pump's thread. A libev loop watches the
// broker connection, the pump's task channel and a stop signal, and a
// repeating timer connects again whenever there is no connection.
//
// It also keeps the owner's published messages until the broker settles
// them, by the rules in msg_pump.h. Their times run on the platform's tick
// count (so a virtual clock drives them too) and are checked when the
// earliest is due, whenever a task wakes the loop and after each batch of
// reads. Messages an earlier run left sending fail when no consuming
// connection came within the time-out, too. Once its loop is asked to end,
// the thread reads on for the answers still owed to what it published,
// at most MsgPump::kStopWaitMs by the tick count, before it disconnects.
//
// Owned by MsgPump and made, started, stopped and deleted on the UI
// thread; everything else runs on the thread itself.
#ifndef WUZO_MSG_MSG_PUMP_THREAD_H_
#define WUZO_MSG_MSG_PUMP_THREAD_H_

#include <ev.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "msg/broker_connection.h"
#include "msg/msg_pump.h"
#include "platform/win_types.h"

class MsgPumpThread : public base::Thread {
 public:
  // `reconnect_interval`: seconds between connection attempts. `leftovers`:
  // the ids of the owner's messages an earlier run left sending.
  MsgPumpThread(MsgPump* owner, int task_fd, double reconnect_interval,
                std::vector<std::u16string> leftovers);
  // REQUIRES: the thread was joined (or never started).
  ~MsgPumpThread() override;

  // Any thread: asks the loop to end; the thread then ends on its own.
  void RequestStop();

  // Pump thread: the live connection, or null.
  BrokerConnection* connection() { return connection_.get(); }

  // Pump thread: `message_id` was published as `number` on the live
  // connection (0: it was not published) and waits MsgPump::kSendTimeoutMs
  // for the broker's confirmation.
  void ArmSendTimer(const std::u16string& message_id, uint64_t number);
  // Pump thread: the echo of the owner's `message_id` came: its wait ends
  // (the store makes it sent, unless the broker refused it); a refusal that
  // still comes on the live connection makes it refused.
  void OnOwnEcho(const std::u16string& message_id);
  // Pump thread: takes what MsgPump::SetHoldHookForTesting held back of
  // `held`.
  void ReleaseHeld(MsgPump::Held held);

 protected:
  void ThreadMain() override;

 private:
  static void OnStop(struct ev_loop* loop, ev_async* watcher, int events);
  static void OnTaskReadable(struct ev_loop* loop, ev_io* watcher, int events);
  static void OnReconnectTimer(struct ev_loop* loop, ev_timer* watcher, int events);
  static void OnAmqpReadable(struct ev_loop* loop, ev_io* watcher, int events);
  static void OnSendTimer(struct ev_loop* loop, ev_timer* watcher, int events);

  // How long a batch waits at most for the rest of a draining backlog.
  static constexpr int kBatchFillMs = 3;
  // How long a stop's wait for answers looks at the socket at a time
  // before it checks its time again.
  static constexpr DWORD kStopPollMs = 20;

  struct PendingSend {
    std::u16string message_id;
    // Tick count at publishing.
    DWORD start;
    // Its number on the live connection; 0 when the broker's answer cannot
    // come (not published, or the connection went).
    uint64_t number;
    // Its echo came (it is sent) before the broker's answer.
    bool echoed = false;
    // Its time ran out (it failed) before the broker's answer.
    bool timed_out = false;
    // Neither its echo nor its time settled it yet: it fails when its time
    // runs out.
    bool WaitsForTime() const { return !echoed && !timed_out; }
  };
  // The broker's answer to a publish, as read.
  struct Answer {
    BrokerConnection::ReadResult result;
    BrokerConnection::Incoming incoming;
  };

  // Fails every send whose time is up, then sets the timer for the next.
  void CheckSendTimeouts();
  // True when the live connection still owes an answer to a publish.
  bool AnswersOwed() const;
  // The loop was asked to end: reads what comes until no answer is owed,
  // or for MsgPump::kStopWaitMs at most.
  void AwaitAnswers();
  // True when a send's time is up and the live connection holds input,
  // which may be its confirmation or its echo.
  bool AnswersMayWait(DWORD now) const;
  // A confirmation, refusal or return.
  void TakeAnswer(const Answer& answer);
  // The broker confirmed (`state` sent) or refused the publish `number`,
  // and with `multiple` every earlier one.
  void SettlePublished(uint64_t number, bool multiple, int32_t state);
  // A mandatory publish came back: no queue took it.
  void OnReturned(const BrokerConnection::Incoming& returned);
  // The id of the owner's message a delivery brings back; empty when it is
  // no echo.
  static std::u16string OwnEchoId(const MsgPumpDelivery& delivery);
  // One delivery of the queue's backlog was read; at its end the leftovers
  // whose echo did not come fail.
  void CountBacklog();
  void FailLeftovers();
  // Whether the batch being read, with `in_hand` deliveries, gets more:
  // what came in meanwhile, and while the queue's backlog drains what comes
  // until `until` (kBatchFillMs after its first delivery).
  bool BatchFills(size_t in_hand, std::chrono::steady_clock::time_point until);
  // Hands the deliveries read (tagged `tags`) to the UI thread, then
  // publishes the receipts they owe and acknowledges them, and empties both.
  // False when the connection is to be dropped.
  bool HandOver(std::vector<MsgPumpDelivery>* batch, std::vector<uint64_t>* tags);

  // Connects, logs in and starts consuming when there is no connection.
  void Reconnect();
  // Reads and handles everything that is ready.
  void ReadDeliveries();
  // Drops the connection; the timer makes a new one.
  void Disconnect();
  // The connection broke or is given up: drops it and connects again at
  // once.
  void ConnectionLost();

  MsgPump* const owner_;
  const int task_fd_;
  const double reconnect_interval_;
  struct ev_loop* loop_;
  ev_async stop_watcher_;
  ev_io task_watcher_;
  ev_timer reconnect_timer_;
  ev_io amqp_watcher_;
  ev_timer send_timer_;
  std::vector<PendingSend> pending_sends_;
  std::vector<std::u16string> leftovers_;
  // What a test holds back (MsgPump::SetHoldHookForTesting), of the live
  // connection: echoes with their delivery tags, and answers.
  std::vector<MsgPumpDelivery> held_echoes_;
  std::vector<uint64_t> held_echo_tags_;
  std::vector<Answer> held_answers_;
  // Tick count when the thread started: the leftovers' time-out runs from
  // there while no connection consumes.
  DWORD started_ = 0;
  // Deliveries still to read of those the queue held when consuming began;
  // -1 while not consuming.
  int64_t backlog_ = -1;
  std::unique_ptr<BrokerConnection> connection_;
  // Set while CheckSendTimeouts reads what came before failing sends.
  bool reading_answers_ = false;
  // A lost connection was made again at once, and no connection has
  // acknowledged a delivery or had a publish settled since.
  bool retried_at_once_ = false;
};

#endif  // WUZO_MSG_MSG_PUMP_THREAD_H_
