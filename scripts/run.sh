#!/usr/bin/env bash
# Sets up and runs wuzo on this machine: installs what is missing, builds,
# prepares a program folder (the three databases and the theme pack) and
# starts the program in it.
#   WUZO_PROGRAM_DIR  the program folder, one phone (default: run/ in the repository)
#   WUZO_DISPLAY=sdl  show the screen in a desktop window (the default when $DISPLAY is set)
#   WUZO_SCREEN=WxH   the phone's screen size (default 480x800)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WUZO_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

folder=${WUZO_PROGRAM_DIR:-$root/run}
mkdir -p "$folder"
"$build/src/tools/wuzo_install_db" "$folder"
[ -e "$folder/theme.zip" ] || cp "$build/resources/theme.zip" "$folder/theme.zip"
export WUZO_PROGRAM_DIR="$folder"
if [ -n "${DISPLAY:-}" ]; then export WUZO_DISPLAY=${WUZO_DISPLAY:-sdl}; fi

# The application's own screens are not built yet: until they are, this shows
# the platform's screen with one window of Chinese text and shapes.
"$build/src/platform/wuzo_screen_demo" "${WUZO_RUN_SECONDS:-30}" "$folder/screen.png"
echo "screen saved to $folder/screen.png"
