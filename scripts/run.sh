#!/usr/bin/env bash
# Sets up and runs wuzo on this machine: installs what is missing, builds,
# prepares a program folder (the three databases and the theme pack) and
# starts the program in it.
#   WUZO_PROGRAM_DIR  the program folder, one phone (default: run/ in the repository)
#   WUZO_DISPLAY=sdl  show the screen in a desktop window (the default when $DISPLAY is set)
#   WUZO_SCREEN=WxH   the phone's screen size (default 480x800)
#   WUZO_RUN_SECONDS  how long the run lasts (default 30)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WUZO_BUILD_DIR:-$root/build}
say() { echo "run.sh: $*"; }

say "installing missing packages"
bash "$root/scripts/install-deps.sh"
say "building in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

folder=${WUZO_PROGRAM_DIR:-$root/run}
say "preparing the program folder $folder (databases, theme pack)"
mkdir -p "$folder"
"$build/src/tools/wuzo_install_db" "$folder"
[ -e "$folder/theme.zip" ] || cp "$build/resources/theme.zip" "$folder/theme.zip"
export WUZO_PROGRAM_DIR="$folder"
if [ -n "${DISPLAY:-}" ]; then export WUZO_DISPLAY=${WUZO_DISPLAY:-sdl}; fi

seconds=${WUZO_RUN_SECONDS:-30}
screen=${WUZO_SCREEN:-480x800}
png="$folder/screen.png"
if [ "${WUZO_DISPLAY:-}" = sdl ]; then
  say "showing the $screen phone screen in a desktop window on ${DISPLAY:-the desktop} for $seconds seconds" \
      "(the mouse is the pen); the last screen goes to $png"
else
  say "running headless on a $screen phone screen for $seconds seconds" \
      "(no desktop: set DISPLAY to see it in a window); the screen then goes to $png"
fi

# The program itself, from its start-up: the splash (for the partner
# channel), the first-run window on the first start, then the main window.
if WUZO_RUN_SECONDS="$seconds" WUZO_SCREEN_PNG="$png" WUZO_SCREEN="$screen" "$build/src/shell/wuzo"; then
  say "done; screen saved to $png"
else
  say "the run failed (exit code $?)"
  exit 1
fi
