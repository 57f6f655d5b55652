#!/usr/bin/env bash
# A private RabbitMQ broker for one test run: its own node name, free
# loopback ports and a data folder under a temporary folder, the HTTP auth
# backend asking our wuzo_broker_auth, and the "wuzo_im" topic exchange.
# Several runs can go on at once on one machine.
#
# Sourced:   start_test_broker BUILD_DIR   (exports WUZO_BROKER_HOST,
#            WUZO_BROKER_PORT, WUZO_BROKER_AUTH_URL, WUZO_BROKER_NODE, and
#            for its TLS listener WUZO_BROKER_TLS_PORT, WUZO_BROKER_CA_FILE);
#            stop_test_broker              (safe to call twice; call it from
#            an EXIT trap);
#            test_broker_pid node|auth     (the pid of the broker's first
#            process, which ends when its node does, or of its log-in
#            checks: children of the sourcing shell, which may wait for
#            them; empty when none runs)
# Run:       test_broker.sh BUILD_DIR COMMAND...   runs COMMAND with a broker
#
# Without rabbitmq-server installed nothing is started and the broker tests
# skip, saying so. A broker that is installed but does not come up fails.
#
# A stop (stop_test_broker, from a trap of a hang-up, Ctrl+C or kill) ends
# the broker at any moment of its start, also before its node answers. For
# the tests of that, WUZO_BROKER_STOP_AT names a step of the start (auth,
# forked, spawned, up) at which the script sends its own process group
# WUZO_BROKER_STOP_SIGNAL (HUP by default), as a closed terminal would;
# "server-ends" kills the broker's server as it starts instead, as a node
# that cannot come up ends, and the start then fails at once.

# The node's own start script, run as its user without su: su runs its
# command in a session of its own, out of the reach of a stop.
_broker_server=/usr/lib/rabbitmq/bin/rabbitmq-server
_broker_dir=""
_broker_auth_pid=""
_broker_node=""
# The broker's first process, which leads a process group of its own.
_broker_pid=""

# Whether the node answers, waiting for it as long as a node may take, but
# no longer once its server has ended (a node that failed to start, say for
# a host name that does not resolve, never will).
_broker_await() {
  # The node registers with epmd a moment after it starts; until then
  # await_startup has nothing to wait for.
  for _ in $(seq 120); do
    rabbitmqctl -q -n "$_broker_node" await_startup --timeout 60 >/dev/null 2>&1 && return 0
    case $_broker_pid in
      "" | spawning) ;;
      *) kill -0 "$_broker_pid" 2>/dev/null || return 1 ;;
    esac
    sleep 0.5
  done
  return 1
}

# At "forked" the node is let come up first: a stop then finds a running
# node whose pid the shell has not taken yet.
_broker_seam() {
  if [ "${WUZO_BROKER_STOP_AT:-}" = "$1" ]; then
    [ "$1" != forked ] || _broker_await || true
    echo "test broker: $_broker_node in $_broker_dir stops itself at $1" >&2
    kill -s "${WUZO_BROKER_STOP_SIGNAL:-HUP}" 0
  fi
}

start_test_broker() {
  local build=$1
  if [ ! -x "$_broker_server" ] || ! command -v rabbitmqctl >/dev/null; then
    echo "test broker: rabbitmq-server is not installed; broker tests will be skipped" >&2
    return 0
  fi
  local setup="$build/tests/broker/wuzo_broker_setup"
  local auth="$build/tests/fake_service/wuzo_broker_auth"
  _broker_dir=$(mktemp -d /tmp/wuzo_broker.XXXXXX)
  chmod 755 "$_broker_dir"
  _broker_node="wuzo-test-$$-${_broker_dir##*.}@localhost"
  local setup_token="wuzo-setup"
  local setup_secret
  setup_secret=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')

  : >"$_broker_dir/auth.json"
  WUZO_BROKER_SETUP_SECRET="$setup_secret" "$auth" --setup-token="$setup_token" \
    >"$_broker_dir/auth.json" 2>"$_broker_dir/auth.err" &
  _broker_auth_pid=$!
  local auth_url=""
  for _ in $(seq 100); do
    auth_url=$(sed -n 's/.*"url": "\([^"]*\)".*/\1/p' "$_broker_dir/auth.json")
    [ -n "$auth_url" ] && break
    kill -0 "$_broker_auth_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$auth_url" ]; then
    echo "test broker: wuzo_broker_auth did not start: $(cat "$_broker_dir/auth.err")" >&2
    return 1
  fi
  _broker_seam auth

  local ports port dist_port tls_port
  ports=$("$setup" free-ports 3) || return 1
  port=$(echo "$ports" | sed -n 1p)
  dist_port=$(echo "$ports" | sed -n 2p)
  tls_port=$(echo "$ports" | sed -n 3p)
  mkdir -p "$_broker_dir/mnesia" "$_broker_dir/log"
  # A CA of this run only, and a certificate for the loopback address. Their
  # keys are elliptic-curve ones, made in a fraction of the time that two RSA
  # keys took (about a second of the start on a busy machine).
  local tls_conf="" key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1)
  if command -v openssl >/dev/null &&
     openssl req -x509 "${key[@]}" -nodes -days 2 -subj "/CN=wuzo test CA" \
       -keyout "$_broker_dir/ca.key" -out "$_broker_dir/ca.pem" >/dev/null 2>&1 &&
     openssl req "${key[@]}" -nodes -subj "/CN=127.0.0.1" \
       -keyout "$_broker_dir/server.key" -out "$_broker_dir/server.csr" >/dev/null 2>&1 &&
     printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\n' >"$_broker_dir/server.ext" &&
     openssl x509 -req -days 2 -in "$_broker_dir/server.csr" -CA "$_broker_dir/ca.pem" \
       -CAkey "$_broker_dir/ca.key" -CAcreateserial -extfile "$_broker_dir/server.ext" \
       -out "$_broker_dir/server.pem" >/dev/null 2>&1; then
    tls_conf="listeners.ssl.default = 127.0.0.1:$tls_port
