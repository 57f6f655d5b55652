#!/usr/bin/env bash
# Sets up and runs wuzo on this machine: installs what is missing, builds,
# prepares a program folder (the three databases and the theme pack) and
# starts the program in it.
#
# By default the program runs against a demo on this machine: a local demo
# service (demo accounts, their address books) and a private RabbitMQ broker,
# both started for the run and stopped after it (the service keeps what it
# registered in the program folder's demo_service.json for the next run), and
# a scripted second phone (小明, 13800000002) that answers every message. Log
# in as 13800000001 with the password demo1234, synchronise the contacts and
# chat with 小明. While the program runs, the run watches the demo's parts:
# one that ends (the service, the broker or 小明's phone) is named at once and
# ends the run, since the demo cannot go on without it, with how to start
# again.
#
#   WUZO_PROGRAM_DIR  the program folder, one phone (default: run/ in the repository)
#   WUZO_DISPLAY=sdl  show the screen in a desktop window (the default when $DISPLAY is set)
#   WUZO_SCREEN=WxH   the phone's screen size (default 480x800)
#   WUZO_RUN_SECONDS  how long the run lasts (default: in a window until it is
#                     closed, headless 30 seconds)
#   WUZO_NO_BUILD=1   run what the build folder holds: no package check, no build
#   WUZO_DEMO=0       no demo: the program keeps the folder's own settings
#   WUZO_DEMO_PEER=0  no scripted phone; then run a second phone yourself:
#   scripts/run.sh --second-phone
#                     while a first run goes on: a second program folder
#                     ($WUZO_SECOND_PROGRAM_DIR, default run2/), signed in as 小明,
#                     on the first run's demo service and broker; it ends,
#                     saying so, when the first run ends
#   scripts/run.sh --walk
#                     the demo walked through by itself, as a newcomer does it:
#                     the login, the sync page, the contacts, 小明's hello,
#                     a message, a picture and a voice clip to him and his
#                     answers, a new chat with him from the chooser, on a fresh phone;
#                     then on another fresh phone "立即体验" as a guest, the
#                     registration from the settings, the SMS password and the
#                     profile; each screen is saved in $WUZO_WALK_DIR (default walk/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WUZO_BUILD_DIR:-$root/build}
say() { echo "run.sh: $*"; }
# How to start this run again.
again="bash $0${1:+ $1}"
[ "${1:-}" = --second-phone ] && again="WUZO_DEMO_PEER=0 bash $0, then bash $0 --second-phone"

second=""
walk=""
case "${1:-}" in
  --second-phone) second=1 ;;
  --walk) walk=1 ;;
  "") ;;
  *) say "unknown argument $1 (use --second-phone or --walk)"; exit 2 ;;
esac

