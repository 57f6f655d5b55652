/*
 * Wraps one rabbitmq-c connection state. Open builds the socket (plain TCP, or TLS with peer and
 * hostname checks), logs in and opens channel 1 in confirm mode. DeclareBindConsume then sets up
 * the consumer, and Read takes one method frame at a time, with ReadContent pulling the content
 * frames that follow it. Every call works on channel 1 and shares connection_, healthy_ and
 * next_publish_. A library failure in Publish, Ack, Read or ReopenChannel clears healthy_, so the
 * destructor skips the closing handshake and only destroys the state.
 */
#include "msg/broker_connection.h"

#include <amqp.h>
#include <amqp_ssl_socket.h>
#include <amqp_tcp_socket.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "base/logging.h"

namespace {

// Long enough for a loaded broker, short enough that a stop or a dead
// peer never holds the pump thread for long.
constexpr int kTimeoutSeconds = 10;
// This is the frame size asked for at log-in; a body larger than one frame arrives split over
// several body frames, which ReadContent joins.
constexpr int kFrameMax = 131072;

bool IsNormal(amqp_rpc_reply_t reply) { return reply.reply_type == AMQP_RESPONSE_NORMAL; }

// AMQP byte strings carry no terminating null, so exactly bytes.len bytes are copied.
std::string Text(amqp_bytes_t bytes) {
  return std::string(static_cast<const char*>(bytes.bytes), bytes.len);
}

}  // namespace

BrokerConnection::BrokerConnection(amqp_connection_state_t_* connection)
    : connection_(connection) {}

// The state is destroyed whether or not the polite close ran.
BrokerConnection::~BrokerConnection() {
  if (healthy_) {
    amqp_channel_close(connection_, 1, AMQP_REPLY_SUCCESS);
    amqp_connection_close(connection_, AMQP_REPLY_SUCCESS);
  }
  amqp_destroy_connection(connection_);
}

