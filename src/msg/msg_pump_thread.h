// MsgPumpThread: the messaging pump's thread. A libev loop watches the
// broker connection, the pump's task channel and a stop signal, and a
// repeating timer connects again whenever there is no connection.
//
// It also keeps the owner's published messages until the broker settles
// them: a confirmation (or the message's echo) makes one sent, a refusal or
// a return makes it failed, and one still unconfirmed after
// MsgPump::kSendTimeoutMs fails then. Their times run on the platform's tick
// count (so a virtual clock drives them too) and are checked when the
// earliest is due, whenever a task wakes the loop and after each batch of
// reads. Messages an earlier run left sending are settled too: sent when
// their echo comes, failed once the deliveries the queue held when
// consuming began have all been read without it (or when no consuming
// connection came within the time-out).
//
// Owned by MsgPump and made, started, stopped and deleted on the UI
// thread; everything else runs on the thread itself.
#ifndef WUZO_MSG_MSG_PUMP_THREAD_H_
#define WUZO_MSG_MSG_PUMP_THREAD_H_

#include <ev.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "msg/broker_connection.h"
#include "platform/win_types.h"

class MsgPump;
struct MsgPumpDelivery;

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
  // Pump thread: the echo of `message_id` came; its wait ends. True when
  // it was waiting for its confirmation.
  bool CancelSendTimer(const std::u16string& message_id);

 protected:
  void ThreadMain() override;

 private:
  static void OnStop(struct ev_loop* loop, ev_async* watcher, int events);
  static void OnTaskReadable(struct ev_loop* loop, ev_io* watcher, int events);
  static void OnReconnectTimer(struct ev_loop* loop, ev_timer* watcher, int events);
  static void OnAmqpReadable(struct ev_loop* loop, ev_io* watcher, int events);
  static void OnSendTimer(struct ev_loop* loop, ev_timer* watcher, int events);

  struct PendingSend {
    std::u16string message_id;
    // Tick count at publishing.
    DWORD start;
    // Its number on the live connection; 0 when its confirmation cannot
    // come (not published, or the connection went).
    uint64_t number;
  };

  // Fails every send whose time is up, then sets the timer for the next.
  void CheckSendTimeouts();
  // True when a send's time is up and the live connection holds input,
  // which may be its confirmation or its echo.
  bool AnswersMayWait(DWORD now) const;
  // The broker confirmed (`state` sent) or refused (failed) the publish
  // `number`, and with `multiple` every earlier one.
  void SettlePublished(uint64_t number, bool multiple, int32_t state);
  // A mandatory publish came back: no queue took it.
  void OnReturned(const BrokerConnection::Incoming& returned);
  // Ends the wait of the owner's message that `delivery` brings back.
  void CancelEchoedSend(const MsgPumpDelivery& delivery);
  // One delivery of the queue's backlog was read; at its end the leftovers
  // whose echo did not come fail.
  void CountBacklog();
  void FailLeftovers();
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

  MsgPump* const owner_;
  const int task_fd_;
  struct ev_loop* loop_;
  ev_async stop_watcher_;
  ev_io task_watcher_;
  ev_timer reconnect_timer_;
  ev_io amqp_watcher_;
  ev_timer send_timer_;
  std::vector<PendingSend> pending_sends_;
  std::vector<std::u16string> leftovers_;
  // Tick count when the thread started: the leftovers' time-out runs from
  // there while no connection consumes.
  DWORD started_ = 0;
  // Deliveries still to read of those the queue held when consuming began;
  // -1 while not consuming.
  int64_t backlog_ = -1;
  std::unique_ptr<BrokerConnection> connection_;
  // Set while CheckSendTimeouts reads what came before failing sends.
  bool reading_answers_ = false;
};

#endif  // WUZO_MSG_MSG_PUMP_THREAD_H_
