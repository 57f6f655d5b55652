// BrokerConnection: one logged-in AMQP 0-9-1 connection (rabbitmq-c) with
// channel 1 open, as the messaging pump uses it: consume one queue with
// acknowledgements, read deliveries, publish, acknowledge.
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
    // `routing_key`, `body` and `tag` hold a delivery.
    READ_DELIVERY,
    // A delivery was too big: its body was read past; `tag` holds it.
    READ_OVERSIZE,
    // Something that needs no answer (a heartbeat, a stray reply).
    READ_NOTHING,
    // The connection is broken or was closed by the broker.
    READ_FAILED,
  };

  ~BrokerConnection();
  BrokerConnection(const BrokerConnection&) = delete;
  BrokerConnection& operator=(const BrokerConnection&) = delete;

  // Connects to `host`:`port`, logs in on `vhost` with SASL PLAIN
  // (`user`, `password`) and opens channel 1. With a `tls_ca_file` the
  // connection is TLS, and the broker's certificate must chain to that CA
  // bundle and name `host`. Null on any failure.
  static std::unique_ptr<BrokerConnection> Open(const std::string& host, int port,
                                                const std::string& vhost,
                                                const std::string& user,
                                                const std::string& password,
                                                const std::string& tls_ca_file);

  // Declares `queue` (not durable, not exclusive, not auto-deleted), binds
  // it to `exchange` with `binding_key` and consumes it with
  // acknowledgements and a small prefetch. False when any step is refused.
  bool DeclareBindConsume(const std::string& queue, const std::string& exchange,
                          const std::string& binding_key);

  // Content type "text/plain", delivery mode 2. False on a library error.
  bool Publish(const std::string& exchange, const std::string& routing_key,
               const std::string& body);

  // Reads the next delivery, waiting at most a few seconds for each frame.
  // Bodies above `max_body` bytes are drained and reported as READ_OVERSIZE.
  ReadResult ReadDelivery(size_t max_body, std::string* routing_key, std::string* body,
                          uint64_t* tag);
  bool Ack(uint64_t tag);

  // True when frames are already buffered in the library, so the socket
  // may not turn readable for them.
  bool HasBufferedData() const;
  int fd() const;

 private:
  explicit BrokerConnection(amqp_connection_state_t_* connection);

  bool WaitFrame(struct amqp_frame_t_* frame);
  ReadResult Broken();

  amqp_connection_state_t_* connection_;
  // Cleared once the connection failed: then it is dropped without the
  // closing handshake, which could only wait for its time-out.
  bool healthy_ = true;
};

#endif  // WUZO_MSG_BROKER_CONNECTION_H_