std::unique_ptr<BrokerConnection> BrokerConnection::Open(const std::string& host, int port,
                                                         const std::string& vhost,
                                                         const std::string& user,
                                                         const std::string& password,
                                                         const std::string& tls_ca_file) {
  amqp_connection_state_t connection = amqp_new_connection();
  if (!connection) return nullptr;
  // Owns the connection from here on.
  std::unique_ptr<BrokerConnection> result(new BrokerConnection(connection));
  // This stays false until the log-in succeeds, so every early return destroys the state without
  // trying a close on a connection that never logged in.
  result->healthy_ = false;
  // The same 10-second bound serves for the connect, the handshake and each RPC reply.
  struct timeval timeout = {kTimeoutSeconds, 0};
  amqp_socket_t* socket = nullptr;
  if (tls_ca_file.empty()) {
    socket = amqp_tcp_socket_new(connection);
  } else {
    socket = amqp_ssl_socket_new(connection);
    // A CA file that cannot be loaded ends Open here; a null socket falls through to the check
    // below.
    if (socket && amqp_ssl_socket_set_cacert(socket, tls_ca_file.c_str()) != AMQP_STATUS_OK) {
      LOG(WARNING) << "cannot read the broker's CA file " << tls_ca_file;
      return nullptr;
    }
    if (socket) {
      amqp_ssl_socket_set_verify_peer(socket, 1);
      amqp_ssl_socket_set_verify_hostname(socket, 1);
    }
  }
  if (!socket || amqp_socket_open_noblock(socket, host.c_str(), port, &timeout) != AMQP_STATUS_OK) {
    LOG(WARNING) << "cannot reach the message broker at " << host << ":" << port;
    return nullptr;
  }
  // With heartbeats off, keepalive is what notices a half-open connection.
  int on = 1;
  setsockopt(amqp_socket_get_sockfd(socket), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  amqp_set_handshake_timeout(connection, &timeout);
  amqp_set_rpc_timeout(connection, &timeout);
  // channel_max 0 asks for no channel limit, and heartbeat 0 turns heartbeats off.
  if (!IsNormal(amqp_login(connection, vhost.c_str(), 0, kFrameMax, 0, AMQP_SASL_METHOD_PLAIN,
                           user.c_str(), password.c_str()))) {
    LOG(WARNING) << "the message broker refused the log-in";
    return nullptr;
  }
  // The connection is marked healthy before the channel opens; on a refusal the connection is
  // closed by hand and the flag cleared, so the destructor does not close it a second time.
  result->healthy_ = true;
  if (!result->OpenChannel()) {
    LOG(WARNING) << "the message broker refused channel 1";
    amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
    result->healthy_ = false;
    return nullptr;
  }
  return result;
}

bool BrokerConnection::OpenChannel() {
  amqp_channel_open(connection_, 1);
  if (!IsNormal(amqp_get_rpc_reply(connection_))) return false;
  // Confirms tell what the broker has taken; nothing else says "sent".
  amqp_confirm_select(connection_, 1);
  if (!IsNormal(amqp_get_rpc_reply(connection_))) return false;
  // The broker numbers confirms from 1 on each freshly confirm-selected channel, so the local
  // counter restarts with it; a mismatch would tie confirmations to the wrong publishes.
  next_publish_ = 1;
  return true;
}

// After a channel close from the broker, the close-ok must be sent before channel 1 can be opened
// again; reopening also restores confirm mode.
bool BrokerConnection::ReopenChannel() {
  amqp_channel_close_ok_t close_ok{};
  if (amqp_send_method(connection_, 1, AMQP_CHANNEL_CLOSE_OK_METHOD, &close_ok) !=
      AMQP_STATUS_OK) {
    healthy_ = false;
    return false;
  }
  return OpenChannel();
}

bool BrokerConnection::DeclareBindConsume(const std::string& queue, const std::string& exchange,
                                          const std::string& binding_key, uint32_t* waiting) {
  amqp_bytes_t queue_name = amqp_cstring_bytes(queue.c_str());
  // Durable, as the service makes it: what the broker took outlives a
  // restart of the broker.
  amqp_queue_declare_ok_t* declared =
      amqp_queue_declare(connection_, 1, queue_name, 0, 1, 0, 0, amqp_empty_table);
  // The declare above asks for passive 0, durable 1, exclusive 0 and auto-delete 0.
  amqp_rpc_reply_t reply = amqp_get_rpc_reply(connection_);
  if (!IsNormal(reply)) {
    // Only a channel close with PRECONDITION_FAILED, the broker's answer to mismatched attributes,
    // is recovered from; every other failure ends the setup.
    if (reply.reply_type != AMQP_RESPONSE_SERVER_EXCEPTION ||
        reply.reply.id != AMQP_CHANNEL_CLOSE_METHOD ||
        static_cast<amqp_channel_close_t*>(reply.reply.decoded)->reply_code !=
            AMQP_PRECONDITION_FAILED) {
      return false;
    }
    // Made earlier with other attributes: its messages are the owner's,
    // so it is used as it is rather than refused.
    LOG(WARNING) << "queue " << queue << " exists with other attributes ("
                 << Text(static_cast<amqp_channel_close_t*>(reply.reply.decoded)->reply_text)
                 << "); using it as it is";
    if (!ReopenChannel()) return false;
    // The retry is passive: it only checks that the queue exists and returns its message count,
    // whatever its attributes.
    declared = amqp_queue_declare(connection_, 1, queue_name, 1, 0, 0, 0, amqp_empty_table);
    if (!IsNormal(amqp_get_rpc_reply(connection_))) return false;
  }
  // A null declare-ok leaves the count at 0.
  if (waiting) *waiting = declared ? declared->message_count : 0;
  amqp_queue_bind(connection_, 1, queue_name, amqp_cstring_bytes(exchange.c_str()),
                  amqp_cstring_bytes(binding_key.c_str()), amqp_empty_table);
  if (!IsNormal(amqp_get_rpc_reply(connection_))) return false;
  // The arguments are prefetch size 0 (no byte limit), prefetch count kPrefetch, and global 0 (the
  // limit applies per consumer).
  amqp_basic_qos(connection_, 1, 0, kPrefetch, 0);
  if (!IsNormal(amqp_get_rpc_reply(connection_))) return false;
  // The consumer tag is left to the server; no-local 0, no-ack 0 (so each delivery needs an Ack),
  // exclusive 0.
  amqp_basic_consume(connection_, 1, queue_name, amqp_empty_bytes, 0, 0, 0, amqp_empty_table);
  return IsNormal(amqp_get_rpc_reply(connection_));
}

uint64_t BrokerConnection::Publish(const std::string& exchange, const std::string& routing_key,
                                   const std::string& body, bool mandatory) {
  amqp_basic_properties_t properties{};
  // Only these two fields are flagged, so the other zeroed properties are not sent; delivery mode
  // 2 marks the message persistent.
  properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
  properties.content_type = amqp_cstring_bytes("text/plain");
  properties.delivery_mode = 2;
  amqp_bytes_t payload = {body.size(), const_cast<char*>(body.data())};
  int status = amqp_basic_publish(connection_, 1, amqp_cstring_bytes(exchange.c_str()),
                                  amqp_cstring_bytes(routing_key.c_str()), mandatory ? 1 : 0, 0,
                                  &properties, payload);
  if (status != AMQP_STATUS_OK) {
    LOG(WARNING) << "publishing failed: " << amqp_error_string2(status);
    healthy_ = false;
    return 0;
  }
  // This is a post-increment: the first publish after OpenChannel returns 1 and the next returns
  // 2, matching the tags of the broker's confirms. The count never reaches 0, which leaves 0 free
  // to mean failure.
  return next_publish_++;
}

// Each frame gets a fresh 10-second bound, so a message of three frames may take up to 30 seconds.
bool BrokerConnection::WaitFrame(amqp_frame_t* frame) {
  struct timeval timeout = {kTimeoutSeconds, 0};
  return amqp_simple_wait_frame_noblock(connection_, frame, &timeout) == AMQP_STATUS_OK;
}

BrokerConnection::ReadResult BrokerConnection::Broken() {
  healthy_ = false;
  return READ_FAILED;
}

BrokerConnection::ReadResult BrokerConnection::Read(size_t max_body, Incoming* incoming) {
  // This lets the library free memory held for earlier frames; Incoming keeps only string copies,
  // so nothing in it points into that memory.
  amqp_maybe_release_buffers(connection_);
  amqp_frame_t frame;
  if (!WaitFrame(&frame)) return Broken();
  // A heartbeat is answered on channel 0 even though none were asked for at log-in.
  if (frame.frame_type == AMQP_FRAME_HEARTBEAT) {
    amqp_frame_t beat{};
    beat.frame_type = AMQP_FRAME_HEARTBEAT;
    beat.channel = 0;
    return amqp_send_frame(connection_, &beat) == AMQP_STATUS_OK ? READ_NOTHING : Broken();
  }
  // A header or body frame without its method means the stream is out of step.
  if (frame.frame_type != AMQP_FRAME_METHOD) return Broken();
  void* method = frame.payload.method.decoded;
  switch (frame.payload.method.id) {
    case AMQP_BASIC_DELIVER_METHOD: {
      auto* deliver = static_cast<amqp_basic_deliver_t*>(method);
      incoming->tag = deliver->delivery_tag;
      incoming->redelivered = deliver->redelivered != 0;
      incoming->routing_key = Text(deliver->routing_key);
      bool kept = false;
      // An oversize delivery still carries its tag, so the caller can acknowledge it.
      if (!ReadContent(max_body, &incoming->body, &kept)) return Broken();
      return kept ? READ_DELIVERY : READ_OVERSIZE;
    }
    case AMQP_BASIC_ACK_METHOD: {
      auto* ack = static_cast<amqp_basic_ack_t*>(method);
      incoming->tag = ack->delivery_tag;
      incoming->multiple = ack->multiple != 0;
      return READ_CONFIRMED;
    }
    case AMQP_BASIC_NACK_METHOD: {
      auto* nack = static_cast<amqp_basic_nack_t*>(method);
      incoming->tag = nack->delivery_tag;
      incoming->multiple = nack->multiple != 0;
      return READ_REFUSED;
    }
    // A return fills routing_key and body but not tag; a returned body above max_body comes back
    // empty, with the result still READ_RETURNED.
    case AMQP_BASIC_RETURN_METHOD: {
      auto* returned = static_cast<amqp_basic_return_t*>(method);
      incoming->routing_key = Text(returned->routing_key);
      bool kept = false;
      return ReadContent(max_body, &incoming->body, &kept) ? READ_RETURNED : Broken();
    }
    case AMQP_CHANNEL_CLOSE_METHOD: {
      auto* close = static_cast<amqp_channel_close_t*>(method);
      LOG(WARNING) << "the message broker closed the channel: " << close->reply_code << " "
                   << Text(close->reply_text);
      return Broken();
    }
    case AMQP_CONNECTION_CLOSE_METHOD: {
      auto* close = static_cast<amqp_connection_close_t*>(method);
      LOG(WARNING) << "the message broker closed the connection: " << close->reply_code << " "
                   << Text(close->reply_text);
      return Broken();
    }
    // Every other method is logged and ends in READ_FAILED.
    default:
      LOG(WARNING) << "unexpected method from the message broker: "
                   << amqp_method_name(frame.payload.method.id);
      return Broken();
  }
}

bool BrokerConnection::ReadContent(size_t max_body, std::string* body, bool* kept) {
  amqp_frame_t frame;
  if (!WaitFrame(&frame) || frame.frame_type != AMQP_FRAME_HEADER) return false;
  uint64_t size = frame.payload.properties.body_size;
  // With max_body 1024, a 1024-byte body is kept and a 1025-byte body is read past.
  const bool keep = size <= max_body;
  body->clear();
  if (keep) body->reserve(size);
  uint64_t received = 0;
  // A body of size 0 has no body frames, so the loop is skipped and an empty body is returned.
  while (received < size) {
    if (!WaitFrame(&frame) || frame.frame_type != AMQP_FRAME_BODY) return false;
    size_t length = frame.payload.body_fragment.len;
    // A fragment longer than what remains would let received pass size, so the stream is rejected
    // as malformed.
    if (length > size - received) return false;
    if (keep) body->append(static_cast<const char*>(frame.payload.body_fragment.bytes), length);
    received += length;
    // The fragment is copied (or skipped): an over-size body never piles up.
    amqp_maybe_release_buffers(connection_);
  }
  *kept = keep;
  return true;
}

// Only the send is checked, because the broker sends no reply to an ack.
bool BrokerConnection::Ack(uint64_t tag, bool multiple) {
  if (amqp_basic_ack(connection_, 1, tag, multiple ? 1 : 0) == AMQP_STATUS_OK) return true;
  healthy_ = false;
  return false;
}

void BrokerConnection::HoldWrites() { SetCork(1); }

void BrokerConnection::SendHeldWrites() { SetCork(0); }

void BrokerConnection::SetCork(int on) {
  // Only a cost: without it every frame goes on its own.
  setsockopt(fd(), IPPROTO_TCP, TCP_CORK, &on, sizeof(on));
}

// amqp_frames_enqueued covers decoded frames, and amqp_data_in_buffer covers bytes that were read
// but not yet decoded.
bool BrokerConnection::HasBufferedData() const {
  return amqp_frames_enqueued(connection_) || amqp_data_in_buffer(connection_);
}

bool BrokerConnection::HasInput(int wait_ms) const {
  if (HasBufferedData()) return true;
  // With wait_ms 0 this only checks; a poll error (-1) counts as no input.
  pollfd socket = {fd(), POLLIN, 0};
  return poll(&socket, 1, wait_ms) > 0;
}

int BrokerConnection::fd() const { return amqp_get_sockfd(connection_); }