if [ -z "$second" ] && [ "${WUZO_NO_BUILD:-0}" != 1 ]; then
  say "installing missing packages"
  bash "$root/scripts/install-deps.sh"
  say "building in $build"
  generator=()
  [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${WUZO_BUILD_TYPE:-Check}" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
fi

folder=${WUZO_PROGRAM_DIR:-$root/run}
temporary=${TMPDIR:-/tmp}
source "$root/tests/broker/test_broker.sh"
service_pid=""
service_out=""
peer_pid=""
peer_out=""
peer_folder=""
walk_folder=""
account_walk_folder=""
written_demo_state=""
# The program (or a walk) while it runs beside the demo.
running_pid=""
# A second phone's watch on the first run, whose demo it runs on.
first_run_watch=""
# Stops what the demo started and removes what the run made for itself;
# every step runs whatever the others did, and a second signal does not cut
# it short, nor does output that has nowhere to go (a pipe's reader ended by
# the same Ctrl+C).
cleanup() {
  set +e
  trap '' HUP INT TERM PIPE
  # Each is waited for until it is gone, not with the shell's wait: a part
  # that the same hang-up ended while it cut the run's wait short may be
  # reaped already without the shell's knowing, and its wait would then
  # wait for every other child, the broker too, for good.
  for pid in $running_pid $first_run_watch $peer_pid $service_pid; do
    # Quiet: the shell's word on a part it ended is no news.
    { kill "$pid" && tail --pid="$pid" -s 0.1 -f /dev/null; } 2>/dev/null
  done
  [ -n "$service_pid" ] && [ -z "$walk" ] &&
    say "the demo is stopped; its service keeps what it registered in $folder/demo_service.json"
  stop_test_broker
  for file in "$written_demo_state" "$service_out" "$peer_out"; do
    [ -n "$file" ] && rm -f "$file"
  done
  for made in "$peer_folder" "$walk_folder" "$account_walk_folder"; do
    [ -n "$made" ] && rm -rf "$made"
  done
  return 0
}
# Ctrl+C, a closed terminal (hang-up) and kill end the run as its end does.
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The demo's parts that the program needs: the name the run gives each, by pid.
declare -A part_names=()
# run_watched WHAT COMMAND...: runs COMMAND in the background beside the
# demo's parts and waits for whichever ends first; the command's exit code
# is left in $status. A part that ends first is said at once, with how to
# start again, and ends the run: the program cannot work without it, and a
# window left open would only fail without saying why.
run_watched() {
  local what=$1
  shift
  "$@" &
  running_pid=$!
  local ended="" code=0
  # Quiet: the shell's own word on a killed job would come before the run's.
  wait -n -p ended "$running_pid" "${!part_names[@]}" 2>/dev/null || code=$?
  if [ -z "$ended" ] || [ "$ended" = "$running_pid" ]; then
    [ -n "$ended" ] || { wait "$running_pid" || code=$?; }
    running_pid=""
    status=$code
    return 0
  fi
  local how=""
  if [ "$code" -gt 128 ]; then
    how=" (killed by SIG$(kill -l $((code - 128))))"
  elif [ "$code" != 0 ]; then
    how=" (exit code $code)"
  fi
  say "${part_names[$ended]} ended$how while $what ran; the demo cannot go on without" \
      "it, so the run ends here and stops $what. Start it again with: $again"
  exit 1
}

if [ -n "$walk" ]; then
  # The walks start logged out, each on a phone of its own that goes after
  # it: the guest's is the phone the demo service sends its SMS to.
  walk_folder=$(mktemp -d "$temporary/wuzo_walk_phone.XXXXXX")
  account_walk_folder=$(mktemp -d "$temporary/wuzo_walk_account.XXXXXX")
  folder=$walk_folder
fi
# The first run leaves where its demo service and broker are in its folder.
demo_state=$folder/demo.env
[ -n "$second" ] && folder=${WUZO_SECOND_PROGRAM_DIR:-$root/run2}
seed=$root/tests/demo/demo_seed.json
demo_tool=$build/tests/demo/wuzo_demo
say "preparing the program folder $folder (databases, theme pack)"
mkdir -p "$folder"
"$build/src/tools/wuzo_install_db" "$folder"
[ -e "$folder/theme.zip" ] || cp "$build/resources/theme.zip" "$folder/theme.zip"

if [ -n "$second" ]; then
  [ -r "$demo_state" ] || { say "no demo runs: start scripts/run.sh first (with WUZO_DEMO_PEER=0)"; exit 1; }
  # shellcheck disable=SC1090
  source "$demo_state"
  # The first run's demo service and broker end with that run (a run killed
  # outright leaves its state file behind): the second phone cannot go on
  # without them, so the run watches it as one of the demo's parts.
  if [ -z "${DEMO_RUN_PID:-}" ] || ! tr '\0' ' ' 2>/dev/null <"/proc/$DEMO_RUN_PID/cmdline" |
       grep -q 'run\.sh'; then
    say "no demo runs: start scripts/run.sh first (with WUZO_DEMO_PEER=0)"
    exit 1
  fi
  tail -s 0.2 --pid="$DEMO_RUN_PID" -f /dev/null &
  first_run_watch=$!
  part_names[$first_run_watch]="the first run's demo (its service and broker)"
  "$demo_tool" folder --folder="$folder" --server="$DEMO_SERVER_URL" --mq-host="$DEMO_MQ_HOST" \
    --mq-port="$DEMO_MQ_PORT" --seed="$seed" --sign-in=13800000002
  say "the second phone is 小明 (13800000002)"
elif [ "${WUZO_DEMO:-1}" != 0 ]; then
  say "starting the demo's message broker (RabbitMQ; this takes some 10 seconds on a quiet machine and up to 50 on a busy one)"
  broker_started=$SECONDS
  start_test_broker "$build"
  if [ -n "${WUZO_BROKER_PORT:-}" ]; then
    say "the broker is up after $((SECONDS - broker_started)) s"
    part_names[$(test_broker_pid node)]="the demo's message broker (RabbitMQ)"
    part_names[$(test_broker_pid auth)]="the message broker's log-in checks (wuzo_broker_auth)"
  fi
  if [ -z "${WUZO_BROKER_PORT:-}" ]; then
    [ -n "$walk" ] && { say "the walk needs the RabbitMQ broker (rabbitmq-server)"; exit 1; }
    say "no RabbitMQ broker: the demo runs without chat"
  fi
  service_out=$(mktemp "$temporary/wuzo_demo_service.XXXXXX")
  # The service's SMS (registration codes and passwords) reach this phone's
  # inbox; what it registers is kept in the phone's folder for the next run.
  WUZO_PROGRAM_DIR="$folder" "$demo_tool" service --seed="$seed" \
    --state="$folder/demo_service.json" >"$service_out" &
  service_pid=$!
  part_names[$service_pid]="the demo service"
  server_url=""
  for _ in $(seq 100); do
    server_url=$(sed -n 's/.*"server_url":"\([^"]*\)".*/\1/p' "$service_out")
    [ -n "$server_url" ] && break
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$service_out"
  service_out=""
  [ -n "$server_url" ] || { say "the demo service did not start"; exit 1; }
  for phone in "$folder" $account_walk_folder; do
    if [ "$phone" != "$folder" ]; then
      "$build/src/tools/wuzo_install_db" "$phone" >/dev/null
      cp "$build/resources/theme.zip" "$phone/theme.zip"
    fi
    # A phone logged in as an account the demo service does not have (its
    # state put aside or removed) is logged out; the user is told which.
    gone=$("$demo_tool" folder --folder="$phone" --server="$server_url" \
      --mq-host="${WUZO_BROKER_HOST:-}" --mq-port="${WUZO_BROKER_PORT:-0}")
    [ -z "$gone" ] || say "$gone"
  done
  written_demo_state=$demo_state
  printf 'DEMO_SERVER_URL=%q\nDEMO_MQ_HOST=%q\nDEMO_MQ_PORT=%q\nDEMO_RUN_PID=%q\n' \
    "$server_url" "${WUZO_BROKER_HOST:-}" "${WUZO_BROKER_PORT:-0}" "$$" >"$demo_state"
  say "demo service at $server_url; log in as 13800000001 with the password demo1234"
  if [ "${WUZO_DEMO_PEER:-1}" != 0 ] && [ -n "${WUZO_BROKER_PORT:-}" ]; then
    peer_folder=$(mktemp -d "$temporary/wuzo_demo_peer.XXXXXX")
    "$build/src/tools/wuzo_install_db" "$peer_folder" >/dev/null
    "$demo_tool" folder --folder="$peer_folder" --server="$server_url" \
      --mq-host="$WUZO_BROKER_HOST" --mq-port="$WUZO_BROKER_PORT" --seed="$seed" \
      --sign-in=13800000002
    peer_out=$(mktemp "$temporary/wuzo_demo_peer_out.XXXXXX")
    "$demo_tool" peer --folder="$peer_folder" --greet=20001 >"$peer_out" &
    peer_pid=$!
    part_names[$peer_pid]="小明's phone (the scripted second phone)"
    # His hello goes out once his phone is up.
    for _ in $(seq 100); do
      grep -q answers "$peer_out" && break
      kill -0 "$peer_pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$peer_out"
    peer_out=""
    say "小明 (13800000002) is a scripted phone that answers every message"
  fi
fi

export WUZO_PROGRAM_DIR="$folder"
if [ -n "${DISPLAY:-}" ]; then export WUZO_DISPLAY=${WUZO_DISPLAY:-sdl}; fi

screen=${WUZO_SCREEN:-480x800}
if [ -n "$walk" ]; then
  walk_out=${WUZO_WALK_DIR:-$root/walk}
  mkdir -p "$walk_out"
  say "walking through the demo on a $screen phone screen; the screens go to $walk_out"
  status=0
  say "the demo account's walk"
  run_watched "the walk" env WUZO_PROGRAM_DIR="$account_walk_folder" WUZO_SCREEN="$screen" \
    "$build/tests/demo/wuzo_demo_walk" "$walk_out"
  if [ "$status" = 0 ]; then
    say "the guest's walk"
    run_watched "the walk" env WUZO_SCREEN="$screen" "$build/tests/demo/wuzo_demo_walk" --guest "$walk_out"
  fi
  if [ "$status" = 0 ]; then
    say "done; the screens of the walk are in $walk_out:"
    ls "$walk_out"
  else
    say "the walk failed (exit code $status); what it saw is in $walk_out"
    exit 1
  fi
  exit 0
fi

png="$folder/screen.png"
if [ "${WUZO_DISPLAY:-}" = sdl ]; then
  # A window runs until it is closed, unless a run time is given.
  if [ -n "${WUZO_RUN_SECONDS:-}" ]; then
    export WUZO_RUN_SECONDS
    until="for $WUZO_RUN_SECONDS seconds (closing the window ends it earlier)"
  else
    until="until you close the window"
  fi
  say "opening a desktop window for the $screen phone screen on ${DISPLAY:-the desktop} $until" \
      "(the mouse is the pen; Ctrl+C here ends it too); the last screen goes to $png"
else
  export WUZO_RUN_SECONDS=${WUZO_RUN_SECONDS:-30}
  say "running headless on a $screen phone screen for $WUZO_RUN_SECONDS seconds" \
      "(no desktop: set DISPLAY to see it in a window); the screen then goes to $png"
fi

# The program itself, from its start-up: the splash (for the partner
# channel), the first-run window on the first start, then the main window.
status=0
run_watched "the program" env WUZO_SCREEN_PNG="$png" WUZO_SCREEN="$screen" "$build/src/shell/wuzo"
if [ "$status" = 0 ]; then
  say "done; screen saved to $png"
elif [ "$status" = 3 ] && [ "${WUZO_DISPLAY:-}" = sdl ]; then
  say "no window showed: the desktop window could not open on ${DISPLAY:-the desktop} (the program's" \
      "message above says why); WUZO_DISPLAY=none runs it without a window"
  exit 1
else
  say "the run failed (exit code $status)"
  exit 1
fi
