#!/usr/bin/env bash
# Sets up and runs wuzo's whole test suite: installs what is missing, builds,
# starts the services the tests need (a private RabbitMQ broker), and runs
# every test with ctest.
#   WUZO_BUILD_DIR   build folder (default: build/ in the repository)
#   WUZO_SANITIZE=1  build with AddressSanitizer and UndefinedBehaviorSanitizer
#   WUZO_TSAN=1      build with ThreadSanitizer instead
#   WUZO_FUZZ=0      leave out the fuzz entries (built with clang in <build>/fuzz
#                    and run for WUZO_FUZZ_SECONDS each, 20 by default; ctest -L fuzz)
#   WUZO_CPU_HOG=N   run the tests beside N busy processes per core (stress-ng),
#                    as on a machine loaded far beyond its cores; 0 (default): none
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WUZO_BUILD_DIR:-$root/build}
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

# Ninja for a new build folder (an existing one keeps its generator).
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${WUZO_BUILD_TYPE:-Check}" \
      -DWUZO_SANITIZE="$([ "${WUZO_SANITIZE:-0}" = 1 ] && echo ON || echo OFF)" \
      -DWUZO_TSAN="$([ "${WUZO_TSAN:-0}" = 1 ] && echo ON || echo OFF)" >/dev/null
cmake --build "$build" --parallel "$jobs"

# The parsers' fuzz entries: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a folder of their own where only they and
# the libraries they use are built. The main build's ctest runs them.
if [ "${WUZO_FUZZ:-1}" = 1 ]; then
  fuzz_build=$build/fuzz
  generator=()
  [ -f "$fuzz_build/CMakeCache.txt" ] || generator=(-G Ninja)
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" "${generator[@]}" \
        -DCMAKE_BUILD_TYPE=Check -DWUZO_SANITIZE=ON -DWUZO_FUZZ=ON -DWUZO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$fuzz_build" --target fuzzers --parallel "$jobs"
else
  rm -f "$build/fuzz/tests/fuzz/CTestTestfile.cmake"
fi

# The messaging tests talk to a real broker of their own, stopped at exit.
source "$root/tests/broker/test_broker.sh"
hog_pid=""
stop_all() {
  if [ -n "$hog_pid" ]; then
    kill -TERM "$hog_pid" 2>/dev/null || true
    wait "$hog_pid" 2>/dev/null || true
  fi
  stop_test_broker
}
trap stop_all EXIT
start_test_broker "$build"

# A CPU hog for the tests' whole run: N workers per core, each busy all the
# time at normal priority. stress-ng ends its workers when it is ended, and by
# itself after a day at the latest. Everything then runs N + 1 times slower,
# and so may each test: its time limits below grow by that factor.
hog=${WUZO_CPU_HOG:-0}
if [ "$hog" -gt 0 ]; then
  echo "running the tests beside $((hog * jobs)) busy processes ($hog per core)"
  stress-ng --cpu "$((hog * jobs))" --timeout 1d --quiet &
  hog_pid=$!
  export WUZO_TEST_TIME_FACTOR=$((hog + 1))
fi

# Every test program stops a test that outlives its own time limit (90 s,
# 400 s under a sanitizer; testing/test_main.cc) and names it; ctest's limit
# is the backstop, so a hang costs a couple of minutes, not ten.
timeout=120
if [ "${WUZO_SANITIZE:-0}" = 1 ] || [ "${WUZO_TSAN:-0}" = 1 ]; then timeout=500; fi
timeout=$((timeout * ${WUZO_TEST_TIME_FACTOR:-1}))
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout "$timeout"
