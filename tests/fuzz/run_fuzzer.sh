#!/usr/bin/env bash
# Runs one fuzz entry: every input of its seed corpus, then new inputs for a
# short time. Any crash, leak, sanitizer report or slow input fails, and the
# input that did it is left in the run folder (crash-*, leak-*, timeout-*).
#   run_fuzzer.sh PROGRAM SEED_FOLDER RUN_FOLDER
#   WUZO_FUZZ_SECONDS  time budget after the seeds (default 20)
#   WUZO_FUZZ_JOBS     parallel fuzzing processes (default 1; long runs by hand)
set -euo pipefail
program=$(realpath "$1")
seeds=$(realpath "$2")
run=$(realpath -m "$3")
seconds=${WUZO_FUZZ_SECONDS:-20}
jobs=${WUZO_FUZZ_JOBS:-1}

# New inputs go to a folder of this run; the committed seeds are only read.
rm -rf "$run"
mkdir -p "$run/corpus" "$run/program"
cd "$run"
# The program's log (debug.log) goes to the run folder; its error lines are
# kept off the test's output, where the sanitizers' reports still go.
export WUZO_PROGRAM_DIR=$run/program
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
      -close_fd_mask=2 -artifact_prefix="$run/")
if [ "$jobs" -gt 1 ]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
exec "$program" "${args[@]}" "$run/corpus" "$seeds"
