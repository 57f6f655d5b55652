// BrokerConnection: one logged-in AMQP 0-9-1 connection (rabbitmq-c) with
// channel 1 open in confirm mode, as the messaging pump uses it: consume
// one durable queue with acknowledgements, read deliveries and the broker's
// confirmations of what was published, publish, acknowledge.
//
// Blocking calls, bounded by time-outs; used by one thread (the pump's).
// Destruction closes the connection. The token secret is only handed to
// the library's log-in and never logged.
#ifndef WUZO_MSG_BROKER_CONNECTION_H_
#define WUZO_MSG_BROKER_CONNECTION_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct amqp_connection_state_t_;

class BrokerConnection {
 public:
  enum ReadResult {
    // A delivery: `routing_key`, `body`, `tag` (its delivery tag) and
    // `redelivered`.
    READ_DELIVERY,
    // A delivery too big to take: its body was read past; `tag` holds it.
    READ_OVERSIZE,
    // The broker took the publish numbered `tag` (and, with `multiple`,
    // every earlier one).
    READ_CONFIRMED,
    // The broker refused the publish numbered `tag` (with `multiple`, every
    // earlier one too).
    READ_REFUSED,
    // A mandatory publish no queue took came back: `routing_key`, `body`.
    READ_RETURNED,
    // Something that needs no answer (a heartbeat, a stray reply).
    READ_NOTHING,
    // The connection is broken or was closed by the broker.
    READ_FAILED,
  };

  // What one read brought.
  struct Incoming {
    std::string routing_key;
    std::string body;
    uint64_t tag = 0;
    bool redelivered = false;
    bool multiple = false;
  };

  ~BrokerConnection();
  BrokerConnection(const BrokerConnection&) = delete;
  BrokerConnection& operator=(const BrokerConnection&) = delete;

  // Connects to `host`:`port`, logs in on `vhost` with SASL PLAIN
  // (`user`, `password`), opens channel 1 and puts it in confirm mode. With
  // a `tls_ca_file` the connection is TLS, and the broker's certificate must
  // chain to that CA bundle and name `host`. Null on any failure.
  static std::unique_ptr<BrokerConnection> Open(const std::string& host, int port,
                                                const std::string& vhost,
                                                const std::string& user,
                                                const std::string& password,
                                                const std::string& tls_ca_file);

  // Declares `queue` durable (not exclusive, not auto-deleted), as the
  // service makes it at registration; a queue that exists with other
  // attributes is used as it is (logged). Binds it to `exchange` with
  // `binding_key` and consumes it with acknowledgements and a small
  // prefetch. `waiting`, when given, gets the number of messages the queue
  // held. False when any step is refused.
  bool DeclareBindConsume(const std::string& queue, const std::string& exchange,
                          const std::string& binding_key, uint32_t* waiting = nullptr);

  // Content type "text/plain", delivery mode 2. A `mandatory` publish that
  // no queue takes comes back (READ_RETURNED). Returns the publish's number
  // on this connection, which its confirmation carries; 0 on a library
  // error.
  uint64_t Publish(const std::string& exchange, const std::string& routing_key,
                   const std::string& body, bool mandatory = false);

  // Reads what comes next, waiting at most a few seconds for each frame.
  // Bodies above `max_body` bytes are drained and reported as READ_OVERSIZE.
  ReadResult Read(size_t max_body, Incoming* incoming);
  // Acknowledges the delivery `tag`, and with `multiple` every earlier one.
  bool Ack(uint64_t tag, bool multiple = false);
  // Between HoldWrites and SendHeldWrites what is published and
  // acknowledged waits in the socket, and then leaves in as few packets as
  // it fills: a batch's receipts and its acknowledgement cross the network
  // stack once, not once a frame. The order of the frames is kept.
  void HoldWrites();
  void SendHeldWrites();
  // Deliveries the broker sends ahead of their acknowledgement, and so the
  // most the pump stores and acknowledges in one go.
  static constexpr uint16_t kPrefetch = 128;

  // True when frames are already buffered in the library, so the socket
  // may not turn readable for them.
  bool HasBufferedData() const;
  // True when a read would find something, frames buffered in the library
  // or bytes in the socket, at once or within `wait_ms` milliseconds.
  bool HasInput(int wait_ms) const;
  int fd() const;

 private:
  explicit BrokerConnection(amqp_connection_state_t_* connection);

  // Opens channel 1 in confirm mode; numbering starts again.
  bool OpenChannel();
  // Answers the broker's close of channel 1 and opens it again.
  bool ReopenChannel();
  bool WaitFrame(struct amqp_frame_t_* frame);
  // Reads the header and body frames after a deliver or return method into
  // `body`, or past them when the body is above `max_body` bytes (`kept`
  // false). False when the connection broke.
  bool ReadContent(size_t max_body, std::string* body, bool* kept);
  ReadResult Broken();
  // Sets the socket's TCP_CORK to `on`.
  void SetCork(int on);

  amqp_connection_state_t_* connection_;
  // Cleared once the connection failed: then it is dropped without the
  // closing handshake, which could only wait for its time-out.
  bool healthy_ = true;
  // The number the next publish gets.
  uint64_t next_publish_ = 1;
};

#endif  // WUZO_MSG_BROKER_CONNECTION_H_
