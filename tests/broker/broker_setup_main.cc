// wuzo_broker_setup: what the service does to a fresh broker, for the test
// script.
//
//   wuzo_broker_setup free-ports N
//       prints N loopback TCP ports that were free a moment ago
//   WUZO_BROKER_SETUP_SECRET=S wuzo_broker_setup exchange HOST PORT TOKEN
//       logs in as the set-up account and declares the durable topic
//       exchange "wuzo_im"
// Exit code 0 on success.
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int FreePorts(int count) {
  std::vector<int> sockets;
  for (int i = 0; i < count; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      perror("wuzo_broker_setup: free port");
      return 1;
    }
    printf("%d\n", ntohs(address.sin_port));
    sockets.push_back(fd);  // held until all are printed, so they differ
  }
  for (int fd : sockets) close(fd);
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
