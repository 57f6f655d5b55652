/*
 * Helpers for tests against a live AMQP broker. TestBroker reads the broker's location from the
 * environment and registers fresh accounts with an HTTP auth service. BrokerPeer wraps one
 * connection with a single channel, number 1, used to declare and bind queues, publish, await
 * confirmations and consume. Every failing step goes through Check, which records error_ and
 * close_code_ and, when the broker closed the channel, marks it closed so later calls return false
 * without sending. Connect first closes any earlier connection, so one peer can retry after a
 * refusal.
 */
#include "broker/test_broker.h"

#include <amqp_tcp_socket.h>
#include <httplib.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

namespace broker_testing {

namespace {

// Must match the exchange declared by wuzo_broker_setup.
constexpr char kExchange[] = "wuzo_im";

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

// Two hex digits per byte, high nibble first, so RandomHex(4) gives 8 characters and RandomHex(16)
// gives 32. For example, byte 0xA7 becomes "a7".
std::string RandomHex(size_t bytes) {
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  std::string out;
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes; ++i) {
    unsigned char c = static_cast<unsigned char>(urandom.get());
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string BytesText(amqp_bytes_t bytes) {
  return std::string(static_cast<const char*>(bytes.bytes), bytes.len);
}

}  // namespace

bool TestBroker::Configured(std::string* why) {
  // Both variables are needed: the port for AMQP and the URL for registering accounts.
  if (Port() > 0 && !Env("WUZO_BROKER_AUTH_URL").empty()) return true;
  *why = "no test broker: WUZO_BROKER_PORT and WUZO_BROKER_AUTH_URL are unset "
         "(scripts/test.sh starts one)";
  return false;
}

std::string TestBroker::Host() {
  std::string host = Env("WUZO_BROKER_HOST");
  return host.empty() ? "127.0.0.1" : host;
}

// atoi yields 0 when the variable is unset or not a number, which Configured treats as no broker.
int TestBroker::Port() { return atoi(Env("WUZO_BROKER_PORT").c_str()); }

testing::AssertionResult TestBroker::NewIdentity(BrokerIdentity* identity) {
  static std::atomic<int> counter{0};
  // Example: pid 4321 with counter 5 gives 10000000000 + 4321000 + 5 = 10004321005. The counter
  // wraps at 1000, so uids repeat within one process after that, while tokens and queue names keep
  // random suffixes.
  identity->uid = 10000000000LL + static_cast<int64_t>(getpid()) * 1000 + counter++ % 1000;
  identity->token = "token" + std::to_string(identity->uid) + RandomHex(4);
  identity->secret = RandomHex(16);
  identity->qname = "q" + std::to_string(identity->uid) + RandomHex(4);
  return Register(*identity);
}

testing::AssertionResult TestBroker::Register(const BrokerIdentity& identity) {
  httplib::Client client(Env("WUZO_BROKER_AUTH_URL"));
  client.set_connection_timeout(5);
  nlohmann::json body = {{"token", identity.token},
                         {"secret", identity.secret},
                         {"uid", identity.uid},
                         {"qname", identity.qname},
                         {"relay", identity.relay}};
  // Anything but status 200 counts as a refusal, and the body is passed on in the failure message.
  auto result = client.Post("/accounts", body.dump(), "application/json");
  if (!result) {
    return testing::AssertionFailure()
           << "the broker's auth service at " << Env("WUZO_BROKER_AUTH_URL")
           << " does not answer: " << httplib::to_string(result.error());
  }
  if (result->status != 200) {
    return testing::AssertionFailure() << "account refused: " << result->status << " "
                                       << result->body;
  }
  return testing::AssertionSuccess();
}

BrokerPeer::~BrokerPeer() { Close(); }

void BrokerPeer::Close() {
  // Does nothing without a connection, so both the destructor and Connect can call it
  // unconditionally.
  if (!connection_) return;
  if (channel_open_) amqp_channel_close(connection_, 1, AMQP_REPLY_SUCCESS);
  amqp_connection_close(connection_, AMQP_REPLY_SUCCESS);
  amqp_destroy_connection(connection_);
  connection_ = nullptr;
  channel_open_ = false;
}

bool BrokerPeer::Check(amqp_rpc_reply_t reply, const char* what) {
  if (reply.reply_type == AMQP_RESPONSE_NORMAL) return true;
  error_ = what;
  if (reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION) {
    if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
      auto* close = static_cast<amqp_channel_close_t*>(reply.reply.decoded);
      close_code_ = close->reply_code;
      error_ += ": " + BytesText(close->reply_text);
      amqp_channel_close_ok_t ok{};
      // Answering close-ok completes the broker's channel close; the connection stays open, and
      // channel_open_ false makes later calls fail early.
      amqp_send_method(connection_, 1, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
      channel_open_ = false;
    } else if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
      auto* close = static_cast<amqp_connection_close_t*>(reply.reply.decoded);
      close_code_ = close->reply_code;
      // A connection close leaves connection_ set; Close or the next Connect destroys it.
      error_ += ": " + BytesText(close->reply_text);
    }
  } else if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION) {
    error_ += std::string(": ") + amqp_error_string2(reply.library_error);
  }
  return false;
}

