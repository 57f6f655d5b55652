// wuzo_broker_setup: what the service does to a fresh broker, for the test
// script.
//
//   wuzo_broker_setup free-ports N
//       prints N TCP ports that were free a moment ago, from below the
//       kernel's range for ports it hands out itself
//   WUZO_BROKER_SETUP_SECRET=S wuzo_broker_setup exchange HOST PORT TOKEN
//       logs in as the set-up account and declares the durable topic
//       exchange "wuzo_im"
// Exit code 0 on success.
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The lowest port the kernel hands out by itself (to a connection, or a
// bind to port 0); 32768 where that cannot be read.
int EphemeralLow() {
  int low = 0, high = 0;
  FILE* range = fopen("/proc/sys/net/ipv4/ip_local_port_range", "r");
  if (range) {
    if (fscanf(range, "%d %d", &low, &high) != 2) low = 0;
    fclose(range);
  }
  return low > 0 ? low : 32768;
}

// Whether nothing holds `port` on any address: a bind to all addresses
// fails when any one of them is taken.
bool PortFree(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return free;
}

// The ports come from below the kernel's own range, at random: the broker
// listens on them seconds later (certificates are made, the node boots),
// and meanwhile the tests' connections and servers take ports from that
// range by the thousand. Another run choosing at the same moment is as
// unlikely to pick the same.
int FreePorts(int count) {
  const int high = EphemeralLow();
  const int low = 10000;
  if (high - low < 1000) {
    fprintf(stderr, "wuzo_broker_setup: the kernel hands out ports from %d on\n", high);
    return 1;
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(low, high - 1);
  std::vector<int> ports;
  for (int tries = 0; static_cast<int>(ports.size()) < count; ++tries) {
    if (tries == 1000) {
      fprintf(stderr, "wuzo_broker_setup: no free port found below %d\n", high);
      return 1;
    }
    const int port = pick(random);
    if (std::find(ports.begin(), ports.end(), port) == ports.end() && PortFree(port))
      ports.push_back(port);
  }
  for (int port : ports) printf("%d\n", port);
  return 0;
}

int DeclareExchange(const char* host, int port, const char* token) {
  const char* secret = getenv("WUZO_BROKER_SETUP_SECRET");
  if (!secret) {
    fprintf(stderr, "wuzo_broker_setup: WUZO_BROKER_SETUP_SECRET is unset\n");
    return 2;
  }
  amqp_connection_state_t connection = amqp_new_connection();
  amqp_socket_t* socket = amqp_tcp_socket_new(connection);
  if (!socket || amqp_socket_open(socket, host, port) != AMQP_STATUS_OK) {
    fprintf(stderr, "wuzo_broker_setup: cannot reach %s:%d\n", host, port);
    return 1;
  }
  int result = 1;
  if (amqp_login(connection, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, token, secret)
          .reply_type != AMQP_RESPONSE_NORMAL) {
    fprintf(stderr, "wuzo_broker_setup: log-in refused\n");
  } else if (amqp_channel_open(connection, 1),
             amqp_get_rpc_reply(connection).reply_type != AMQP_RESPONSE_NORMAL) {
    fprintf(stderr, "wuzo_broker_setup: channel refused\n");
  } else {
    amqp_exchange_declare(connection, 1, amqp_cstring_bytes("wuzo_im"),
                          amqp_cstring_bytes("topic"), 0, 1, 0, 0, amqp_empty_table);
    if (amqp_get_rpc_reply(connection).reply_type == AMQP_RESPONSE_NORMAL) {
      result = 0;
    } else {
      fprintf(stderr, "wuzo_broker_setup: exchange.declare refused\n");
    }
  }
  amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
  amqp_destroy_connection(connection);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "free-ports") == 0) return FreePorts(atoi(argv[2]));
  if (argc == 5 && strcmp(argv[1], "exchange") == 0)
    return DeclareExchange(argv[2], atoi(argv[3]), argv[4]);
  fprintf(stderr, "usage: wuzo_broker_setup free-ports N | exchange HOST PORT TOKEN\n");
  return 2;
}
