// MsgPumpThread: the messaging pump's thread. A libev loop watches the
// broker connection, the pump's task channel and a stop signal, and a
// repeating timer connects again whenever there is no connection. It also
// keeps the published messages that wait for their echo: their times run
// on the platform's tick count (so a virtual clock drives them too) and are
// checked when the earliest is due and whenever a task wakes the loop.
//
// Owned by MsgPump and made, started, stopped and deleted on the UI
// thread; everything else runs on the thread itself.
#ifndef WUZO_MSG_MSG_PUMP_THREAD_H_
#define WUZO_MSG_MSG_PUMP_THREAD_H_

#include <ev.h>

#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"

class BrokerConnection;
class MsgPump;
struct MsgPumpDelivery;

class MsgPumpThread : public base::Thread {
 public:
  // `reconnect_interval`: seconds between connection attempts.
  MsgPumpThread(MsgPump* owner, int task_fd, double reconnect_interval);
  // REQUIRES: the thread was joined (or never started).
  ~MsgPumpThread() override;

  // Any thread: asks the loop to end; the thread then ends on its own.
  void RequestStop();

  // Pump thread: the live connection, or null.
  BrokerConnection* connection() { return connection_.get(); }

  // Pump thread: `message_id` waits MsgPump::kSendTimeoutMs for its echo.
  void ArmSendTimer(const std::u16string& message_id);
  // Pump thread: the echo of `message_id` came; the first wait for it ends.
  void CancelSendTimer(const std::u16string& message_id);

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
  };

  // Fails every send whose time is up, then sets the timer for the next.
  void CheckSendTimeouts();
  // Ends the wait of the owner's message that `delivery` brings back.
  void CancelEchoedSend(const MsgPumpDelivery& delivery);

  // Connects, logs in and starts consuming when there is no connection.
  void Reconnect();
  // Reads and hands over every delivery that is ready.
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
  std::unique_ptr<BrokerConnection> connection_;
};

#endif  // WUZO_MSG_MSG_PUMP_THREAD_H_