bool BrokerPeer::Connect(const std::string& token, const std::string& secret) {
  Close();
  close_code_ = 0;
  connection_ = amqp_new_connection();
  amqp_socket_t* socket = amqp_tcp_socket_new(connection_);
  // amqp_socket_open returns nonzero on failure.
  if (!socket || amqp_socket_open(socket, TestBroker::Host().c_str(), TestBroker::Port())) {
    error_ = "cannot reach the broker at " + TestBroker::Host() + ":" +
             std::to_string(TestBroker::Port());
    amqp_destroy_connection(connection_);
    connection_ = nullptr;
    return false;
  }
  if (!Check(amqp_login(connection_, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, token.c_str(),
                        secret.c_str()),
             "login")) {
    // After a refused login the connection is destroyed directly and nulled, so Close will not try
    // to close it.
    amqp_destroy_connection(connection_);
    connection_ = nullptr;
    return false;
  }
  amqp_channel_open(connection_, 1);
  channel_open_ = Check(amqp_get_rpc_reply(connection_), "channel.open");
  return channel_open_;
}

bool BrokerPeer::Bind(const BrokerIdentity& identity, bool durable) {
  return DeclareAndBind(identity, durable, amqp_empty_table);
}

bool BrokerPeer::BindRefusingAll(const BrokerIdentity& identity) {
  // A durable queue with maximum length 0 and the reject-publish overflow policy refuses every
  // message routed to it.
  amqp_table_entry_t entries[2];
  entries[0].key = amqp_cstring_bytes("x-max-length");
  entries[0].value.kind = AMQP_FIELD_KIND_I32;
  entries[0].value.value.i32 = 0;
  entries[1].key = amqp_cstring_bytes("x-overflow");
  entries[1].value.kind = AMQP_FIELD_KIND_UTF8;
  entries[1].value.value.bytes = amqp_cstring_bytes("reject-publish");
  amqp_table_t arguments = {2, entries};
  return DeclareAndBind(identity, true, arguments);
}

bool BrokerPeer::DeclareAndBind(const BrokerIdentity& identity, bool durable,
                                amqp_table_t arguments) {
  if (!channel_open_) return false;
  amqp_bytes_t queue = amqp_cstring_bytes(identity.qname.c_str());
  // Arguments in order: passive 0, durable as asked, exclusive 0, auto-delete 0.
  amqp_queue_declare(connection_, 1, queue, 0, durable ? 1 : 0, 0, 0, arguments);
  if (!Check(amqp_get_rpc_reply(connection_), "queue.declare")) return false;
  // A relay binds "#" and sees everything. Others bind "#.<uid>.#": for uid 42, both "7.42" and
  // "42.7" match, so a sender also receives its own messages.
  std::string key = identity.relay ? "#" : "#." + std::to_string(identity.uid) + ".#";
  amqp_queue_bind(connection_, 1, queue, amqp_cstring_bytes(kExchange),
                  amqp_cstring_bytes(key.c_str()), amqp_empty_table);
  return Check(amqp_get_rpc_reply(connection_), "queue.bind");
}

bool BrokerPeer::Delete(const BrokerIdentity& identity) {
  if (!channel_open_) return false;
  amqp_queue_delete(connection_, 1, amqp_cstring_bytes(identity.qname.c_str()), 0, 0);
  return Check(amqp_get_rpc_reply(connection_), "queue.delete");
}

bool BrokerPeer::Listen(const BrokerIdentity& identity) {
  if (!Bind(identity)) return false;
  amqp_bytes_t queue = amqp_cstring_bytes(identity.qname.c_str());
  // no_ack is 1, so deliveries count as acknowledged on sending and Receive never acks.
  amqp_basic_consume(connection_, 1, queue, amqp_empty_bytes, 0, 1, 0, amqp_empty_table);
  return Check(amqp_get_rpc_reply(connection_), "basic.consume");
}