ssl_options.cacertfile = $_broker_dir/ca.pem
ssl_options.certfile = $_broker_dir/server.pem
ssl_options.keyfile = $_broker_dir/server.key
ssl_options.verify = verify_none
ssl_options.fail_if_no_peer_cert = false"
  else
    echo "test broker: no certificate could be made; the TLS tests will be skipped" >&2
  fi
  cat >"$_broker_dir/rabbitmq.conf" <<CONF
listeners.tcp.default = 127.0.0.1:$port
$tls_conf
loopback_users = none
auth_backends.1 = http
auth_http.http_method = post
auth_http.user_path = $auth_url/user
auth_http.vhost_path = $auth_url/vhost
auth_http.resource_path = $auth_url/resource
auth_http.topic_path = $auth_url/topic
CONF
  echo '[rabbitmq_auth_backend_http].' >"$_broker_dir/enabled_plugins"
  chown -R rabbitmq:rabbitmq "$_broker_dir"

  # Job control puts the broker in a process group of its own from its
  # first moment, and what it starts stays there (but for the helper that
  # erl starts its ports with, which ends with erl). A stop that comes
  # before the shell holds its pid finds it as the last background process.
  local home monitor=${-//[^m]/}
  home=$(getent passwd rabbitmq | cut -d: -f6)
  _broker_pid=spawning
  set -m
  (
    cd "$_broker_dir" &&
    exec env HOME="$home" USER=rabbitmq LOGNAME=rabbitmq \
      RABBITMQ_NODENAME="$_broker_node" RABBITMQ_NODE_IP_ADDRESS=127.0.0.1 \
      RABBITMQ_NODE_PORT="$port" RABBITMQ_DIST_PORT="$dist_port" \
      RABBITMQ_MNESIA_BASE="$_broker_dir/mnesia" RABBITMQ_LOG_BASE="$_broker_dir/log" \
      RABBITMQ_FEATURE_FLAGS_FILE="$_broker_dir/feature_flags" \
      RABBITMQ_CONFIG_FILE="$_broker_dir/rabbitmq" \
      RABBITMQ_ENABLED_PLUGINS_FILE="$_broker_dir/enabled_plugins" \
      setpriv --reuid=rabbitmq --regid=rabbitmq --init-groups "$_broker_server"
  ) </dev/null >"$_broker_dir/server.out" 2>&1 &
  [ -n "$monitor" ] || set +m
  _broker_seam forked
  _broker_pid=$!
  _broker_seam spawned
  if [ "${WUZO_BROKER_STOP_AT:-}" = server-ends ]; then
    echo "test broker: the server of $_broker_node ends at its start" >&2
    kill -KILL -- "-$_broker_pid" 2>/dev/null || true
  fi
  if ! _broker_await; then
    echo "test broker: node $_broker_node did not start; its log:" >&2
    tail -n 30 "$_broker_dir/server.out" "$_broker_dir"/log/*.log >&2 2>/dev/null
    return 1
  fi
  _broker_seam up
  if ! WUZO_BROKER_SETUP_SECRET="$setup_secret" \
       "$setup" exchange 127.0.0.1 "$port" "$setup_token"; then
    echo "test broker: could not declare the wuzo_im exchange" >&2
    return 1
  fi
  export WUZO_BROKER_HOST=127.0.0.1 WUZO_BROKER_PORT=$port \
         WUZO_BROKER_AUTH_URL=$auth_url WUZO_BROKER_NODE=$_broker_node
  if [ -n "$tls_conf" ]; then
    export WUZO_BROKER_TLS_PORT=$tls_port WUZO_BROKER_CA_FILE=$_broker_dir/ca.pem
  fi
  echo "test broker: $_broker_node on 127.0.0.1:$port, auth $auth_url"
}

test_broker_pid() {
  case "$1" in
    node) [ "$_broker_pid" = spawning ] || echo "$_broker_pid" ;;
    auth) echo "$_broker_auth_pid" ;;
  esac
}

stop_test_broker() {
  if [ "$_broker_pid" = spawning ]; then
    _broker_pid=""
    [ "${!:-}" != "$_broker_auth_pid" ] && _broker_pid=${!:-}
  fi
  if [ -n "$_broker_pid" ]; then
    # Its data goes with its folder: the whole group ends at once, whether
    # its node answers yet or not.
    # Waited for until it is gone rather than with the shell's wait, which
    # a signal that cut an earlier wait short can leave waiting for good;
    # quiet, as the shell would say that it was killed.
    { kill -KILL -- "-$_broker_pid"; tail --pid="$_broker_pid" -s 0.1 -f /dev/null; } \
      2>/dev/null || true
    _broker_pid=""
  fi
  _broker_node=""
  if [ -n "$_broker_auth_pid" ]; then
    { kill "$_broker_auth_pid" && tail --pid="$_broker_auth_pid" -s 0.1 -f /dev/null; } \
      2>/dev/null || true
    _broker_auth_pid=""
  fi
  if [ -n "$_broker_dir" ]; then
    rm -rf "$_broker_dir"
    _broker_dir=""
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  [ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR COMMAND..." >&2; exit 2; }
  build=$1
  shift
  trap stop_test_broker EXIT
  start_test_broker "$build"
  "$@"
fi