bool BrokerPeer::SendPublish(const std::string& routing_key, const std::string& body) {
  if (!channel_open_) return false;
  amqp_basic_properties_t properties{};
  properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
  properties.content_type = amqp_cstring_bytes("text/plain");
  // Delivery mode 2 marks messages persistent.
  properties.delivery_mode = 2;
  amqp_bytes_t payload{body.size(), const_cast<char*>(body.data())};
  if (amqp_basic_publish(connection_, 1, amqp_cstring_bytes(kExchange),
                         amqp_cstring_bytes(routing_key.c_str()), 0, 0, &properties,
                         payload) != AMQP_STATUS_OK) {
    error_ = "basic.publish";
    return false;
  }
  return true;
}

bool BrokerPeer::Publish(const std::string& routing_key, const std::string& body) {
  if (!SendPublish(routing_key, body)) return false;
  // basic.qos is a cheap synchronous method: its reply comes after the
  // broker dealt with the publish, or the channel's close comes instead.
  amqp_basic_qos(connection_, 1, 0, 0, 0);
  // A refused publish surfaces here as the channel's close, leaving e.g. 403 in close_code_.
  return Check(amqp_get_rpc_reply(connection_), "publish");
}

bool BrokerPeer::SelectConfirms() {
  if (!channel_open_) return false;
  amqp_confirm_select(connection_, 1);
  // Delivery tags restart at 1 on a channel after confirm.select, so the count restarts with them.
  published_ = 0;
  return Check(amqp_get_rpc_reply(connection_), "confirm.select");
}

bool BrokerPeer::PublishConfirmed(const std::string& routing_key, const std::string& body) {
  return PublishConfirmed(routing_key, std::vector<std::string>{body});
}

bool BrokerPeer::PublishConfirmed(const std::string& routing_key,
                                  const std::vector<std::string>& bodies) {
  // Tag of this batch's first message; tags of earlier batches are ignored below.
  const uint64_t first = published_ + 1;
  for (const std::string& body : bodies) {
    if (!SendPublish(routing_key, body)) return false;
    ++published_;
  }
  // Confirmations come one by one or for every publish up to a number.
  std::vector<bool> confirmed(bodies.size(), false);
  size_t left = bodies.size();
  while (left > 0) {
    amqp_frame_t frame;
    struct timeval timeout = {10, 0};
    if (amqp_simple_wait_frame_noblock(connection_, &frame, &timeout) != AMQP_STATUS_OK ||
        frame.frame_type != AMQP_FRAME_METHOD) {
      error_ = "no confirmation";
      return false;
    }
    // A nack or any other method fails the whole batch.
    if (frame.payload.method.id != AMQP_BASIC_ACK_METHOD) {
      error_ = std::string("not confirmed: ") + amqp_method_name(frame.payload.method.id);
      return false;
    }
    auto* ack = static_cast<amqp_basic_ack_t*>(frame.payload.method.decoded);
    // Example: first 3 with three bodies (tags 3 to 5). A multiple ack with tag 4 marks 3 and 4,
    // and a single ack with tag 5 marks 5. max clamps earlier tags, and the size check skips later
    // ones.
    const uint64_t low = ack->multiple ? first : ack->delivery_tag;
    for (uint64_t number = std::max(low, first); number <= ack->delivery_tag; ++number) {
      if (number - first < confirmed.size() && !confirmed[number - first]) {
        confirmed[number - first] = true;
        --left;
      }
    }
    // Frees frame memory after each confirmation, since none of the decoded data is kept.
    amqp_maybe_release_buffers(connection_);
  }
  return true;
}

bool BrokerPeer::Receive(int timeout_ms, std::string* routing_key, std::string* body) {
  if (!connection_) return false;
  amqp_maybe_release_buffers(connection_);
  // Example: 2500 ms becomes {2 s, 500000 µs}.
  struct timeval timeout = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  amqp_envelope_t envelope;
  amqp_rpc_reply_t reply = amqp_consume_message(connection_, &envelope, &timeout, 0);
  if (reply.reply_type != AMQP_RESPONSE_NORMAL) {
    // Check records the reason, including a library error such as a timeout.
    Check(reply, "receive");
    return false;
  }
  *routing_key = BytesText(envelope.routing_key);
  *body = BytesText(envelope.message.body);
  // The envelope is destroyed only after its key and body were copied out.
  amqp_destroy_envelope(&envelope);
  return true;
}

}  // namespace broker_testing
